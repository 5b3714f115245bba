// The result overlay: what a win or a loss shows and records, and how it comes in.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/GameOverLayer.h"

using namespace tern;

namespace {

// Shows the overlay on a plain layer with no playfield behind it, so its look, its records and its
// timing are tested alone. No frame runs in showOverlay(), so a test sees the overlay exactly as
// it starts and moves the clock itself with runFrames() or runSeconds().
class ResultOverlayTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        scene = Scene::create();
        holder = Layer::create();
        scene->addChild(holder);
        runScene(scene);
    }

    /// As the playfield does it: tag 1200, z 1003, the appearance started at once.
    GameOverLayer* showOverlay(bool win, float rate) {
        GameOverLayer* overlay = GameOverLayer::init(win, rate);
        holder->addChild(overlay, PlayfieldZ::ResultOverlay, PlayfieldTag::ResultOverlay);
        overlay->startAction();
        return overlay;
    }

    // The index follows the order of the menu's children: 0 high score, 1 replay, 2 next, 3 rate.
    // The result is null if the child is not a menu item.
    static MenuItem* button(GameOverLayer* overlay, int indexInMenu) {
        Node* menu = overlay->getChildByName("menu");
        return dynamic_cast<MenuItem*>(menu->getChildren().at(indexInMenu));
    }
    static MenuItemSprite* nextButton(GameOverLayer* overlay) {
        return dynamic_cast<MenuItemSprite*>(button(overlay, 2));
    }

    Scene* scene = nullptr;
    Layer* holder = nullptr;
};

// One result to show: the progress before it, the pictures expected and the progress after it. A
// lower rate is a better win: in the cases below 18 earns one star, 16 two and 12 three.
struct ResultCase {
    const char* name;
    bool win;
    float rate;
    int level, highestBefore, starsBefore;
    // What the overlay shows.
    std::vector<std::string> starImages;  // left, middle, right; empty on a loss
    const char* nextImage;
    // What is saved and sent to the leaderboard afterwards (0: nothing sent).
    int starsAfter, highestAfter, submitted;
};

