// The title screen: its start animation, its buttons and keys, and the tutorial it plays.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "PRKit/PRFilledPolygon.h"
#include "ScreensFixture.h"
#include "app/SaveNotice.h"
#include "field/BackgroundOutsideField.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

// An axis-aligned extent in the coordinates of the points it was measured from. The aggregate
// order is left, bottom, right, top, so {32, 130, 608, 318} is 576 wide and 188 high.
struct Box {
    float minX, minY, maxX, maxY;
};

// Grows a box point by point. It starts inside out, so the first point sets all four sides. With
// no points it comes back inside out (minX 1e9, maxX -1e9), which fails expectBox against a real
// extent instead of passing as an empty box at the origin.
Box boxOf(const std::vector<Vec2>& points) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec2& p : points) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

std::vector<Vec2> pointsOf(const GPCPolygon* polygon) {
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(polygon->count()));
    for (int i = 0; i < polygon->count(); ++i) out.push_back(polygon->pointAtIndex(i));
    return out;
}

/// The extent of one piece of a polygon set.
Box pieceBox(const GPCPolygonSet* set, int index) {
    // The set hands out a piece that the caller has to free, hence the unique_ptr. pointsOf copies
    // the points, so the box outlives the piece.
    const std::unique_ptr<GPCPolygon> piece(set->polygonAtIndex(index));
    return boxOf(pointsOf(piece.get()));
}

/// The extent of what a filled polygon node draws.
Box drawnBox(const PRFilledPolygon* node) {
    std::vector<Vec2> points;
    const float* v = node->getTriangleVertices();
    // Vertices lie flat as x, y pairs: vertex 3 is v[6], v[7]. A node with no vertex array gives
    // no points, and so boxOf's inside-out box.
    for (int i = 0; v && i < node->getVertexCount(); ++i) points.emplace_back(v[2 * i], v[2 * i + 1]);
    return boxOf(points);
}

// Compares side by side, so that a failure names the side that is off. The tolerance of 0.01 takes
// up float rounding from clipping and triangulation.
void expectBox(const Box& actual, const Box& expected) {
    EXPECT_NEAR(actual.minX, expected.minX, 0.01);
    EXPECT_NEAR(actual.minY, expected.minY, 0.01);
    EXPECT_NEAR(actual.maxX, expected.maxX, 0.01);
    EXPECT_NEAR(actual.maxY, expected.maxY, 0.01);
}

class TitleScreenTest : public ScreensTest {
protected:
    // The title has already run one frame when this returns, because runScene steps the engine
    // once. Tests that count frames or seconds start from there.
    WelcomScene* openTitle() {
        WelcomScene* title = WelcomScene::create();
        runScene(title);
        return title;
    }

    /// Runs until the tutorial has finished its step number `step` on the current map.
    static bool runPastStep(WelcomScene* title, int step) {
        // Both halves are needed: the step count goes up when a step starts, and the path is
        // emptied when it ends. The count alone would stop at the beginning of the step. Steps
        // have to be asked for in order, since a step already left behind does not match again on
        // this map and the call gives up after 600 frames, 10 s at 60 frames a second.
        return runUntil([&] { return title->getGuideStepCount() == step && title->getGuidePathPoints()->count() == 0; },
                        600);
    }

    // The place of the menu's second entry, which the layout test below pins down. If the button
    // moves, both have to change.
    const Vec2 startButton{460, 464};
};

TEST_F(TitleScreenTest, LayoutOnATallScreen) {
    WelcomScene* title = openTitle();
    EXPECT_EQ(title->getIndicatorAnchor(), Vec2(280, 934));
    EXPECT_EQ(title->getChildByTag(TitleTag::ComeInCaption)->getPosition(), Vec2(280, 954));
    // The caption is there from the start but fully transparent. The start animation fades it in.
    EXPECT_EQ(title->getChildByTag(TitleTag::ComeInCaption)->getOpacity(), 0);
    EXPECT_NE(title->getChildByTag(TitleTag::RunnerBatch), nullptr);
    Node* menu = title->getChildByName("menu");
    ASSERT_NE(menu, nullptr);
    // Has to be an ASSERT: the lines below index the children, and a shorter menu would be read
    // out of bounds.
    ASSERT_EQ(menu->getChildrenCount(), 3u);
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(180, 464));
    EXPECT_EQ(menu->getChildren()[1]->getPosition(), Vec2(460, 464));
    EXPECT_EQ(menu->getChildren()[2]->getPosition(), Vec2(320, 464));
}

