// The playfield: one level being played. It owns the physics space, the field that is left and
// the background around it, the runner and its cut, the balls, the border lines and the
// head-up display.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>

#include "PRKit/Vector2d.h"
#include "app/BaseLayer.h"
#include "field/BodyKind.h"
#include "field/Direction.h"
#include "geometry/BandBuilder.h"
#include "playfield/PlayfieldView.h"
#include "playfield/SegmentShapePool.h"
#include "tern.h"

class BackgroundOutsideField;
class GameOverLayer;
class PauseLayer;
class GPCPolygon;
class GPCPolygonSet;
class PathEdge;
class PRFilledPolygon;
class SegmentContainer;

/// What a body carries as user data: the layer that owns it (null for the line body and the
/// space's static body) and its kind, which decides what it bounces off.
struct PlayfieldBody {
    class MainGameLayer* layer = nullptr;
    BodyKind kind = BodyKind::Unset;
};

/// Contact call-backs (begin phase) and the post-step call-backs they schedule.
cpBool handleCollision(cpArbiter* arbiter, cpSpace* space, cpDataPointer data);
cpBool handleCollisionDead(cpArbiter* arbiter, cpSpace* space, cpDataPointer data);
void postStepMove(cpSpace* space, void* runnerShape, void* touchedShape);
void postStepStopGame(cpSpace* space, void* shape, void* data);

class MainGameLayer : public BaseLayer {
public:
    static MainGameLayer* create();
    bool init() override;
    ~MainGameLayer() override;

    // Frame update and steering.
    void update(float dt) override;
    void setupGesture();
    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;
    void onTouchCancelled(tern::Touch* touch, tern::Event* event) override;
    /// Turns the finger's travel into a direction code (none below the threshold).
    static Direction recogniseSwipe(tern::Vec2 start, tern::Vec2 current, float threshold);
    void gestureDetectRunLoop();
    /// A swipe in one direction, whatever made it (a finger, a key, a replay): the runner
    /// turns if it may, and the turn arms, or extends, the cut.
    void didSwipe(Direction code);
    /// Turns the runner's travel to the direction; false when the turn is refused (not a
    /// quarter turn while cutting, or towards an edge the runner is about to reach).
    bool steerRunner(Direction code);
    /// Records a turn the runner has just made: off the field it arms a cut, during a cut it
    /// lays the finished leg.
    void extendCut(Direction code);
    bool gameStopped() const { return gameOver; }
    /// What the bot, the digest and the tests may read of this level.
    PlayfieldView view() const { return PlayfieldView(*this); }

    // Cut path and cues.
    static tern::Vec2 validateAddPaddingPoint(tern::Vec2 p, Direction code, float d);
    static tern::Vec2 validateSubPaddingPoint(tern::Vec2 p, Direction code, float d);
    static tern::PointArray* makeRectFromStartPoint(tern::Vec2 a, tern::Vec2 b);
    static tern::PointArray* makeRectFromTwoPointWithDelta(tern::Vec2 a, tern::Vec2 b, float width);
    /// A new set owned by the caller, or null for fewer than two points.
    static GPCPolygonSet* makePoligonsetFromPointArray(tern::PointArray* points, tern::Array* directions);
    bool myPointInsidePolygon();
    /// The boxed direction code kept in pathDirections, shared for the codes 0 to 8.
    static tern::Integer* directionObject(Direction code);
    void beginClipingRect();
    void endClipingRect(bool removedSomething);
    void hideCurrentPathIndicator();

    // Completing a cut.
    void processCuttingRect(cpShape* touchedShape);

    // Border lines.
    void restructBorderLine();
    void makeOutbountBorderLine(tern::PointArray* edgeStarts, tern::Array* segments, GPCPolygon* contour);
    void checkAndRemovePoint(tern::PointArray* edgeStarts, tern::Array* segments, GPCPolygon* contour);
    static tern::Array* countSegmentCrossOverPoint(tern::Vec2 point, tern::Array* segments);
    static SegmentContainer* combineTwoSegmentIntoOne(SegmentContainer* first, SegmentContainer* second,
                                                      int orientation);
    cpShape* makeRealBorderFromSegment(SegmentContainer* edge, GPCPolygon* contour, int orientation);
    /// The border line of a field edge, on the side of the edge where `side` (a point beside
    /// it) lies.
    cpShape* makeSegmentWithExtention(SegmentContainer* edge, tern::Vec2 side, int orientation, int cornerCode);
    cpShape* makeSegmentFromTwoPoints(tern::Vec2 a, tern::Vec2 b);

    // Physics world.
    void initPhysics();
    void addHandleCollisionDection();
    /// Sets the body's kind (and, for the playfield's own bodies, the layer beside it).
    void setBodyKind(cpBody* body, BodyKind kind, MainGameLayer* owner);
    static BodyKind bodyKind(const cpBody* body);

    // Score, end of level and menu.
    void setupGamelabelInfo();
    void setupMenu();
    void updateScore();
    float leftPercent() const;
    void processStopGame(tern::Sprite* culprit);
    /// Shows the result overlay over the field, wired to replay and play the next level here.
    GameOverLayer* addResultOverlay(bool won, float percentLeft);
    void forceStopGameAfterWhile();
    void replayCurrentLevel();
    void playNextLevel();
    void updatePlayCount();
    void menuQuitCallback(tern::Ref* sender);
    void onBackmenuButton() override;
    /// Back to level selection at once (no question asked).
    void leaveLevel();