TEST_F(ResultOverlayTest, ShowsAndRecordsTheResult) {
    // Winning level 3 when 3 is the highest opens level 4 and submits 4. Winning level 2 when 6 is
    // the highest opens nothing, so nothing is submitted. Saved stars only go up: the win at rate
    // 19 shows one star but keeps the three saved before. After a loss, next is enabled only if a
    // higher level was already open.
    const std::vector<ResultCase> cases = {
        {"loss on a new level", false, 60, 3, 3, 0, {}, "btn_next_disable.png", 0, 3, 0},
        {"loss on an old level", false, 60, 2, 5, 2, {}, "btn_next.png", 2, 5, 0},
        {"one star",
         true,
         18,
         3,
         3,
         0,
         {"start_small.png", "start_dim.png", "start_small_dim.png"},
         "btn_next.png",
         1,
         4,
         4},
        {"two stars",
         true,
         16,
         3,
         3,
         0,
         {"start_small.png", "start.png", "start_small_dim.png"},
         "btn_next.png",
         2,
         4,
         4},
        {"three stars",
         true,
         12,
         3,
         3,
         0,
         {"start_small.png", "start.png", "start_small.png"},
         "btn_next.png",
         3,
         4,
         4},
        {"better stars on an old level",
         true,
         5,
         2,
         6,
         1,
         {"start_small.png", "start.png", "start_small.png"},
         "btn_next.png",
         3,
         6,
         0},
        {"worse stars on an old level",
         true,
         19,
         2,
         6,
         3,
         {"start_small.png", "start_dim.png", "start_small_dim.png"},
         "btn_next.png",
         3,
         6,
         0},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Progress and current level must be set before the overlay is made, because the checks
        // below run without a single frame in between: the result is already recorded when
        // showOverlay() returns.
        setProgress(c.highestBefore, {{c.level, c.starsBefore}});
        GameManager::getInstance()->selectCurrentLevel(c.level);
        LogCapture log;

        GameOverLayer* overlay = showOverlay(c.win, c.rate);

        Array* stars = overlay->getStarList();
        // A loss has no star list at all, null rather than an empty array, so callers must check
        // before they use it.
        if (c.starImages.empty()) {
            EXPECT_EQ(stars, nullptr);
            // Title, plate, menu and the share cleared.
            EXPECT_EQ(overlay->getChildrenCount(), 4u);
        } else {
            ASSERT_NE(stars, nullptr);
            ASSERT_EQ(stars->count(), 3u);
            for (size_t i = 0; i < 3; ++i)
                EXPECT_TRUE(usesTexture(stars->at<Node>(i), c.starImages[i])) << "star " << i;
        }
        EXPECT_TRUE(usesTexture(nextButton(overlay)->getNormalImage(), c.nextImage));
        EXPECT_TRUE(
            usesTexture(overlay->getChildByName("text_gameover"), c.win ? "text_you_win.png" : "text_game_over.png"));

        EXPECT_EQ(GameManager::getInstance()->starScoreFromLevel(c.level), c.starsAfter);
        EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), c.highestAfter);
        // Saved, not only held in memory.
        UserDefault::destroyInstance();
        // With the old instance destroyed, these values come from storage. The default of -1 is no
        // valid level or star count, so a missing key fails even where 0 is expected.
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("bestlevel", -1), c.highestAfter);
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(starKey(c.level), -1), c.starsAfter);

        size_t submissions = 0;
        // rfind with position 0 matches only at the start of the line. Every submission is
        // counted, whatever its level, so a second one with a wrong number would show up as well.
        for (const std::string& line : log.lines())
            if (line.rfind("Host request: submitScore", 0) == 0) ++submissions;
        if (c.submitted > 0) {
            EXPECT_EQ(submissions, 1u);
            EXPECT_TRUE(log.contains("Host request: submitScore " + std::to_string(c.submitted)));
        } else {
            EXPECT_EQ(submissions, 0u);
        }

        // The next case adds its overlay to the same holder under the same tag, so this one has to
        // go first.
        overlay->removeFromParent();
    }
}

TEST_F(ResultOverlayTest, ButtonsSitOnTheirRowFromTheStart) {
    GameOverLayer* overlay = showOverlay(true, 10);
    const float H = Director::getInstance()->getVisibleSize().height;
    const std::vector<Vec2> expected = {{320, H - 550}, {180, H - 600}, {460, H - 600}, {320, H - 660}};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(button(overlay, i)->getPosition(), expected[i]) << i;
    // The plate starts 40 to the left of its final x of 320 and slides in, while the buttons stand
    // in their final places from the first frame, merely transparent.
    EXPECT_EQ(overlay->getChildByName("button_bg")->getPosition(), Vec2(280, H - 600));
    EXPECT_EQ(overlay->getChildByName("menu")->getOpacity(), 0);
}