TEST_F(TitleScreenTest, TheStillPartsAreBakedOnceAndTheTutorialPlaysOverThem) {
    WelcomScene* title = openTitle();
    const Size visible = Director::getInstance()->getVisibleSize();
    const double W = static_cast<int>(visible.width), H = static_cast<int>(visible.height);
    // The panel's area, with 32 left free on either side. On a screen 640 wide it spans x 32..608,
    // the same width as the tutorial's field.
    const double panel = (W - 64) * (H - 32 - 350);
    BakedLayer* baked = title->getBakedLayer();
    ASSERT_NE(baked, nullptr);
    // Background, panel, cloud, title, awning, the buttons' plate, the buttons and the switches.
    EXPECT_EQ(baked->getMemberCount(), 8u);
    EXPECT_EQ(title->getBackground()->getDrawnOnlyBy(), title->getChildByName("menu")->getDrawnOnlyBy());
    // The comparison above would also hold if neither node had a baker, so one of them is checked
    // for null as well.
    EXPECT_NE(title->getBackground()->getDrawnOnlyBy(), nullptr);
    // Adds up the areas of separate triangles, three vertices each, as half the cross product of
    // two edges: (0,0), (4,0), (0,3) gives |4 * 3 - 0 * 0| / 2 = 6. The absolute value keeps
    // triangles of opposite winding from cancelling out. Overlapping triangles would count twice,
    // so the sum equals the covered area only for a fill without overlaps.
    auto drawnArea = [&] {
        const PRFilledPolygon* fill = title->getBackground()->getDrawnFill();
        const float* v = fill->getTriangleVertices();
        double sum = 0;
        for (int t = 0; t + 2 < fill->getVertexCount(); t += 3)
            sum += std::abs((double(v[2 * t + 2]) - v[2 * t]) * (double(v[2 * t + 5]) - v[2 * t + 1]) -
                            (double(v[2 * t + 4]) - v[2 * t]) * (double(v[2 * t + 3]) - v[2 * t + 1])) /
                   2;
        return sum;
    };
    TestDriver::runFrames(1);
    ASSERT_TRUE(baked->isBaking());
    // Taken once baking is under way, so that the drawing needed to set up the picture does not
    // count against the tutorial.
    const uint64_t redraws = baked->getRedrawCount();
    // The background leaves out the panel only: the tutorial's opaque fills cover it in the
    // frame, and it stays as it is through the tutorial's cuts, as does the whole picture.
    ASSERT_NE(title->getBackground()->getDrawnFill(), title->getBackground()->getWholeFill());
    EXPECT_DOUBLE_EQ(drawnArea(), W * H - panel);
    // Map 1 has four steps, two that shave an edge and two that cut a piece off, so both kinds of
    // cut are covered.
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_TRUE(runPastStep(title, step));
        EXPECT_DOUBLE_EQ(drawnArea(), W * H - panel);
        EXPECT_EQ(baked->getRedrawCount(), redraws);
    }
}

