// Setting a level up (physics, field, runner, head-up display, balls, first-run guide) and
// putting it back to its start for a replay.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "PRKit/PRFilledPolygon.h"
#include "app/AssetFiles.h"
#include "app/GameManager.h"
#include "field/BackgroundOutsideField.h"
#include "field/Rules.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldTypes.h"
#include "playfield/RunnerHalo.h"
#include "playfield/SegmentShapeContainer.h"

namespace {

// An integer in -200..199 drawn from lrand48.
int scatter() {
    // lrand48 gives 0 to 2^31 - 1, so r is at least 0 and below 1. An r of 0.75 gives (1.5 - 1) *
    // 200 = 100. The cast cuts towards zero, so 0 comes up about twice as often as any other
    // value.
    const double r = static_cast<double>(lrand48()) / 2147483648.0;
    return static_cast<int>((r * 2 - 1) * 200);
}

// dx is an offset from the centre of the screen, while y is a height in the layer, not an offset.
struct Monster {
    float dx, y;
    BodyKind kind;
};

// Points into one of the constant tables below and owns nothing.
struct MonsterRow {
    const Monster* monsters;
    int count;
};

constexpr Monster kRound1[] = {{0, 168, BodyKind::GhostBall}, {0, 368, BodyKind::Ball}};
constexpr Monster kRound2[] = {{0, 168, BodyKind::HeavyBall}, {0, 368, BodyKind::Ball}};
constexpr Monster kRound3[] = {{0, 168, BodyKind::GhostBall}, {0, 368, BodyKind::HeavyBall}};
constexpr Monster kRound4[] = {
    {0, 168, BodyKind::HeavyBall}, {0, 368, BodyKind::HeavyBall}, {100, 168, BodyKind::GhostBall}};
constexpr Monster kRound5[] = {{0, 168, BodyKind::HeavyBall},
                               {0, 368, BodyKind::HeavyBall},
                               {100, 168, BodyKind::GhostBall},
                               {-100, 168, BodyKind::GhostBall}};
constexpr Monster kRound6[] = {{-100, 400, BodyKind::HeavyBall},
                               {0, 168, BodyKind::HeavyBall},
                               {0, 368, BodyKind::HeavyBall},
                               {100, 168, BodyKind::GhostBall},
                               {-100, 168, BodyKind::GhostBall}};
constexpr Monster kRound7[] = {{-100, 400, BodyKind::HeavyBall}, {0, 168, BodyKind::HeavyBall},
                               {0, 368, BodyKind::HeavyBall},    {100, 168, BodyKind::GhostBall},
                               {-100, 168, BodyKind::GhostBall}, {100, 400, BodyKind::GhostBall}};
constexpr Monster kRound8And9[] = {{0, 168, BodyKind::HeavyBall},
                                   {0, 368, BodyKind::HeavyBall},
                                   {100, 168, BodyKind::GhostBall},
                                   {-100, 168, BodyKind::GhostBall}};
constexpr Monster kRound10[] = {{100, 368, BodyKind::GhostBall},
                                {0, 168, BodyKind::HeavyBall},
                                {0, 368, BodyKind::HeavyBall},
                                {100, 168, BodyKind::GhostBall},
                                {-100, 168, BodyKind::GhostBall}};

// Takes the count from the array's type, so a table can gain or lose an entry without a second
// number to keep in step: kRound7 gives 6.
template <size_t N>
constexpr MonsterRow row(const Monster (&monsters)[N]) {
    return {monsters, static_cast<int>(N)};
}

// Rounds 8 and 9 share a table and differ in ball speed, which makeRandomVeclocity sets. Round 10
// and every number not listed, zero and negatives included, get the last table.
MonsterRow monstersOfRound(int round) {
    switch (round) {
        case 1:
            return row(kRound1);
        case 2:
            return row(kRound2);
        case 3:
            return row(kRound3);
        case 4:
            return row(kRound4);
        case 5:
            return row(kRound5);
        case 6:
            return row(kRound6);
        case 7:
            return row(kRound7);
        case 8:
        case 9:
            return row(kRound8And9);
        default:
            return row(kRound10);
    }
}

}  // namespace