TEST_F(ResultOverlayTest, AppearanceTimings) {
    GameOverLayer* overlay = showOverlay(true, 10);
    const float H = Director::getInstance()->getVisibleSize().height;
    Node* title = overlay->getChildByName("text_gameover");
    Node* background = overlay->getChildByName("button_bg");
    Node* menu = overlay->getChildByName("menu");
    Array* stars = overlay->getStarList();

    // Nothing moves for the first half second.
    TestDriver::runSeconds(0.45f);
    EXPECT_EQ(title->getPosition(), Vec2(320, H));
    EXPECT_EQ(title->getOpacity(), 0);
    // Left of the screen and above it, so the star is out of sight until its flight begins.
    EXPECT_EQ(stars->at<Node>(0)->getPosition(), Vec2(-80, H + 200));
    EXPECT_EQ(background->getOpacity(), 0);

    // 0.8 s: the title is under way, the background has not started.
    TestDriver::runSeconds(0.35f);
    EXPECT_GT(title->getOpacity(), 0);
    EXPECT_LT(title->getOpacity(), 255);
    EXPECT_GT(background->getOpacity(), 0);  // started at 0.7 s
    EXPECT_EQ(menu->getOpacity(), 0);        // starts at 0.9 s

    // 1.05 s: the menu is half way in.
    TestDriver::runSeconds(0.25f);
    EXPECT_GT(menu->getOpacity(), 0);
    EXPECT_LT(menu->getOpacity(), 255);

    // 1.25 s: the menu is in and the background has reached its place.
    TestDriver::runSeconds(0.2f);
    EXPECT_EQ(menu->getOpacity(), 255);
    EXPECT_NEAR(background->getPositionX(), 320, 0.01);

    // 1.55 s: everything has landed.
    TestDriver::runSeconds(0.3f);
    EXPECT_NEAR(title->getPositionY(), H - 340, 0.01);
    EXPECT_EQ(title->getOpacity(), 255);
    EXPECT_EQ(background->getOpacity(), 255);
    const std::vector<Vec2> places = {{230, H - 460}, {320, H - 440}, {410, H - 460}};
    for (size_t i = 0; i < 3; ++i) {
        // Positions get a small tolerance because they are computed in floating point; opacity is
        // a whole number and must be exactly 255.
        EXPECT_NEAR(stars->at<Node>(i)->getPositionX(), places[i].x, 0.01) << i;
        EXPECT_NEAR(stars->at<Node>(i)->getPositionY(), places[i].y, 0.01) << i;
        EXPECT_EQ(stars->at<Node>(i)->getOpacity(), 255);
    }
}

// The part of a node's picture that shows (alpha above 0), in its parent's coordinates.
Rect visibleRect(const Node* node, const std::string& image) {
    // Reads the picture file again, since a node's own box includes transparent borders that would
    // count as overlap. The file named must be the one the node shows, at one unit per pixel
    // before scaling, and the node must not be rotated. An empty rectangle means that the file
    // could not be loaded or that nothing in it is visible; callers check the width for that.
    Image* pixels = Image::create();
    if (!pixels || !pixels->initWithImageFile(FileUtils::getInstance()->fullPathForFilename(image))) return Rect();
    const int w = pixels->getWidth(), h = pixels->getHeight();
    const std::vector<unsigned char>& rgba = pixels->getData();
    // The limits start inside out, so the first visible pixel sets all four. If there is none,
    // maxX stays at -1.
    int minX = w, maxX = -1, minY = h, maxY = -1;  // rows from the top
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] > 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return Rect();
    const float sx = node->getScaleX(), sy = node->getScaleY();
    // The lower left corner of the whole picture: the anchor point says what share of the scaled
    // size lies left of and below the position.
    const Vec2 corner(node->getPositionX() - node->getAnchorPoint().x * w * sx,
                      node->getPositionY() - node->getAnchorPoint().y * h * sy);
    // Image rows count down from the top but y grows upwards, so the lowest visible row gives the
    // bottom edge. With a height of 100 and visible rows 10 to 89, the rectangle starts 100 - 1 -
    // 89 = 10 above the corner and is 89 - 10 + 1 = 80 high, both times the scale.
    return Rect(corner.x + minX * sx, corner.y + (h - 1 - maxY) * sy, (maxX - minX + 1) * sx, (maxY - minY + 1) * sy);
}