// Follows the start animation along its time line at 60 frames a second. The odd fractions below
// make up for the frame the tap has already used.
TEST_F(TitleScreenTest, StartAnimationTimings) {
    WelcomScene* title = openTitle();
    Node* comeIn = title->getChildByTag(TitleTag::ComeInCaption);
    LogCapture log;
    TestDriver::tap(startButton);  // pressed one frame in
    ASSERT_TRUE(title->isStartPressed());

    // 0.15 s is 9 frames. With the frame of the tap that makes 10, just short of the 12 frames in
    // 0.2 s, so the caption must still be clear.
    TestDriver::runSeconds(0.2f - 3.f / 60);
    EXPECT_EQ(comeIn->getOpacity(), 0) << "before 0.2 s";
    // 20 frames more bring the total to 30, which is 0.5 s, where the caption must be fully
    // opaque.
    TestDriver::runSeconds(0.3f + 2.f / 60);
    EXPECT_EQ(comeIn->getOpacity(), 255) << "at 0.5 s";
    EXPECT_EQ(log.countOf("close welcome page"), 0u);

    // The band runs from the anchor to the indicator's end place.
    Box band = drawnBox(title->getStartPathNode());
    // The start band lies 30 to either side of y 934, giving 904..964. It is wider than the
    // tutorial's bands, which reach 20 to either side.
    expectBox(band, {280, 904, 520, 964});
    EXPECT_EQ(title->getIndicatorSprite()->getPosition(), Vec2(520, 934));

    TestDriver::runSeconds(0.35f);  // 0.85 s
    EXPECT_EQ(log.countOf("close welcome page"), 0u);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), title);
    // Together with the check at 0.85 s this holds the closing of the page to a window of 0.1 s,
    // without depending on the exact frame.
    TestDriver::runSeconds(0.1f);  // 0.95 s
    EXPECT_EQ(log.countOf("close welcome page"), 1u);
    // Long enough for the 0.5 s fade, during which the level selection is not yet sure to be the
    // running scene.
    TestDriver::runSeconds(0.6f);
    EXPECT_NE(dynamic_cast<LevelScene*>(Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(TitleScreenTest, StartWaitsOnTheTitleForFilesStillOnTheirWay) {
    WelcomScene* title = openTitle();
    FileUtils::getInstance()->setFilesOnTheirWay(true);
    TestDriver::tap(startButton);
    // Far beyond the 0.95 s by which the page closes otherwise, so a title that is still running
    // is really waiting.
    TestDriver::runSeconds(3.f);
    // The answer is kept before the files are released, because afterwards the title is free to
    // leave. The flag is cleared before the check, since it sits in the shared FileUtils and the
    // rest of the test needs it off.
    const bool stayed = Director::getInstance()->getRunningScene() == title;
    FileUtils::getInstance()->setFilesOnTheirWay(false);
    EXPECT_TRUE(stayed) << "level selection shows pictures that are not there yet";
    TestDriver::runSeconds(0.8f);
    EXPECT_NE(dynamic_cast<LevelScene*>(Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(TitleScreenTest, ADoublePressStartsOneAnimation) {
    WelcomScene* title = openTitle();
    LogCapture log;
    TestDriver::tap(startButton);
    TestDriver::tap(startButton);
    // Both presses reach the handler; it is the handler that ignores the second. The single sound
    // and the single action on the indicator show that nothing was started twice.
    EXPECT_EQ(log.countOf("onStart"), 2u);
    EXPECT_EQ(AudioEngine::getInstance()->getPlayCount("tap.wav"), 1u);
    EXPECT_EQ(title->getIndicatorSprite()->getNumberOfRunningActions(), 1u);
    TestDriver::runSeconds(1.0f);
    EXPECT_EQ(log.countOf("close welcome page"), 1u);
}

TEST_F(TitleScreenTest, HighScoreRateAndBackOnlyCallTheHost) {
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "during the start animation" : "idle");
        // SetUp runs once per test, not once per pass, so the second pass has to clear the engine
        // itself.
        TestDriver::reset();
        WelcomScene* title = openTitle();
        // Tapped before the log capture opens, so that this press is not counted. The check for no
        // "onStart" below then speaks for the other two buttons and the back key alone.
        if (started) TestDriver::tap(startButton);
        int quitQuestions = 0;
        // Answers the quit question with no and counts how often it is asked. With that answer the
        // back key must not end the application.
        Dialog::setAnswerHook([&](const std::string&, const std::string&) {
            ++quitQuestions;
            return false;
        });
        LogCapture log;
        TestDriver::tap(Vec2(180, 464));
        TestDriver::tap(Vec2(320, 464));
        TestDriver::keyReleased(KeyCode::KEY_BACK);
        TestDriver::runFrames(1);
        EXPECT_EQ(log.countOf("onHighScoreMenu"), 1u);
        EXPECT_EQ(log.countOf("Host request: showLeaderBoard"), 1u);
        EXPECT_EQ(log.countOf("onRateMenu"), 1u);
        EXPECT_EQ(log.countOf("Host request: openRatePage"), 1u);
        EXPECT_EQ(quitQuestions, 1);
        EXPECT_FALSE(Director::getInstance()->isEndRequested());
        EXPECT_EQ(log.countOf("onStart"), 0u);
        // Holds in the second pass too, because the few frames spent here end well before the
        // start animation closes the page.
        EXPECT_EQ(Director::getInstance()->getRunningScene(), title);
        EXPECT_EQ(title->isStartPressed(), started);
    }
}

TEST_F(TitleScreenTest, TutorialMapOneShavesCutsAndKeepsTheBall) {
    WelcomScene* title = openTitle();
    ASSERT_EQ(title->getGuideBalls()->count(), 1u);
    const Vec2 ball = title->getGuideBalls()->at<Node>(0)->getPosition();
    EXPECT_EQ(ball, Vec2(320, 224));

    struct Expected {
        Box field;           // extent of the one piece left
        int removedPieces;   // pieces cut off by this step
        float removalSignX;  // which way they fly: -1 left, +1 right
    };
    // Bands are 40 wide, 20 to either side of the runner's line. Step 1 leaves the extent alone
    // because the bottom edge right of x 232 is still at 130. Step 2 runs along x 232, so what
    // remains begins at 252. Step 3 takes y 298..318 off the top up to x 432, but the top beyond
    // that stays at 318. Step 4 runs along x 432: the remaining part ends at 412, and its whole
    // top is now at 298.
    const std::vector<Expected> steps = {
        {{32, 130, 608, 318}, 0, 0},    // the bottom strip x 32..232 is shaved off
        {{252, 130, 608, 318}, 1, -1},  // the band x 212..252 cuts off the left piece
        {{252, 130, 608, 318}, 0, 0},   // the top strip x 252..432 is shaved
        {{252, 130, 412, 298}, 1, +1},  // the band x 412..452 cuts off the right piece
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        ASSERT_TRUE(runPastStep(title, static_cast<int>(i) + 1));
        const GPCPolygonSet* field = title->getFieldSet();
        ASSERT_EQ(field->count(), 1);
        const std::unique_ptr<GPCPolygon> piece(field->polygonAtIndex(0));
        expectBox(boxOf(pointsOf(piece.get())), steps[i].field);
        // The ball at (320, 224) decides which side of a cut is kept. It lies right of the band in
        // step 2 and left of it in step 4, so different sides fly off.
        EXPECT_TRUE(piece->containtPosition(ball));
        EXPECT_EQ(title->getFillNodes()->count(), 1u);
        const GPCPolygonSet* removed = title->getRemovedSet();
        if (steps[i].removedPieces > 0) {
            ASSERT_EQ(removed->count(), steps[i].removedPieces);
            // Multiplying by the expected sign lets one check serve both directions: a vector with
            // x -3 and sign -1 gives 3. A vector with no sideways movement fails.
            EXPECT_GT(removed->removalVectorAtIndex(0).x * steps[i].removalSignX, 0);
            EXPECT_GT(title->getRemovalColor().a, 0.9f) << "the fade restarts with every piece cut off";
        }
    }
    // The pieces fade out within 20 frames and the set is emptied.
    EXPECT_TRUE(runUntil([&] { return title->getRemovedSet()->count() == 0; }, 21));
}

TEST_F(TitleScreenTest, TutorialFirstStepShavesTheBottomStrip) {
    WelcomScene* title = openTitle();
    ASSERT_TRUE(runPastStep(title, 1));
    const std::unique_ptr<GPCPolygon> field(title->getFieldSet()->polygonAtIndex(0));
    // The strip x 32..232, y 130..150 is out; the rest of the bottom edge is still at 130.
    EXPECT_FALSE(field->containtPosition(Vec2(100, 140)));
    // Each of these two points differs from the removed one in a single coordinate: the first lies
    // above the strip, the second beyond its right end at x 232.
    EXPECT_TRUE(field->containtPosition(Vec2(100, 160)));
    EXPECT_TRUE(field->containtPosition(Vec2(300, 140)));
    // A shaved strip lies wholly under the band, so no loose piece is left over to fly away.
    EXPECT_EQ(title->getRemovedSet()->count(), 0);
}

TEST_F(TitleScreenTest, HandHintOnlyOnTheFirstAndThirdStep) {
    WelcomScene* title = openTitle();
    std::vector<bool> hinted;
    int seen = 0;
    // Map 1 has four steps, map 2 six: ten step starts in all.
    runUntil(
        [&] {
            // A step has just started when the count has changed and the path holds nothing but
            // its starting point. The test is for a different count, not a higher one, because it
            // drops from 4 back to 1 when map 2 begins. Remembering the count in seen records each
            // step once, however many frames that state lasts.
            const int count = title->getGuideStepCount();
            if (count != seen && count > 0 && title->getGuidePathPoints()->count() == 1) {
                seen = count;
                // A running action alone is not enough: the hand must also be clearly visible.
                hinted.push_back(title->getGuideHand()->getNumberOfRunningActions() > 0 &&
                                 title->getGuideHand()->getOpacity() > 200);
            }
            return hinted.size() == 10;
        },
        1200);
    // The first four entries are map 1, the other six map 2. If the tutorial stalls, the list
    // comes out shorter and the comparison fails, which is why the result of runUntil is not
    // checked.
    const std::vector<bool> expected = {true, false, true, false, true, false, true, false, false, false};
    EXPECT_EQ(hinted, expected);
}

TEST_F(TitleScreenTest, BandNodeIsHiddenBetweenStepsAndFollowsTheRunner) {
    WelcomScene* title = openTitle();
    TestDriver::runFrames(2);
    EXPECT_FALSE(title->getGuidePathNode()->isVisible()) << "before the first step";
    // Half way through step 1: the runner left (32, 130) going right.
    ASSERT_TRUE(runUntil([&] { return title->getGuideRunner()->getPositionX() > 130; }, 120));
    // Gives the band a frame to be drawn for the runner's new place.
    TestDriver::runFrames(1);
    ASSERT_TRUE(title->getGuidePathNode()->isVisible());
    const float runnerX = title->getGuideRunner()->getPositionX();
    const Box band = drawnBox(title->getGuidePathNode());
    // The band may trail the runner by the one frame it moved since.
    expectBox({band.minX, band.minY, runnerX, band.maxY}, {32, 110, runnerX, 150});
    // The call above puts the runner's own x in for the band's right side, so it checks the other
    // three. The right side is checked here with a wider margin: at 400 units a second, one frame
    // is about 6.67 units.
    EXPECT_NEAR(band.maxX, runnerX, 400.f / 60 + 0.01f);
    ASSERT_TRUE(runPastStep(title, 1));
    TestDriver::runFrames(1);
    EXPECT_FALSE(title->getGuidePathNode()->isVisible()) << "between steps";
}

TEST_F(TitleScreenTest, TutorialCyclesBackToMapOne) {
    WelcomScene* title = openTitle();
    // Opened after the title has loaded its first map, so the first load seen is map 1's
    // successor.
    LogCapture log;
    ASSERT_TRUE(runUntil([&] { return log.contains("load step guide 0"); }, 60 * 25));
    std::vector<std::string> loads;
    // Searching backwards from position 0 can match only at the start of the line, so lines that
    // mention the text further on are left out.
    for (const std::string& line : log.lines())
        if (line.rfind("load step guide", 0) == 0) loads.push_back(line);
    const std::vector<std::string> expected = {"load step guide 1", "load step guide 2", "load step guide 3",
                                               "load step guide 0"};
    EXPECT_EQ(loads, expected);
    // Map 1 again: its field, its one ball, its four moves waiting.
    EXPECT_EQ(title->getGuideMapIndex(), 0);
    EXPECT_EQ(title->getGuideBalls()->count(), 1u);
    EXPECT_EQ(title->getGuideSteps()->count(), 4u);
    expectBox(pieceBox(title->getFieldSet(), 0), {32, 130, 608, 318});
    EXPECT_EQ(title->getGuideRunner()->getPosition(), Vec2(32, 130));
}

TEST_F(TitleScreenTest, NextMapLoadsAtOnceWhileOldPiecesStillFly) {
    WelcomScene* title = openTitle();
    LogCapture log;
    // The condition is tested after every single frame, so the checks below see the state right at
    // the load, before the old piece has had time to fade.
    ASSERT_TRUE(runUntil([&] { return log.contains("load step guide 1"); }, 60 * 5));
    // Map 2's balls and field at once, while the last piece of map 1 is still fading.
    EXPECT_EQ(title->getGuideBalls()->count(), 2u);
    ASSERT_EQ(title->getFieldSet()->count(), 1);
    expectBox(pieceBox(title->getFieldSet(), 0), {32, 130, 608, 318});
    EXPECT_EQ(title->getRemovedSet()->count(), 1);
    EXPECT_GT(title->getRemovalColor().a, 0);
}

TEST_F(TitleScreenTest, StartLeavesTheTutorialRunningButStopsItsBand) {
    WelcomScene* title = openTitle();
    ASSERT_TRUE(runUntil([&] { return title->getGuideRunner()->getPositionX() > 130; }, 120));
    TestDriver::runFrames(1);
    ASSERT_TRUE(title->getGuidePathNode()->isVisible());
    // Pressed and released by hand to keep exactly one frame between the two and to measure the
    // band straight after the release.
    TestDriver::touchBegan(startButton);
    TestDriver::runFrames(1);
    TestDriver::touchEnded(startButton);
    ASSERT_TRUE(title->isStartPressed());
    const Box before = drawnBox(title->getGuidePathNode());
    // Ten frames carry the runner about 67 units. Starting a little past x 130 it stays short of
    // 232, where step 1 ends, so it is still moving right when its x is compared.
    TestDriver::runFrames(10);
    // The runner goes on, the band it had stays as it was.
    EXPECT_GT(title->getGuideRunner()->getPositionX(), before.maxX);
    EXPECT_TRUE(title->getGuidePathNode()->isVisible());
    expectBox(drawnBox(title->getGuidePathNode()), before);
}

TEST_F(TitleScreenTest, WithoutTheRunnerSheetTheScreenStillWorks) {
    // Every asset but the runner's sheet, in a folder of its own.
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("quillane-nosheet-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Links the top-level entries only, so a subfolder comes along whole as one link. A relative
    // target would be looked up from the new folder, so the asset directory has to be an absolute
    // path.
    for (const auto& entry : fs::directory_iterator(QUILLANE_ASSET_DIR))
        if (entry.path().filename() != "my_pointer_frame_sheet.plist")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    FileUtils::getInstance()->setSearchPaths({folder.string()});
    // Frames cached by an earlier test would hide the missing sheet, so the cache has to be
    // emptied before the title is made.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    // Put the real assets back whatever happens below.
    struct Restore {
        fs::path folder;
        // Runs on every way out, a failed ASSERT included, since that simply returns from the
        // test. The scenes go first, then the paths are put back, and the cache is emptied so that
        // later tests load the full set of frames.
        ~Restore() {
            TestDriver::reset();
            FileUtils::getInstance()->setSearchPaths({QUILLANE_ASSET_DIR});
            SpriteFrameCache::getInstance()->removeSpriteFrames();
            // Deletes the links themselves and does not follow them, so the real assets stay.
            fs::remove_all(folder);
        }
    } restore{folder};

    // Opened before the title is made, because the message is logged while it is being set up.
    LogCapture log;
    WelcomScene* title = openTitle();
    EXPECT_EQ(log.countOf("Your device memory can not render animation graphic."), 1u);
    EXPECT_EQ(title->getChildByTag(TitleTag::RunnerBatch), nullptr);
    // The sprites still exist without their frames and are merely hidden, so code that moves them
    // needs no null checks.
    EXPECT_FALSE(title->getIndicatorSprite()->isVisible());
    EXPECT_FALSE(title->getGuideRunner()->isVisible());

    // The tutorial still cuts, and start still leads on to level selection.
    EXPECT_TRUE(runPastStep(title, 2));
    EXPECT_EQ(title->getRemovedSet()->count(), 1);
    TestDriver::tap(startButton);
    // The page closes by 0.95 s and the fade takes another 0.5 s, so 1.6 s covers both.
    TestDriver::runSeconds(1.6f);
    EXPECT_NE(dynamic_cast<LevelScene*>(Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(TitleScreenTest, BandRectangle) {
    struct Case {
        Vec2 a, b;
        std::vector<Vec2> corners;
    };
    // Corners go round the band: the start's right side seen in the direction of travel, its left
    // side, then the end's left and right. Going left from (232, 130), right is up, so the first
    // corner is (232, 150). Going down from (232, 318), right is towards smaller x, so it is (212,
    // 318).
    const std::vector<Case> cases = {
        {{232, 130}, {32, 130}, {{232, 150}, {232, 110}, {32, 110}, {32, 150}}},
        {{232, 318}, {232, 130}, {{212, 318}, {252, 318}, {252, 130}, {212, 130}}},
        // A step that has not moved yet draws nothing rather than a band of NaNs.
        {{40, 40}, {40, 40}, {{40, 40}, {40, 40}, {40, 40}, {40, 40}}},
    };
    for (const Case& c : cases) {
        PointArray* corners = WelcomScene::makeRectFromStartPoint(c.a, c.b);
        ASSERT_EQ(corners->count(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners->getControlPointAtIndex(i).x, c.corners[i].x, 1e-4) << i;
            EXPECT_NEAR(corners->getControlPointAtIndex(i).y, c.corners[i].y, 1e-4) << i;
        }
    }
}

}  // namespace

// Saved progress that cannot be read: the title says so once, in a strip that goes away by
// itself, and the next title (back from level selection) stays quiet.
TEST_F(TitleScreenTest, AnUnreadableSettingsFileIsToldOnceOnTheTitle) {
    namespace fs = std::filesystem;
    const std::string file = UserDefault::getInstance()->getFilePath();
    fs::rename(file, file + ".real");
    // The link's target is its own name, so opening it goes round in circles until the system
    // gives up with ELOOP. Unlike taking away read permission, this also fails for a privileged
    // user.
    fs::create_symlink(fs::path(file).filename(), file);
    // The settings were read when the instance was made, so it has to go before the manager
    // reloads. Otherwise the broken file would not be noticed.
    UserDefault::destroyInstance();
    GameManager::getInstance()->reloadForTesting();

    WelcomScene* title = openTitle();
    auto* notice = dynamic_cast<SaveNotice*>(title->getChildByTag(SaveNotice::kTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText(),
              "Progress cannot be saved: the settings file cannot be read (Too many levels of symbolic links)");
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 at = notice->getPosition();
    // Only a rough place is asked for: on the screen and in its upper half.
    EXPECT_TRUE(at.x > 0 && at.x < visible.width && at.y > visible.height / 2 && at.y < visible.height)
        << at.x << ", " << at.y;
    TestDriver::runSeconds(SaveNotice::kShownSeconds + 1.f);
    EXPECT_EQ(title->getChildByTag(SaveNotice::kTag), nullptr) << "the notice removes itself";

    // The manager is not reloaded in between, so this second title meets the same failure, which
    // has already been told.
    WelcomScene* again = openTitle();
    EXPECT_EQ(again->getChildByTag(SaveNotice::kTag), nullptr);

    fs::remove(file);
    fs::rename(file + ".real", file);
    // The real file is back, but both singletons still hold what came of the unreadable one. They
    // are renewed in the same order as above, for the tests that follow.
    UserDefault::destroyInstance();
    GameManager::getInstance()->reloadForTesting();
}

// A save that fails during play is told on the screen the player is looking at.
TEST_F(TitleScreenTest, ASaveThatFailsInPlayIsToldOnTheRunningScreen) {
    LevelScene* selection = LevelScene::create();
    runScene(selection);
    UserDefault::failWritesForTesting(ENOSPC);
    // SetUp left the progress at level 1, so going up from there is a new best that has to be
    // saved, and that save meets the full disk.
    GameManager::getInstance()->selectCurrentLevel(1);
    GameManager::getInstance()->levelUpAuto();
    UserDefault::failWritesForTesting(0);
    // The save has to be settled before the frames run, so that its outcome is known by the time
    // the notice is looked for.
    UserDefault::getInstance()->finishSaves();
    TestDriver::runFrames(2);
    auto* notice = dynamic_cast<SaveNotice*>(selection->getChildByTag(SaveNotice::kTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText(), "Progress cannot be saved: No space left on device");
    // The manager outlives this test and still holds the level it has just gone up to, so it is
    // loaded anew.
    GameManager::getInstance()->reloadForTesting();
}
