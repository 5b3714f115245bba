// What a level holds when it starts: balls by place in the round, monsters by round, speeds.
#include <cmath>

#include "PlayfieldFixture.h"

namespace {

// One expected monster. dx is measured from the centre column x = 320, while y is absolute, so
// {100, 368} means the point (420, 368).
struct MonsterAt {
    float dx, y;
    BodyKind kind;
};

// What one level must hold. Monsters are compared by index, so they are listed in the order the
// layer keeps them; speed is the velocity's length and applies to normal balls and monsters alike.
struct LevelCase {
    int level;
    int normals;
    double speed;
    std::vector<MonsterAt> monsters;
};

// Shared by levels 55 and 61, which differ only in their number of normal balls.
const std::vector<MonsterAt> kRound10 = {{100, 368, BodyKind::GhostBall},
                                         {0, 168, BodyKind::HeavyBall},
                                         {0, 368, BodyKind::HeavyBall},
                                         {100, 168, BodyKind::GhostBall},
                                         {-100, 168, BodyKind::GhostBall}};

}  // namespace

TEST_F(PlayfieldTest, LevelContentsByRoundAndPlace) {
    // Rounds are six levels long and the place in the round gives the number of normal balls:
    // level 44 is place 2 of round 8, since 43 = 7 * 6 + 1. Level 61 shows that round 10 does not
    // end after six: it keeps the monsters of level 55 and goes on counting, 61 - 54 = 7 balls.
    const LevelCase cases[] = {
        {1, 1, 300, {{0, 168, BodyKind::GhostBall}, {0, 368, BodyKind::Ball}}},
        {6, 6, 300, {{0, 168, BodyKind::GhostBall}, {0, 368, BodyKind::Ball}}},
        {7, 1, 300, {{0, 168, BodyKind::HeavyBall}, {0, 368, BodyKind::Ball}}},
        {44,
         2,
         400,
         {{0, 168, BodyKind::HeavyBall},
          {0, 368, BodyKind::HeavyBall},
          {100, 168, BodyKind::GhostBall},
          {-100, 168, BodyKind::GhostBall}}},
        {55, 1, 500, kRound10},
        {61, 7, 500, kRound10},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        // The level must be selected before the scene is created, as create() takes no level
        // number.
        GameManager::getInstance()->selectCurrentLevel(c.level);
        MainScene* created = MainScene::create();
        MainGameLayer* level = created->getGameLayer();
        const float cx = 320, cy = tern::Director::getInstance()->getVisibleSize().height / 2;

        ASSERT_EQ(level->view().monsters().count(), c.monsters.size());
        // Running total expected in fieldBalls: the normal balls plus each monster that is not a
        // GhostBall. For level 44 that is 2 + 2 = 4, for level 61 it is 7 + 2 = 9.
        int kept = c.normals;
        for (size_t i = 0; i < c.monsters.size(); ++i) {
            auto* monster = level->view().monsters().at<tern::PhysicsSprite>(i);
            EXPECT_EQ(MainGameLayer::bodyKind(monster->getCPBody()), c.monsters[i].kind);
            EXPECT_EQ(monster->getPosition(), tern::Vec2(cx + c.monsters[i].dx, c.monsters[i].y));
            const bool inBalls = level->view().fieldBalls().containsObject(monster);
            EXPECT_EQ(inBalls, c.monsters[i].kind != BodyKind::GhostBall);
            kept += inBalls;
        }
        // Fatal on a mismatch, because the loop below indexes the list by the expected count.
        ASSERT_EQ(static_cast<int>(level->view().fieldBalls().count()), kept);
        // The normal balls come first, scattered at most 200 from the centre.
        for (int i = 0; i < c.normals; ++i) {
            auto* ball = level->view().fieldBalls().at<tern::PhysicsSprite>(i);
            EXPECT_EQ(MainGameLayer::bodyKind(ball->getCPBody()), BodyKind::Ball);
            EXPECT_FALSE(level->view().monsters().containsObject(ball));
            // The limit holds for each axis separately, so the balls scatter over a square of side
            // 400 and one in a corner may be about 283 away.
            EXPECT_LE(std::fabs(ball->getPositionX() - cx), 200);
            EXPECT_LE(std::fabs(ball->getPositionY() - cy), 200);
        }
        // Every ball once: monsters that are not ghosts sit in both lists, so the second loop adds
        // just those the first has not taken.
        std::vector<tern::PhysicsSprite*> every;
        for (tern::Ref* ref : level->view().fieldBalls()) every.push_back(static_cast<tern::PhysicsSprite*>(ref));
        for (tern::Ref* ref : level->view().monsters())
            if (!level->view().fieldBalls().containsObject(ref))
                every.push_back(static_cast<tern::PhysicsSprite*>(ref));
        for (tern::PhysicsSprite* ball : every) {
            const cpVect v = cpBodyGetVelocity(ball->getCPBody());
            EXPECT_NEAR(cpvlength(v), c.speed, 1e-6);
            // With both components at least 20, no ball starts out running parallel to a wall.
            EXPECT_GE(std::fabs(v.x), 20);
            EXPECT_GE(std::fabs(v.y), 20);
            EXPECT_EQ(cpBodyGetAngularVelocity(ball->getCPBody()), 3);
            EXPECT_FLOAT_EQ(ball->getScale(), 0.5f);
            EXPECT_EQ(ball->getLocalZOrder(), PlayfieldZ::Ball);
        }
        EXPECT_EQ(level->getChildByTag(PlayfieldTag::FirstRunGuide), nullptr);
        size_t fills = 0;
        for (tern::Node* child : level->getChildren()) fills += dynamic_cast<PRFilledPolygon*>(child) != nullptr;
        EXPECT_EQ(fills, 2u) << "one for the field, one for the path";
        // The scene was never handed to the Director, so emptying the pool lets it go before the
        // next case builds its own. Neither created nor level may be used after this.
        tern::AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(PlayfieldTest, FillPatternFollowsThePlaceInTheRound) {
    // Five pictures in rotation: place 6 starts again at the first and place 7 takes the second.
    const char* const expected[] = {"fill_pattern1.png", "fill_pattern2.png", "fill_pattern3.png", "fill_pattern4.png",
                                    "fill_pattern5.png", "fill_pattern1.png", "fill_pattern2.png"};
    for (int place = 1; place <= 7; ++place)
        EXPECT_STREQ(MainGameLayer::fillTextureForSubLevel(place), expected[place - 1]);
}

TEST_F(PlayfieldTest, StartingFieldRunnerAndPhysicsWorld) {
    startLevel(1);
    const float h = std::trunc(tern::Director::getInstance()->getVisibleSize().height);
    ASSERT_EQ(fieldPieces(), 1);
    // The field is inset 32 on each side: 640 - 64 = 576 wide and h - 64 high. The probes below
    // lie one unit inside and one unit outside that edge.
    EXPECT_FLOAT_EQ(fieldArea(), 576 * (h - 64));
    EXPECT_TRUE(fieldCovers({33, 33}));
    EXPECT_TRUE(fieldCovers({607, h - 33}));
    EXPECT_FALSE(fieldCovers({31, 100}));
    // The cleared share is measured against this area, so it has to equal the whole field for the
    // score to start at 0.0.
    EXPECT_FLOAT_EQ(layer->view().startingArea(), 576 * (h - 64));
    EXPECT_EQ(scoreText(), "0.0");
    EXPECT_EQ(fieldPiecesDrawn(), 1u);
    EXPECT_FALSE(pathIsDrawn());
    cpBody* lineBody = PlayfieldTestAccess::lineBody(*layer);
    cpSpace* space = PlayfieldTestAccess::space(*layer);
    EXPECT_EQ(MainGameLayer::bodyKind(layer->view().runner().getCPBody()), BodyKind::Runner);
    EXPECT_EQ(MainGameLayer::bodyKind(lineBody), BodyKind::LineBody);
    EXPECT_EQ(MainGameLayer::bodyKind(cpSpaceGetStaticBody(space)), BodyKind::Frame);
    EXPECT_EQ(cpBodyGetType(lineBody), CP_BODY_TYPE_KINEMATIC);
    // Bottom, top, left, right, in the order of frameWalls(). The ends are compared exactly and in
    // order, so the side walls must run from top to bottom. Centred 6 from the screen edge with
    // radius 5, each wall covers the strip from 1 to 11.
    const cpVect wallEnds[4][2] = {{cpv(6, 6), cpv(634, 6)},
                                   {cpv(6, h - 6), cpv(634, h - 6)},
                                   {cpv(6, h - 6), cpv(6, 6)},
                                   {cpv(634, h - 6), cpv(634, 6)}};
    const std::vector<const cpShape*> walls = layer->view().frameWalls();
    ASSERT_EQ(walls.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const cpShape* wall = walls[i];
        EXPECT_EQ(cpShapeGetBody(wall), cpSpaceGetStaticBody(space));
        EXPECT_TRUE(cpveql(cpSegmentShapeGetA(wall), wallEnds[i][0]));
        EXPECT_TRUE(cpveql(cpSegmentShapeGetB(wall), wallEnds[i][1]));
        EXPECT_EQ(cpSegmentShapeGetRadius(wall), 5);
        EXPECT_EQ(cpShapeGetCollisionType(wall), CollisionType::Border);
    }
    EXPECT_EQ(cpShapeGetCollisionType(PlayfieldTestAccess::liveLeg(*layer)), CollisionType::NewPath);
    EXPECT_EQ(piecesFlyingAway(), 0);
    EXPECT_FALSE(sparklesOn());
    EXPECT_FALSE(PlayfieldTestAccess::cutParticles(*layer).isVisible());
    EXPECT_EQ(PlayfieldTestAccess::cutParticles(*layer).getTotalParticles(), 1000);
}

TEST_F(PlayfieldTest, LevelPlaysOnWithEveryPictureMissing) {
    tern::FileUtils* files = tern::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    // Pictures already cached by earlier tests would still be found without touching the disk, so
    // both caches have to be emptied for the search path to matter.
    auto forgetPictures = [] {
        tern::Director::getInstance()->getTextureCache()->removeAllTextures();
        tern::SpriteFrameCache::getInstance()->removeSpriteFrames();
    };
    forgetPictures();
    files->setSearchPaths({"/nonexistent-quillane-assets"});
    tern::LogCapture log;
    startLevel(1);
    EXPECT_TRUE(log.contains("Your device memory can not render animation graphic."));
    // Checked through the pointer first, since view().runner() hands out a reference.
    ASSERT_NE(PlayfieldTestAccess::runner(*layer), nullptr);
    // Without a picture the runner is not in the scene tree, yet its sprite and body exist and the
    // steps below still drive them.
    EXPECT_EQ(layer->view().runner().getParent(), nullptr);
    EXPECT_EQ(layer->view().monsters().count(), 2u);

    // The invisible runner still steers and cuts.
    parkBalls(tern::Vec2(500, 900));
    // On the bottom wall, below the field's lower edge at 32, so the swipe up carries the runner
    // into the field and across it.
    placeRunner(tern::Vec2(200, 14));
    swipeToward(Direction::Up);
    EXPECT_TRUE(runUntil([&] { return piecesFlyingAway() > 0; }, 200));
    EXPECT_EQ(piecesFlyingAway(), 1);
    EXPECT_EQ(fieldPieces(), 1);
    EXPECT_NE(scoreText(), "0.0");
    tern::TestDriver::runFrames(25);
    tern::TestDriver::reset();
    // The search paths are global and would otherwise stay broken for later tests. The caches are
    // emptied once more so that nothing stored while the pictures were missing is reused.
    files->setSearchPaths(searchPaths);
    forgetPictures();
}
