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
    std::vector<tern::PhysicsSprite*> allBalls() const {
        std::vector<tern::PhysicsSprite*> all;
        for (tern::Array* list : {layer->balls, layer->monsters}) {
            for (tern::Ref* ref : *list) {
                auto* sprite = static_cast<tern::PhysicsSprite*>(ref);
                if (std::find(all.begin(), all.end(), sprite) == all.end()) all.push_back(sprite);
            }
        }
        return all;
    }

    void freezeBalls() {
        for (tern::PhysicsSprite* ball : allBalls()) {
            cpBodySetVelocity(ball->getCPBody(), cpvzero);
            cpBodySetAngularVelocity(ball->getCPBody(), 0);
        }
    }

    /// Puts every ball at p, still.
    void parkBalls(tern::Vec2 p) {
        for (tern::PhysicsSprite* ball : allBalls()) {
            ball->setPosition(p);
            cpBodySetVelocity(ball->getCPBody(), cpvzero);
            cpBodySetAngularVelocity(ball->getCPBody(), 0);
        }
    }

    void placeRunner(tern::Vec2 p, cpVect velocity = cpvzero) {
        layer->runner->setPosition(p);
        cpBodySetVelocity(layer->runner->getCPBody(), velocity);
    }

    cpVect runnerVelocity() const { return layer->view().runnerVelocity(); }

    /// Lays a cut in progress as the frame update and the swipes would have: the points, the
    /// direction of each leg, and the runner where it is now, moving at `velocity`.
    void layPath(std::initializer_list<std::pair<tern::Vec2, Direction>> legs, tern::Vec2 runnerAt,
                 cpVect velocity = cpvzero) {
        for (const auto& [point, code] : legs) {
            layer->pathPoints->addControlPoint(point);
            layer->pathDirections->addObject(tern::Integer::create(::code(code)));
        }
        placeRunner(runnerAt, velocity);
    }

    /// Begins a cut as the runner does when it leaves the bottom wall at x heading up: the cut
    /// starts on the wall and the runner is already 40 up.
    void beginCutAt(float x) {
        layer->cutDirection = Direction::Up;
        layer->cutStartPoint = tern::Vec2(x, 14);
        placeRunner(tern::Vec2(x, 40));
        layer->beginClipingRect();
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
    int piecesFlyingAway() const { return layer->removedSet->count(); }
    float flyingPieceArea(int i) const {
        return std::unique_ptr<GPCPolygon>(layer->removedSet->polygonAtIndex(i))->area();
    }
    int flyingPieceCorners(int i) const {
        return std::unique_ptr<GPCPolygon>(layer->removedSet->polygonAtIndex(i))->count();
    }
    bool flyingPieceCovers(int i, tern::Vec2 p) const {
        return std::unique_ptr<GPCPolygon>(layer->removedSet->polygonAtIndex(i))->containtPosition(p);
    }
    /// A piece as a cut leaves it: flying away along heading, fully opaque.
    void addFlyingPiece(const GPCPolygon& piece, tern::Vec2 heading) {
        layer->removedSet->addPolygon(&piece);
        layer->removedSet->addRemovalVector(heading);
        layer->removalColor = tern::Color4F(0, 0, 0, 1);
    }
    /// Where piece i slides to, relative to where it was cut, by the end of its fade.
    tern::Vec2 flyingPieceHeading(int i) const { return layer->removedSet->removalVectorAtIndex(i); }
    /// The colour the flying pieces are drawn in; its opacity goes from 1 (just cut) to 0 (gone).
    tern::Color4F flyingPiecesColour() const { return layer->removalColor; }
    float flyingPiecesOpacity() const { return layer->removalColor.a; }

    // --- The runner and its cut ---

    tern::Vec2 runnerAt() const { return layer->view().runnerPosition(); }
    /// Degrees, clockwise from up.
    float runnerHeading() const { return layer->runner->getRotation(); }
    /// A swipe made off the field is waiting for the runner to enter it.
    bool cutArmed() const { return layer->view().cutArmed(); }
    bool cutInProgress() const { return layer->view().cutting(); }
    /// The cut's first point and every turn point since, in order.
    std::vector<tern::Vec2> pathCorners() const { return layer->view().pathPoints().getControlPoints(); }
    /// The path being cut is shown on the field.
    bool pathIsDrawn() const { return layer->pathFillNode->isVisible(); }
    /// The corners of the box around the path as drawn: min x, min y, max x, max y.
    std::array<float, 4> pathDrawnBounds() const {
        std::array<float, 4> box = {1e9f, 1e9f, -1e9f, -1e9f};
        const float* v = layer->pathFillNode->getTriangleVertices();
        for (int i = 0; i < layer->pathFillNode->getVertexCount(); ++i) {
            box[0] = std::min(box[0], v[2 * i]);
            box[1] = std::min(box[1], v[2 * i + 1]);
            box[2] = std::max(box[2], v[2 * i]);
            box[3] = std::max(box[3], v[2 * i + 1]);
        }
        return box;
    }
    /// The sparkles that follow the runner while it cuts.
    bool sparklesOn() const { return layer->cutParticles->isVisible() && layer->cutParticles->isActive(); }

    /// A finished leg of the cut as the balls and the runner meet it.
    struct Leg {
        tern::Vec2 from, to;
        bool deadlyToRunner;  // every leg but the newest
        double radius;
        bool inSpace;
    };
    std::vector<Leg> legs() const {
        std::vector<Leg> out;
        for (int i = 0; i < layer->pathSegmentCount; ++i) {
            cpShape* s = layer->pathSegments[i];
            const cpVect a = cpSegmentShapeGetA(s), b = cpSegmentShapeGetB(s);
            out.push_back({tern::Vec2(float(a.x), float(a.y)), tern::Vec2(float(b.x), float(b.y)),
                           cpShapeGetCollisionType(s) == CollisionType::OldPath, cpSegmentShapeGetRadius(s),
                           cpSpaceContainsShape(layer->space, s) != 0});
        }
        return out;
    }
    /// The live leg, from the last turn point to the runner, as a ball meets it.
    std::pair<tern::Vec2, tern::Vec2> liveLeg() const {
        const cpVect a = cpSegmentShapeGetA(layer->livePathSegment), b = cpSegmentShapeGetB(layer->livePathSegment);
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
            layer->space, [](cpShape*, void* count) { ++*static_cast<size_t*>(count); }, &n);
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
        layer->fieldSet = std::make_unique<GPCPolygonSet>(&polygon);
        if (startingArea > 0) layer->initialFieldArea = startingArea;
    }
    /// Replaces the field with separate pieces, one contour each.
    void setFieldPieces(const std::vector<std::vector<tern::Vec2>>& pieces) {
        tern::Array* lists = tern::Array::create();
        for (const std::vector<tern::Vec2>& corners : pieces) {
            tern::PointArray* points = tern::PointArray::create(corners.size());
            for (const tern::Vec2& p : corners) points->addControlPoint(p);
            lists->addObject(points);
        }
        layer->fieldSet = std::make_unique<GPCPolygonSet>(lists);
    }

    size_t borderLineCount() const { return layer->borderLines->count(); }
    /// The physics segments of the border lines, as the balls and the runner meet them.
    std::vector<cpShape*> borderLineShapes() const {
        std::vector<cpShape*> out;
        for (tern::Ref* ref : *layer->borderLines) out.push_back(static_cast<SegmentShapeContainer*>(ref)->shape);
        return out;
    }
    /// Frames of physics run so far (each two half steps).
    long physicsFramesRun() const { return layer->physicsSteps; }

    /// Border segments as (x0, y0, x1, y1), sorted, for comparing rings whatever their order.
    std::vector<std::array<float, 4>> borderSegments() const {
        std::vector<std::array<float, 4>> out;
        for (tern::Ref* ref : *layer->borderLines) {
            cpShape* shape = static_cast<SegmentShapeContainer*>(ref)->shape;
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