    // Pause and the keyboard (MainGameLayerPause.cpp).
    /// Holds physics, actions and particles and shows the pause overlay. Nothing happens once
    /// the level has ended or while it is paused already.
    void pauseGame();
    /// The ways out of a level that throw the run away.
    enum class WayOut { Leave, Restart };
    /// Leaves or restarts: at once when nothing would be lost, else after the question
    /// ("Leave" or "Restart", and "Stay").
    void takeWayOut(WayOut way);
    void resumeGame();
    bool isPaused() const { return paused; }
    /// Whether this run has taken anything off the field yet.
    bool hasCutAnything() const;
    void onKeyPressed(tern::KeyCode code, tern::Event* event) override;
    /// The swipe a key stands for (arrows and WASD), 0 for other keys.
    static Direction swipeForKey(tern::KeyCode code);

    // Drawing.
    void createMainFrameBorder();
    void initDecorRectAtPoint(tern::Vec2 point, int kind);
    void setUpFillTexture();
    void setupFillMoveTexture();
    void initAniFrameSheet();
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;
    void customDrawMethod();
    static const char* fillTextureForSubLevel(int subLevel);

    // Level set-up and reset.
    void initMyLocation();
    tern::PhysicsSprite* addNormalObjectToPos(tern::Vec2 p);
    tern::PhysicsSprite* addMonsterObject(BodyKind kind, tern::Vec2 p);
    cpVect makeRandomVeclocity();
    void resetCurrentLevel();

private:
    // Readers outside the playfield go through view(). The tests, benchmarks and tools that lay a
    // level out by hand have the one access below, defined under tests/ and never in the game.
    friend class PlayfieldView;
    friend class PlayfieldTestAccess;

    MainGameLayer() = default;
    /// Stops play under an overlay (once).
    void holdPlay();
    /// Puts an overlay (the pause overlay or the question) in place of the one showing.
    void showOverlay(PauseLayer* overlay);
    void showPauseOverlay();
    void askBefore(WayOut way);
    void goOut(WayOut way);
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    void fadeFirstRunGuide();
    void resetPath();
    /// The band of the path so far and of the live leg to the runner, on the path node.
    void showPathBand(tern::Vec2 runnerAt);
    tern::PhysicsSprite* addBall(BodyKind kind, tern::Vec2 p);
    void removeBorderLines();
    void stepSpaceOneFrame();
    // The layer owns the space and everything in it. Every shape it lets go of, a border line,
    // a path segment or the whole space's contents, goes through freeShape (which knows the
    // path segments' pool); bodies and the space itself go only in releasePhysics.
    void freeShape(cpShape* shape);
    void releasePhysics();
    PlayfieldBody* bodyRecord(cpBody* body);

    // The playfield's state record. Every file of the playfield reads and writes it.
    cpSpace* space = nullptr;
    cpShape* frameWalls[4] = {nullptr, nullptr, nullptr, nullptr};
    tern::ParticleSystem* cutParticles = nullptr;
    tern::PhysicsSprite* runner = nullptr;  // one reference held: it must outlive a missing sheet
    std::unique_ptr<GPCPolygonSet> fieldSet;
    std::unique_ptr<GPCPolygonSet> removedSet;
    tern::Array* fillNodes = nullptr;
    BackgroundOutsideField* background = nullptr;  // a child of the layer, under the fills
    tern::Array* pathDirections = nullptr;
    tern::PointArray* pathPoints = nullptr;
    tern::Array* borderLines = nullptr;
    tern::Array* balls = nullptr;
    tern::Array* monsters = nullptr;
    tern::Color4F removalColor{0.f, 0.f, 0.f, 0.f};
    tern::CustomCommand drawCommand;
    bool cutStartPending = false;
    Direction cutDirection = Direction::None;
    tern::Vec2 cutStartPoint;
    cpShape* livePathSegment = nullptr;
    cpBody* lineBody = nullptr;
    // One segment per finished leg. Nothing bounds the turns of a cut, so the table grows; the
    // segments of the first kPooledPathSegments legs live in the pool, so a turn allocates nothing.
    static constexpr size_t kPooledPathSegments = 64;
    SegmentShapePool pathSegmentPool{kPooledPathSegments};
    // The border lines of a field of up to kPooledBorderLines edges live in a pool of their own,
    // and their holders wait in spareBorderHolders for the next cut: rebuilding the border
    // lines after a cut allocates nothing for them.
    static constexpr size_t kPooledBorderLines = 256;
    SegmentShapePool borderLinePool{kPooledBorderLines};
    tern::Array* spareBorderHolders = nullptr;
    std::vector<cpShape*> pathSegments;
    // The band of the finished legs (those between recorded turn points) and its triangles,
    // kept while the path is unchanged, so that a frame adds only the live leg; and the
    // triangles the path node shows.
    BandBuilder finishedBand;
    size_t finishedBandPoints = 0;
    tern::Vec2 finishedBandEnd;
    std::vector<Vector2d> finishedBandTriangles, pathTriangles, bandContour;
    std::vector<tern::Vec2> edgeOutline;  // the band's outline for pathEdge, kept between frames
    std::vector<int> triangulationWork;
    int pathSegmentCount = 0;
    PRFilledPolygon* pathFillNode = nullptr;
    PathEdge* pathEdge = nullptr;  // a child of the layer, just under pathFillNode
    bool guideShown = false;
    bool levelWon = false;
    float initialFieldArea = 0.f;
    bool gameOver = false;
    bool decorPlaced = false;
    tern::Size gestureArea;
    bool touchActive = false;
    tern::Vec2 touchStart;
    tern::Vec2 touchCurrent;
    bool paused = false;
    long physicsSteps = 0;  // whole frames of physics run so far

    // Stable storage for the bodies' user data; a deque never moves what it holds.
    std::deque<PlayfieldBody> bodyRecords;
};