// Rectangles that only touch do not overlap: with one ending at x 10 and the other starting there,
// 10 < 10 is false.
bool overlap(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

TEST_F(ResultOverlayTest, LandedStarsStayClearOfThePlateAndItsButtons) {
    const struct {
        float rate;
        std::vector<std::string> stars;
    } cases[] = {{18, {"start_small.png", "start_dim.png", "start_small_dim.png"}},
                 {10, {"start_small.png", "start.png", "start_small.png"}}};
    // In the order of the menu's children, because the same index picks the button and its
    // picture.
    const char* const buttons[] = {"btn_hight_score.png", "btn_replay.png", "btn_next.png", "btn_rate.png"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars[1]);
        GameOverLayer* overlay = showOverlay(true, c.rate);
        // Well past the 1.55 s at which everything has landed, so the resting places are measured.
        TestDriver::runSeconds(2.0f);
        const Rect plate = visibleRect(overlay->getChildByName("button_bg"), "gameover_button_bg.png");
        ASSERT_GT(plate.size.width, 0);
        for (size_t i = 0; i < 3; ++i) {
            const Rect star = visibleRect(overlay->getStarList()->at<Node>(i), c.stars[i]);
            ASSERT_GT(star.size.width, 0) << c.stars[i];
            EXPECT_FALSE(overlap(star, plate))
                << "star " << i << " ends at y " << star.getMinY() << ", the plate's top is " << plate.getMaxY();
            // Button positions are relative to the menu and star positions to the overlay.
            // Comparing them directly relies on the menu lying unscaled at the overlay's origin.
            for (size_t b = 0; b < 4; ++b)
                EXPECT_FALSE(overlap(star, visibleRect(button(overlay, b), buttons[b])))
                    << "star " << i << ", " << buttons[b];
        }
        overlay->removeFromParent();
    }
}

TEST_F(ResultOverlayTest, StarsLandLeftFirstWithASettleAndAChimeEach) {
    struct Case {
        float rate;
        std::vector<const char*> chimes;  // of the earned stars, left to right
    };
    // The second case is a win with one star. All three stars still fly in, but the two unearned
    // ones must land without a sound.
    const Case cases[] = {{10, {"star1.wav", "star2.wav", "star3.wav"}}, {45, {"star1.wav"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chimes.size());
        AudioEngine::getInstance()->resetPlayCounts();
        GameOverLayer* overlay = showOverlay(true, c.rate);
        const float H = Director::getInstance()->getVisibleSize().height;
        Array* stars = overlay->getStarList();
        Node* left = stars->at<Node>(0);
        // The left star flies 0.5 to 1.3 s: it runs past its place and settles back on it.
        float lowest = left->getPositionY();
        // 78 frames at 60 a second are 1.3 s, the end of the left star's flight. Only a look at
        // every frame finds the lowest point, because the star is back in place at the end. It has
        // to dip more than 2 below its target.
        for (int frame = 0; frame < 78; ++frame) {
            TestDriver::runFrames(1);
            lowest = std::min(lowest, left->getPositionY());
        }
        EXPECT_LT(lowest, H - 460 - 2) << "no overshoot";
        // 1.35 s: past the left star's flight only.
        TestDriver::runSeconds(0.05f);
        EXPECT_NEAR(left->getPositionY(), H - 460, 0.01);
        EXPECT_FLOAT_EQ(left->getScale(), 1.f);
        for (size_t i = 1; i < 3; ++i) {
            Node* star = stars->at<Node>(i);
            const float target = i == 1 ? H - 440 : H - 460;
            // Either sign is enough, because a star that overshoots can cross its target height
            // while its scale is still changing.
            EXPECT_TRUE(std::abs(star->getPositionY() - target) > 0.5f || star->getScale() != 1.f)
                << "star " << i << " has landed already";
        }
        TestDriver::runSeconds(0.5f);
        for (const char* file : {"star1.wav", "star2.wav", "star3.wav"}) {
            // The std::string makes this compare the text; two char pointers would be compared by
            // address.
            const bool earned = std::find(c.chimes.begin(), c.chimes.end(), std::string(file)) != c.chimes.end();
            EXPECT_EQ(AudioEngine::getInstance()->getPlayCount(file), earned ? 1u : 0u) << file;
        }
        EXPECT_NEAR(stars->at<Node>(2)->getPositionY(), H - 460, 0.01);
        overlay->removeFromParent();
    }
}

TEST_F(ResultOverlayTest, ButtonsActBeforeTheyHaveFadedIn) {
    GameOverLayer* overlay = showOverlay(false, 50);
    const float H = Director::getInstance()->getVisibleSize().height;
    TestDriver::runFrames(2);
    // Without this the taps would prove nothing: the menu must still be fully transparent when
    // they arrive.
    ASSERT_EQ(overlay->getChildByName("menu")->getOpacity(), 0);
    const std::vector<std::pair<Vec2, std::string>> taps = {
        {{180, H - 600}, "onReplayMenu"}, {{460, H - 600}, "onNextMenu"}, {{320, H - 550}, "onHighScoreMenu"}};
    for (const auto& [where, line] : taps) {
        // A new capture for each tap, so the count of 1 belongs to that tap alone. All three taps
        // go to the same overlay, which therefore has to survive the replay tap; over a real
        // playfield that tap removes it.
        LogCapture log;
        TestDriver::tap(where);
        EXPECT_EQ(log.countOf(line), 1u) << line;
    }
}

}  // namespace

