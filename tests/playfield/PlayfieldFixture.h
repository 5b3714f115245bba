// A level on a real headless engine, with helpers to hold the balls still, place the runner,
// swipe, and read what was played. Tests act through the helpers and read the level through the
// accessors below, named for what a player sees; each hides one corner of the layer's state, so
// a change of the layer's insides changes one accessor, not the tests.
#pragma once
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PRKit/PRFilledPolygon.h"
#include "PlayfieldTestAccess.h"
#include "ProgressFixture.h"
#include "app/GameManager.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "playfield/SegmentShapeContainer.h"
#include "screens/GameOverLayer.h"
#include "tern.h"

inline std::ostream& operator<<(std::ostream& out, Direction d) { return out << "direction " << code(d); }
inline std::ostream& operator<<(std::ostream& out, BodyKind k) { return out << "kind " << static_cast<int>(k); }

class PlayfieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::startFromProgress(1);
        tern::AudioEngine::getInstance()->resetPlayCounts();
        srand48(7);
    }
    void TearDown() override { tern::TestDriver::reset(); }

    /// A base scene with a game scene pushed over it, like level selection starting a level.
    /// The balls are stopped before the first frame unless asked otherwise.
    MainGameLayer* startLevel(int level, bool freeze = true, tern::Scene* below = nullptr) {
        GameManager::getInstance()->selectCurrentLevel(level);
        base = below ? below : tern::Scene::create();
        tern::Director::getInstance()->runWithScene(base);
        tern::TestDriver::runFrames(1);
        scene = MainScene::create();
        layer = scene->getGameLayer();
        if (freeze) freezeBalls();
        tern::Director::getInstance()->pushScene(scene);
        tern::TestDriver::runFrames(1);
        return layer;
    }

    /// Every ball sprite, normal or monster, once.
    std::vector<tern::PhysicsSprite*> allBalls() const { return PlayfieldTestAccess::everyBall(*layer); }

    void freezeBalls() { PlayfieldTestAccess::stopBalls(*layer); }

    /// Puts every ball at p, still.
    void parkBalls(tern::Vec2 p) { PlayfieldTestAccess::parkBalls(*layer, p); }

    void placeRunner(tern::Vec2 p, cpVect velocity = cpvzero) { PlayfieldTestAccess::placeRunner(*layer, p, velocity); }

    cpVect runnerVelocity() const { return layer->view().runnerVelocity(); }

    /// Lays a cut in progress as the frame update and the swipes would have: the points, the
    /// direction of each leg, and the runner where it is now, moving at `velocity`.
    void layPath(std::initializer_list<std::pair<tern::Vec2, Direction>> legs, tern::Vec2 runnerAt,
                 cpVect velocity = cpvzero) {
        PlayfieldTestAccess::layPath(*layer, legs);
        placeRunner(runnerAt, velocity);
    }

    /// Begins a cut as a player does from the bottom wall at x: a swipe up there arms it, and the
    /// first frame with the runner 26 up, in the field, begins it on the wall. The runner is left
    /// there, still.
    void beginCutAt(float x) {
        placeRunner(tern::Vec2(x, 14));
        layer->didSwipe(Direction::Up);
        placeRunner(tern::Vec2(x, 40));
        tern::TestDriver::runFrames(1);
        if (!cutInProgress()) ADD_FAILURE() << "no cut began at x " << x;
    }

    /// The runner, cutting, reaches each point in turn and turns there.
    void cutAlong(std::initializer_list<std::pair<tern::Vec2, Direction>> turns) {
        cutAlong(std::vector<std::pair<tern::Vec2, Direction>>(turns));
    }
    void cutAlong(const std::vector<std::pair<tern::Vec2, Direction>>& turns) {
        for (const auto& [point, code] : turns) {
            placeRunner(point);
            layer->didSwipe(code);
        }
    }

    /// The runner, cutting or not, touches a border line or a frame wall where it is now: what
    /// the physics call-back does once the step is over.
    void reachBorder() { layer->processCuttingRect(nullptr); }

    /// The nth ball (normal or monster, in the order the level made them) of a body kind.
    tern::PhysicsSprite* ballOfKind(BodyKind kind, int nth = 0) const {
        int seen = 0;
        for (tern::PhysicsSprite* ball : allBalls())
            if (MainGameLayer::bodyKind(ball->getCPBody()) == kind && seen++ == nth) return ball;
        ADD_FAILURE() << "no ball " << nth << " of kind " << static_cast<int>(kind) << " (" << seen << " in all)";
        return nullptr;
    }

    /// A finger put down at the centre, moved by delta and held for one frame, then lifted.
    void swipe(tern::Vec2 delta) {
        const tern::Vec2 from(320, 600);
        tern::TestDriver::touchBegan(from);
        tern::TestDriver::touchMoved(from + delta);
        tern::TestDriver::runFrames(1);
        tern::TestDriver::touchEnded(from + delta);
    }

    /// A finger swipe of 40 (past the threshold of 32) toward a direction code.
    void swipeToward(Direction code) {
        switch (code) {
            case Direction::Right:
                swipe(tern::Vec2(40, 0));
                break;
            case Direction::Left:
                swipe(tern::Vec2(-40, 0));
                break;
            case Direction::Up:
                swipe(tern::Vec2(0, 40));
                break;
            case Direction::Down:
                swipe(tern::Vec2(0, -40));
                break;
            default:
                ADD_FAILURE() << "no finger swipe makes code " << ::code(code);
        }
    }

    /// Runs frames until done() holds or maxFrames have run; whether it holds.
    template <class Done>
    static bool runUntil(Done done, int maxFrames) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            tern::TestDriver::runFrames(1);
        }
        return done();
    }

    // --- What the player sees of the field ---

    /// The share of the starting field cleared so far, in percent.
    float clearedPercent() const { return 100.f - layer->view().leftPercent(); }
    float fieldArea() const { return layer->view().field().area(); }
    /// Separate pieces of field still in play.
    int fieldPieces() const { return layer->view().field().count(); }
    /// The area of the piece of field in play that holds p, 0 when none does.
    float fieldPieceAreaAt(tern::Vec2 p) const {
        const GPCPolygonSet& field = layer->view().field();
        for (int i = 0; i < field.count(); ++i) {
            const std::unique_ptr<GPCPolygon> piece(field.polygonAtIndex(i));
            if (piece->containtPosition(p)) return piece->area();
        }
        return 0.f;
    }
    bool fieldCovers(tern::Vec2 p) const { return fieldPieceAreaAt(p) > 0.f; }
    /// Textured nodes drawing the field.
    size_t fieldPiecesDrawn() const {
        size_t n = 0;
        for (tern::Node* child : layer->getChildren())
            n += child->getLocalZOrder() == PlayfieldZ::FieldFill && dynamic_cast<PRFilledPolygon*>(child) != nullptr;
        return n;
    }

    /// Pieces cut off that are still sliding away and fading.
    int piecesFlyingAway() const { return layer->view().cutOffPieces().count(); }
    float flyingPieceArea(int i) const {
        return std::unique_ptr<GPCPolygon>(layer->view().cutOffPieces().polygonAtIndex(i))->area();
    }
    int flyingPieceCorners(int i) const {
        return std::unique_ptr<GPCPolygon>(layer->view().cutOffPieces().polygonAtIndex(i))->count();
    }
    bool flyingPieceCovers(int i, tern::Vec2 p) const {
        return std::unique_ptr<GPCPolygon>(layer->view().cutOffPieces().polygonAtIndex(i))->containtPosition(p);
    }
    /// A piece as a cut leaves it: flying away along heading, fully opaque.
    void addFlyingPiece(const GPCPolygon& piece, tern::Vec2 heading) {
        GPCPolygonSet& pieces = PlayfieldTestAccess::cutOffPieces(*layer);
        pieces.addPolygon(&piece);
        pieces.addRemovalVector(heading);
        PlayfieldTestAccess::cutOffColour(*layer) = tern::Color4F(0, 0, 0, 1);
    }
    /// Where piece i slides to, relative to where it was cut, by the end of its fade.
    tern::Vec2 flyingPieceHeading(int i) const { return layer->view().cutOffPieces().removalVectorAtIndex(i); }
    /// The colour the flying pieces are drawn in; its opacity goes from 1 (just cut) to 0 (gone).
    tern::Color4F flyingPiecesColour() const { return PlayfieldTestAccess::cutOffColour(*layer); }
    float flyingPiecesOpacity() const { return flyingPiecesColour().a; }

    // --- The runner and its cut ---

    tern::Vec2 runnerAt() const { return layer->view().runnerPosition(); }
    /// Degrees, clockwise from up.
    float runnerHeading() const { return layer->view().runner().getRotation(); }
    /// A swipe made off the field is waiting for the runner to enter it.
    bool cutArmed() const { return layer->view().cutArmed(); }
    bool cutInProgress() const { return layer->view().cutting(); }
    /// The cut's first point and every turn point since, in order.
    std::vector<tern::Vec2> pathCorners() const { return layer->view().pathPoints().getControlPoints(); }
    /// The path being cut is shown on the field.
    bool pathIsDrawn() const { return PlayfieldTestAccess::pathFill(*layer).isVisible(); }
    /// The corners of the box around the path as drawn: min x, min y, max x, max y.
    std::array<float, 4> pathDrawnBounds() const {
        std::array<float, 4> box = {1e9f, 1e9f, -1e9f, -1e9f};
        const PRFilledPolygon& drawn = PlayfieldTestAccess::pathFill(*layer);
        const float* v = drawn.getTriangleVertices();
        for (int i = 0; i < drawn.getVertexCount(); ++i) {
            box[0] = std::min(box[0], v[2 * i]);
            box[1] = std::min(box[1], v[2 * i + 1]);
            box[2] = std::max(box[2], v[2 * i]);
            box[3] = std::max(box[3], v[2 * i + 1]);
        }
        return box;
    }
    /// The sparkles that follow the runner while it cuts.
    bool sparklesOn() const {
        const tern::ParticleSystem& sparkles = PlayfieldTestAccess::cutParticles(*layer);
        return sparkles.isVisible() && sparkles.isActive();
    }

    /// A finished leg of the cut as the balls and the runner meet it.
    struct Leg {
        tern::Vec2 from, to;
        bool deadlyToRunner;  // every leg but the newest
        double radius;
        bool inSpace;
    };
    std::vector<Leg> legs() const {
        std::vector<Leg> out;
        const std::vector<cpShape*>& finished = PlayfieldTestAccess::legs(*layer);
        for (int i = 0; i < layer->view().pathSegmentCount(); ++i) {
            cpShape* s = finished[i];
            const cpVect a = cpSegmentShapeGetA(s), b = cpSegmentShapeGetB(s);
            out.push_back({tern::Vec2(float(a.x), float(a.y)), tern::Vec2(float(b.x), float(b.y)),
                           cpShapeGetCollisionType(s) == CollisionType::OldPath, cpSegmentShapeGetRadius(s),
                           cpSpaceContainsShape(PlayfieldTestAccess::space(*layer), s) != 0});
        }
        return out;
    }
    /// The live leg, from the last turn point to the runner, as a ball meets it.
    std::pair<tern::Vec2, tern::Vec2> liveLeg() const {
        cpShape* live = PlayfieldTestAccess::liveLeg(*layer);
        const cpVect a = cpSegmentShapeGetA(live), b = cpSegmentShapeGetB(live);
        return {tern::Vec2(float(a.x), float(a.y)), tern::Vec2(float(b.x), float(b.y))};
    }
    bool liveLegCollapsed() const {
        const auto [a, b] = liveLeg();
        return a == tern::Vec2(0, 0) && b == tern::Vec2(0, 0);
    }

    // --- The end of the level ---

    bool levelOver() const { return layer->gameStopped(); }
    size_t overlaysShown() const {
        size_t n = 0;
        for (tern::Node* child : layer->getChildren()) n += child->getTag() == PlayfieldTag::ResultOverlay;
        return n;
    }
    GameOverLayer* resultOverlay() const {
        return dynamic_cast<GameOverLayer*>(layer->getChildByTag(PlayfieldTag::ResultOverlay));
    }

    /// Shapes in the layer's space: freed shapes cannot be asked about, but they no longer count.
    size_t shapesInSpace() const {
        size_t n = 0;
        cpSpaceEachShape(
            PlayfieldTestAccess::space(*layer), [](cpShape*, void* count) { ++*static_cast<size_t*>(count); }, &n);
        return n;
    }

    static unsigned plays(const std::string& file) { return tern::AudioEngine::getInstance()->getPlayCount(file); }

    std::string scoreText() const { return labelText(PlayfieldTag::ScoreLabel); }
    std::string levelText() const { return labelText(PlayfieldTag::LevelLabel); }
    std::string labelText(int tag) const {
        auto* label = dynamic_cast<tern::LabelTTF*>(layer->getChildByTag(tag));
        return label ? label->getString() : "(no label)";
    }
    /// The score label's text for a share cleared.
    static std::string scoreFor(float cleared) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", cleared);
        return text;
    }

    /// Replaces the field with one contour; the score goes on measuring against the level's
    /// starting area, or against startingArea when one is given.
    void setField(const std::vector<tern::Vec2>& corners, float startingArea = 0) {
        tern::PointArray* points = tern::PointArray::create(corners.size());
        for (const tern::Vec2& p : corners) points->addControlPoint(p);
        GPCPolygon polygon(points);
        PlayfieldTestAccess::replaceField(*layer, std::make_unique<GPCPolygonSet>(&polygon), startingArea);
    }
    /// Replaces the field with separate pieces, one contour each.
    void setFieldPieces(const std::vector<std::vector<tern::Vec2>>& pieces) {
        tern::Array* lists = tern::Array::create();
        for (const std::vector<tern::Vec2>& corners : pieces) {
            tern::PointArray* points = tern::PointArray::create(corners.size());
            for (const tern::Vec2& p : corners) points->addControlPoint(p);
            lists->addObject(points);
        }
        PlayfieldTestAccess::replaceField(*layer, std::make_unique<GPCPolygonSet>(lists));
    }

    size_t borderLineCount() const { return layer->view().borderLines().size(); }
    /// The physics segments of the border lines, as the balls and the runner meet them.
    std::vector<const cpShape*> borderLineShapes() const { return layer->view().borderLines(); }
    /// Frames of physics run so far (each two half steps).
    long physicsFramesRun() const { return PlayfieldTestAccess::physicsFramesRun(*layer); }

    /// Border segments as (x0, y0, x1, y1), sorted, for comparing rings whatever their order.
    std::vector<std::array<float, 4>> borderSegments() const {
        std::vector<std::array<float, 4>> out;
        for (const cpShape* shape : layer->view().borderLines()) {
            const cpVect a = cpSegmentShapeGetA(shape), b = cpSegmentShapeGetB(shape);
            out.push_back({float(a.x), float(a.y), float(b.x), float(b.y)});
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    tern::Scene* base = nullptr;
    MainScene* scene = nullptr;
    MainGameLayer* layer = nullptr;
};
