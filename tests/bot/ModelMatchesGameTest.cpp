// The bot's planner forecasts a move on a model of the runner; the model and the playfield share
// their rules and steps, and this test holds them to it: the same swipes, played through the
// real playfield and through the planner's model from the same state, must begin the cut and
// stop the runner on the same frames, lay the same path and leave the same field.
#include <chipmunk/chipmunk.h>

#include <gtest/gtest.h>

#include "PlayfieldTestAccess.h"
#include "ProgressFixture.h"
#include "app/GameManager.h"
#include "bot/BallForecast.h"
#include "bot/CutPlanner.h"
#include "field/CutSteps.h"
#include "field/Direction.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "tern.h"

namespace {

using Swipes = std::vector<CutPlan::Swipe>;

struct Row {
    const char* name;
    int level;
    Swipes before;  // played through the game only, to shape the field first
    tern::Vec2 runnerAt;
    Swipes swipes;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// What the game made of the swipes.
struct Played {
    int beginFrame = 0;
    int stopFrame = 0;
    tern::Vec2 stop;
    std::vector<tern::Vec2> points;  // the open path's points, as they were on its last frame
    bool over = false;
    float fieldLeft = 0.f;
};

class ModelMatchesGameTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        test_support::startFromProgress(1);
        srand48(7);
    }
    void TearDown() override { tern::TestDriver::reset(); }

    void startLevel(int level) {
        GameManager::getInstance()->selectCurrentLevel(level);
        tern::Director::getInstance()->runWithScene(tern::Scene::create());
        tern::TestDriver::runFrames(1);
        MainScene* scene = MainScene::create();
        layer = scene->getGameLayer();
        // The balls held still in a column at the right, clear of every row's path: the
        // forecast then knows where they are, and no row ends the level.
        float y = 300;
        for (tern::Array* list : PlayfieldTestAccess::ballLists(*layer)) {
            for (tern::Ref* ref : *list) {
                auto* ball = static_cast<tern::PhysicsSprite*>(ref);
                ball->setPosition(tern::Vec2(560, y));
                cpBodySetVelocity(ball->getCPBody(), cpvzero);
                cpBodySetAngularVelocity(ball->getCPBody(), 0);
                y += 60;
            }
        }
        tern::Director::getInstance()->pushScene(scene);
        // The runner comes down to the bottom border line and stops.
        tern::TestDriver::runFrames(40);
    }

    bool atRest() const { return cpvlength(layer->view().runnerVelocity()) < 1e-9; }

    /// Plays the swipes through the game, as a finger would make them, until the runner stops.
    Played play(const Swipes& swipes) {
        Played out;
        size_t next = 0;
        for (int k = 1; k <= CutPlanner::kForecastFrames; ++k) {
            const bool swiping = next < swipes.size() && swipes[next].frame == k;
            const tern::Vec2 from(320, 600);
            const tern::Vec2 to = from + unit(swiping ? swipes[next].direction : Direction::None) * 60.f;
            if (swiping) {
                tern::TestDriver::touchBegan(from);
                tern::TestDriver::touchMoved(to);
                ++next;
            }
            tern::TestDriver::runFrames(1);
            if (swiping) tern::TestDriver::touchEnded(to);
            if (layer->gameStopped()) {
                out.over = true;
                break;
            }
            if (layer->view().cutting()) {
                if (out.beginFrame == 0) out.beginFrame = k;
                out.points = layer->view().pathPoints().getControlPoints();
            }
            if (next == swipes.size() && atRest()) {
                out.stopFrame = k;
                out.stop = layer->view().runnerPosition();
                break;
            }
        }
        out.fieldLeft = layer->view().field().area();
        return out;
    }

    MainGameLayer* layer = nullptr;
};

void expectNear(tern::Vec2 model, tern::Vec2 game, const char* what) {
    // The model steps in single precision and knows nothing of the push a frame wall gives the
    // runner it stops (about a tenth of a unit); a rule copied wrong moves a point by units.
    EXPECT_NEAR(model.x, game.x, 0.25f) << what;
    EXPECT_NEAR(model.y, game.y, 0.25f) << what;
}

TEST_P(ModelMatchesGameTest, SameSwipesSameCut) {
    const Row& row = GetParam();
    startLevel(row.level);
    if (!row.before.empty()) {
        const Played shaped = play(row.before);
        ASSERT_FALSE(shaped.over);
        ASSERT_GT(shaped.stopFrame, 0) << "the shaping cut did not end";
        tern::TestDriver::runFrames(30);  // the pieces fly away
    }
    PlayfieldTestAccess::placeRunner(*layer, row.runnerAt);
    const float fieldBefore = layer->view().field().area();

    BallForecast forecast;
    forecast.run(layer->view(), CutPlanner::kForecastFrames);
    CutPlanner planner;
    const Playout model = planner.playOut(layer->view(), forecast, row.swipes);
    ASSERT_TRUE(model.played) << "the model refused the swipes or ran out of forecast";

    const Played game = play(row.swipes);
    ASSERT_FALSE(game.over) << "a row must not end the level";
    ASSERT_GT(game.stopFrame, 0) << "the runner did not stop in the game";

    EXPECT_EQ(model.cuts, game.beginFrame > 0);
    EXPECT_EQ(model.beginFrame, game.beginFrame);
    EXPECT_EQ(model.stopFrame, game.stopFrame);
    expectNear(model.stop, game.stop, "where the runner stopped");
    if (model.cuts) {
        // The game's last point is laid as the cut closes; the model lays it the same way.
        ASSERT_EQ(model.points.size(), game.points.size() + 1);
        for (size_t i = 0; i < game.points.size(); ++i) expectNear(model.points[i], game.points[i], "a path point");
        expectNear(model.points.back(), cutsteps::lastPoint(game.stop, model.directions.back()), "the last point");
        EXPECT_LT(game.fieldLeft, fieldBefore) << "a row that cuts must take some field";
    }
    EXPECT_NEAR(model.fieldLeft, game.fieldLeft, 1e-3f * fieldBefore);
}

// The field is (32, 32)-(608, H - 32); its border lines stand 20 outside it. The rows start
// at rest on a border line or just inside one, where the cut's start distance decides the frame
// it begins on, and turn before, at and after it.
INSTANTIATE_TEST_SUITE_P(
    Levels, ModelMatchesGameTest,
    ::testing::Values(
        Row{"StraightUpFromTheBottomLine", 1, {}, {200, 14}, {{1, Direction::Up}}},
        Row{"UpFrom15BelowTheField", 1, {}, {200, 17}, {{1, Direction::Up}}},
        Row{"UpFrom13BelowTheField", 13, {}, {430, 19}, {{1, Direction::Up}}},
        Row{"UpThenRightOneFrameAfterTheStart", 7, {}, {200, 17}, {{1, Direction::Up}, {5, Direction::Right}}},
        Row{"UpRightDownBackToTheBottom",
            25,
            {},
            {150, 14},
            {{1, Direction::Up}, {30, Direction::Right}, {50, Direction::Down}}},
        Row{"AlongTheBottomThenUpIntoTheField", 40, {}, {100, 14}, {{1, Direction::Right}, {10, Direction::Up}}},
        Row{"LeftFromTheRightLineHighUp", 55, {}, {626, 1000}, {{1, Direction::Left}}},
        Row{"IntoANotchLeftByAnEarlierCut",
            61,
            {{1, Direction::Up}, {40, Direction::Right}, {50, Direction::Down}},
            {100, 14},
            {{1, Direction::Right}, {12, Direction::Up}, {40, Direction::Left}}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