// The order of the steps matters. The containers come first, then the space, then the runner's
// body, which is added to that space. The labels must exist before updateScore writes to one, and
// the balls come last. A missing background or guide picture does not fail the set-up; only the
// base class can.
bool MainGameLayer::init() {
    if (!BaseLayer::init()) return false;
    // The screen's whole points, as the pattern has always been laid.
    const tern::Size screen(std::trunc(visibleWidth), std::trunc(visibleHeight));
    background = BackgroundOutsideField::create(
        screen, tern::Director::getInstance()->getTextureCache()->addImage(AssetFiles::kBackgroundPattern));
    if (background) addChild(background, PlayfieldZ::Background);
    // These containers are used for the whole life of the layer, so each is retained here to
    // outlast the call that created it.
    fillNodes = tern::Array::createWithCapacity(32);
    fillNodes->retain();
    pathDirections = tern::Array::createWithCapacity(kPooledPathSegments);
    pathDirections->retain();
    borderLines = tern::Array::createWithCapacity(64);
    borderLines->retain();
    spareBorderHolders = tern::Array::createWithCapacity(64);
    spareBorderHolders->retain();
    pathPoints = tern::PointArray::create(kPooledPathSegments);
    pathPoints->retain();
    balls = tern::Array::createWithCapacity(32);
    balls->retain();
    monsters = tern::Array::createWithCapacity(32);
    monsters->retain();
    pathSegments.reserve(kPooledPathSegments);
    // The path band's working storage, sized for a long cut, so that cutting allocates nothing.
    finishedBandTriangles.reserve(768);
    pathTriangles.reserve(768);
    bandContour.reserve(256);
    triangulationWork.reserve(256);
    removedSet = std::make_unique<GPCPolygonSet>();

    setupGesture();
    initPhysics();
    initMyLocation();
    setupGamelabelInfo();
    // Taken after initPhysics has laid the frame border and before updateScore, which measures
    // against it.
    initialFieldArea = fieldSet->area();
    updateScore();
    scheduleUpdate();
    setupMenu();

    GameManager* manager = GameManager::getInstance();
    const int normalBalls = manager->getNormalBallCount();
    const int round = manager->getMasterLevel();
    for (int i = 0; i < normalBalls; ++i) {
        // Drawn into locals, not inside the call below, because C++ leaves the order of argument
        // evaluation open and x and y could swap their random numbers.
        const int dx = scatter();
        const int dy = scatter();
        addNormalObjectToPos(tern::Vec2(centerX + dx, centerY + dy));
    }
    const MonsterRow monsterRow = monstersOfRound(round);
    for (int i = 0; i < monsterRow.count; ++i) {
        const Monster& m = monsterRow.monsters[i];
        addMonsterObject(m.kind, tern::Vec2(centerX + m.dx, m.y));
    }

    if (manager->gameFirstRun()) {
        if (tern::Sprite* guide = tern::Sprite::create("img_point_to_guide.png")) {
            guide->setPosition(centerX, 70);
            addChild(guide, PlayfieldZ::FirstRunGuide, PlayfieldTag::FirstRunGuide);
        }
        // Set even when the picture did not load; fadeFirstRunGuide then finds no child and just
        // clears the flag.
        guideShown = true;
        manager->gameRunAtFirstTime();
    }
    updatePlayCount();
    return true;
}

// Builds the runner as a body, a circle shape and a sprite tied to each other. The body's record
// leads the post-step call-backs to this layer, and the shape's user data leads them to the
// sprite.
void MainGameLayer::initMyLocation() {
    initAniFrameSheet();
    setupFillMoveTexture();

    tern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("my_pointer_frame_sheet.plist");
    tern::SpriteBatchNode* sheet = tern::SpriteBatchNode::create("my_pointer_frame_sheet.png", 29);
    if (!sheet)
        tern::log("Your device memory can not render animation graphic.");
    else
        addChild(sheet, PlayfieldZ::RunnerSheet);

    const tern::Vec2 start(centerX + rules::kRunnerStartOffset, rules::kRunnerStartY);
    cpBody* body = cpBodyNew(1, 1);
    cpSpaceAddBody(space, body);
    cpBodySetPosition(body, cpv(start.x, start.y));
    setBodyKind(body, BodyKind::Runner, this);
    cpShape* shape = cpCircleShapeNew(body, rules::kRunnerRadius, cpvzero);
    cpShapeSetCollisionType(shape, CollisionType::Runner);
    cpShapeSetElasticity(shape, 1);
    cpSpaceAddShape(space, shape);

    runner = tern::PhysicsSprite::createWithSpriteFrameName("frame0");
    // Without its sheet the runner is an empty sprite: invisible, but it plays the same.
    if (!runner) runner = tern::PhysicsSprite::createWithTexture(nullptr);
    // Without a sheet no node becomes the runner's parent, so this reference is what keeps it
    // alive.
    runner->retain();
    runner->setCPBody(body);
    runner->setScale(0.5f);
    runner->setPosition(start);
    // y grows upwards, so the runner sets off straight down.
    cpBodySetVelocity(body, cpv(0, -rules::kRunnerSpeed));
    cpShapeSetUserData(shape, runner);
    if (sheet) sheet->addChild(runner);
    if (RunnerHalo* halo = RunnerHalo::create(runner)) addChild(halo, PlayfieldZ::RunnerHalo);
}

tern::PhysicsSprite* MainGameLayer::addNormalObjectToPos(tern::Vec2 p) {
    tern::PhysicsSprite* ball = addBall(BodyKind::Ball, p);
    balls->addObject(ball);
    return ball;
}

// Every monster goes into monsters, and one that holds field goes into balls too, so code that
// walks both lists meets it twice.
tern::PhysicsSprite* MainGameLayer::addMonsterObject(BodyKind kind, tern::Vec2 p) {
    tern::PhysicsSprite* monster = addBall(kind, p);
    // A ball that holds no field never saves a closed-off piece.
    if (bodyKindRow(kind).holdsField) balls->addObject(monster);
    monsters->addObject(monster);
    return monster;
}