namespace {

// Over a real playfield: replay and next are handed to the layer that holds the overlay.
class ResultOverPlayfieldTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Level 3 is both the highest open level and the one played, so whether next leads on
        // depends on the result alone.
        setProgress(3, {});
        GameManager::getInstance()->selectCurrentLevel(3);
        game = MainScene::create();
        runScene(game);
        for (Node* child : game->getChildren())
            if (auto* layer = dynamic_cast<MainGameLayer*>(child)) playfield = layer;
        ASSERT_NE(playfield, nullptr);
    }

    // Goes through the playfield's own method, so the overlay is attached the way the game does it
    // and its buttons reach a real MainGameLayer.
    GameOverLayer* showOverlay(bool win, float rate) { return playfield->addResultOverlay(win, rate); }

    float H() const { return Director::getInstance()->getVisibleSize().height; }

    MainScene* game = nullptr;
    MainGameLayer* playfield = nullptr;
};

TEST_F(ResultOverPlayfieldTest, ReplayTakesTheOverlayAwayAtOnce) {
    showOverlay(false, 70);
    TestDriver::runFrames(3);
    LogCapture log;
    TestDriver::tap(Vec2(180, H() - 600));
    EXPECT_EQ(log.countOf("onReplayMenu"), 1u);
    EXPECT_EQ(playfield->getChildByTag(PlayfieldTag::ResultOverlay), nullptr);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), game);
    // Long enough to pass the starts of the title, the plate and the menu at 0.5, 0.7 and 0.9 s,
    // any of which could still fire if the removal had left it scheduled.
    TestDriver::runSeconds(1.0f);  // nothing of the removed overlay may still run
    EXPECT_EQ(playfield->getChildByTag(PlayfieldTag::ResultOverlay), nullptr);
}

TEST_F(ResultOverPlayfieldTest, NextAfterAWinPlaysTheNextLevel) {
    showOverlay(true, 15);
    LogCapture log;
    TestDriver::tap(Vec2(460, H() - 600));
    EXPECT_EQ(log.countOf("onNextMenu"), 1u);
    // The level number changes with the tap itself, while the new scene gets 0.6 s to take over.
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 4);
    TestDriver::runSeconds(0.6f);
    Scene* running = Director::getInstance()->getRunningScene();
    EXPECT_NE(dynamic_cast<MainScene*>(running), nullptr);
    // The old scene is a MainScene too, so the type check alone would pass if nothing had
    // happened. The old pointer is only compared here, never followed.
    EXPECT_NE(running, game);
}

TEST_F(ResultOverPlayfieldTest, NextAfterALossOnANewLevelDoesNothing) {
    showOverlay(false, 70);
    LogCapture log;
    TestDriver::tap(Vec2(460, H() - 600));
    // The log line shows that the tap reached the button, so the unchanged level, scene and
    // overlay below are a refusal and not a missed tap.
    EXPECT_EQ(log.countOf("onNextMenu"), 1u);
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 3);
    TestDriver::runSeconds(0.6f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), game);
    EXPECT_NE(playfield->getChildByTag(PlayfieldTag::ResultOverlay), nullptr);
}

}  // namespace