// Makes a ball of any kind and hangs it on the layer, but leaves the lists to the caller. All
// kinds share one collision type and so the same handlers; the kind recorded on the body is what
// kindFilter uses to tell which pairs push each other.
tern::PhysicsSprite* MainGameLayer::addBall(BodyKind kind, tern::Vec2 p) {
    cpBody* body = cpBodyNew(1, 1);
    cpSpaceAddBody(space, body);
    cpBodySetPosition(body, cpv(p.x, p.y));
    setBodyKind(body, kind, this);
    cpShape* shape = cpCircleShapeNew(body, rules::kBallRadius, cpvzero);
    cpShapeSetCollisionType(shape, CollisionType::Ball);
    cpShapeSetElasticity(shape, 1);
    cpShapeSetFriction(shape, 1);
    cpSpaceAddShape(space, shape);

    tern::PhysicsSprite* sprite = tern::PhysicsSprite::create(bodyKindRow(kind).picture);
    // A ball without its picture is invisible but still moves and collides.
    if (!sprite) sprite = tern::PhysicsSprite::createWithTexture(nullptr);
    sprite->setCPBody(body);
    cpShapeSetUserData(shape, sprite);
    sprite->setPosition(p);
    sprite->setScale(0.5f);
    cpBodySetVelocity(body, makeRandomVeclocity());
    cpBodySetAngularVelocity(body, 3);
    addChild(sprite, PlayfieldZ::Ball);
    return sprite;
}

// Gives a random heading at the round's speed: 400 in round 8, 500 in rounds 9 and 10, and 300 in
// any other.
cpVect MainGameLayer::makeRandomVeclocity() {
    const int round = GameManager::getInstance()->getMasterLevel();
    const double speed = round == 8 ? 400 : (round == 9 || round == 10) ? 500 : 300;
    // Drawn again until both components are at least 20 in size. At speed 300 this rules out
    // headings within about 3.8 degrees of an axis, and at 500 within about 2.3.
    cpVect v;
    // No ball may move nearly along an axis.
    do {
        const double angle = static_cast<double>(lrand48()) / 2147483648.0 * 360;
        v = cpv(speed * std::cos(angle), speed * std::sin(angle));
    } while (std::fabs(v.x) < 20 || std::fabs(v.y) < 20);
    return v;
}

// Puts the level back without making new bodies or sprites. The old path goes first, then balls,
// monsters and runner are placed, then the field and score are renewed, and the flags that let
// update run again are cleared last.
void MainGameLayer::resetCurrentLevel() {
    hideCurrentPathIndicator();
    removeBorderLines();
    resetPath();
    pathFillNode->setVisible(false);
    // Runs before anything is placed, so whatever this step moves is overwritten below. A result
    // overlay is still up at this point, so a contact in this step cannot add a second one.
    stepSpaceOneFrame();

    for (tern::Ref* ref : *balls) {
        auto* ball = static_cast<tern::PhysicsSprite*>(ref);
        // Undoes the growth processStopGame gives a culprit; the reorder below undoes its raised
        // depth.
        ball->setScale(0.5f);
        const int dx = scatter();
        const int dy = scatter();
        ball->setPosition(tern::Vec2(centerX + dx, centerY + dy));
        cpBodySetVelocity(ball->getCPBody(), makeRandomVeclocity());
        if (ball->getParent()) ball->getParent()->reorderChild(ball, PlayfieldZ::Ball);
    }
    // A monster that holds field was already placed by the loop above, and this second placing is
    // the one that stands: on the centre line, at most 200 above or below the middle.
    for (tern::Ref* ref : *monsters) {
        auto* monster = static_cast<tern::PhysicsSprite*>(ref);
        monster->setScale(0.5f);
        monster->setPosition(tern::Vec2(centerX, centerY + scatter()));
        cpBodySetVelocity(monster->getCPBody(), makeRandomVeclocity());
        if (monster->getParent()) monster->getParent()->reorderChild(monster, PlayfieldZ::Ball);
    }

    runner->setPosition(tern::Vec2(centerX + rules::kRunnerStartOffset, rules::kRunnerStartY));
    cpBodySetVelocity(runner->getCPBody(), cpv(0, -rules::kRunnerSpeed));
    runner->setScale(0.5f);
    runner->setRotation(0);
    cutParticles->setVisible(false);
    runner->setSpriteFrame("frame0");
    // The runner has no parent when its sheet failed to load.
    if (runner->getParent()) runner->getParent()->reorderChild(runner, PlayfieldZ::Runner);

    createMainFrameBorder();
    // The fresh border must be laid before its area is taken, and the area before the score is
    // worked out, or the score would be measured against the old field.
    initialFieldArea = fieldSet->area();
    updateScore();
    removeChildByTag(PlayfieldTag::ResultOverlay, true);
    // From here update steps the space again.
    gameOver = false;
    levelWon = false;
    cutStartPending = false;
}
