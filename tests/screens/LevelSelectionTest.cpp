// Level selection: the list built from the saved progress, taps against drags, leaving.
#include <map>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

// Drives the level selection screen in a running engine and compares what it shows with the
// progress saved beforehand. The fixture saves a highest level and stars, then creates and runs
// the scene, so the list is built from that state; small helpers read the round labels, items,
// numbers and frames back out of the node tree. Touch tests send finger events through TestDriver
// and look for effects in the captured log, in GameManager and on the director's scene stack.
// Tests that open the list more than once reset the driver before each round, since the engine
// singletons are shared.
struct Label {
    std::string text;
    Vec2 position;
};

// Looks at direct children only and keeps their order, which the layout test relies on: entry 0
// has to be the first round. The numbers on the items stay out because they hang deeper, under
// each item's picture.
std::vector<Label> roundLabels(LevelScene* scene) {
    std::vector<Label> out;
    for (Node* child : scene->getListContainer()->getChildren())
        if (auto* label = dynamic_cast<LabelBMFont*>(child)) out.push_back({label->getString(), label->getPosition()});
    return out;
}

// An item's tag is its level number. The result is null when no child has that tag or the child is
// of another type, so the layout test asserts on it before reading a position.
MenuItemSprite* item(LevelScene* scene, int level) {
    return dynamic_cast<MenuItemSprite*>(scene->getLevelMenu()->getChildByTag(level));
}

/// The number drawn on an item, or "" when it shows none.
std::string numberOn(MenuItemSprite* levelItem) {
    for (Node* child : levelItem->getNormalImage()->getChildren())
        if (auto* label = dynamic_cast<LabelBMFont*>(child)) return label->getString();
    return "";
}

// Compares frame pointers, so it holds only if the sprite uses the very frame the cache hands out.
// A frame name unknown to the cache gives false instead of matching a sprite without a frame.
bool showsFrame(MenuItemSprite* levelItem, const std::string& frameName) {
    auto* sprite = dynamic_cast<Sprite*>(levelItem->getNormalImage());
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return sprite && frame && sprite->getSpriteFrame() == frame;
}

class LevelSelectionTest : public ScreensTest {
protected:
    // The progress has to be saved before the scene is created, or the list would show the state
    // left by an earlier step.
    LevelScene* openList(int highest, const std::map<int, int>& stars = {}) {
        setProgress(highest, stars);
        LevelScene* scene = LevelScene::create();
        runScene(scene);
        return scene;
    }

    float visibleHeight() const { return Director::getInstance()->getVisibleSize().height; }

    /// Where an item's centre is on the screen, with the list's current scroll.
    static Vec2 onScreen(LevelScene* scene, int level) {
        // The item's position is in its parent's coordinates; converting through the parent brings
        // in the scroll. A point taken here is out of date once the list moves.
        return item(scene, level)->getParent()->convertToWorldSpace(item(scene, level)->getPosition());
    }
};

// One row of the layout table. Where labels is left empty, as for level 61, only the number of
// labels is checked.
struct ListCase {
    int highest;
    float contentHeight;
    std::vector<Label> labels;          // every round label, top to bottom
    std::map<int, Vec2> itemPositions;  // a few telling items
};

TEST_F(LevelSelectionTest, ListLayoutFollowsTheHighestLevel) {
    // The coordinates in the table hold for this screen height only, so another height stops the
    // test here instead of failing on every row.
    ASSERT_FLOAT_EQ(visibleHeight(), 1136);
    // The first label lies 140 below the top of the content, a round's first row 80 below its
    // label, rows are 140 apart and full rounds 360. For highest level 7: 1276 - 140 = 1136 for
    // "Start", 1136 - 360 = 776 for "Move", and 776 - 80 = 696 for level 7.
    const std::vector<ListCase> cases = {
        {1, 1276, {{"Start", {10, 1136}}}, {{1, {120, 1056}}}},
        {4, 1276, {{"Start", {10, 1136}}}, {{1, {120, 1056}}, {2, {320, 1056}}, {3, {520, 1056}}, {4, {120, 916}}}},
        {7,
         1276,
         {{"Start", {10, 1136}}, {"Move", {10, 776}}},
         {{3, {520, 1056}}, {4, {120, 916}}, {6, {520, 916}}, {7, {120, 696}}}},
        // The extra 80 comes only from level 12 on.
        {11, 1276, {{"Start", {10, 1136}}, {"Move", {10, 776}}}, {{10, {120, 556}}, {11, {320, 556}}}},
        {12,
         1356,
         {{"Start", {10, 1216}}, {"Move", {10, 856}}},
         {{1, {120, 1136}}, {6, {520, 996}}, {7, {120, 776}}, {10, {120, 636}}, {12, {520, 636}}}},
        {55,
         4580,
         {{"Start", {10, 4440}},
          {"Move", {10, 4080}},
          {"Run", {10, 3720}},
          {"Challenge", {10, 3360}},
          {"Enhanced", {10, 3000}},
          {"Extention", {10, 2640}},
          {"Keep going", {10, 2280}},
          {"Speed Up", {10, 1920}},
          {"Enhanced Speed", {10, 1560}},
          {"Most of there", {10, 1200}}},
         {{49, {120, 1480}}, {54, {520, 1340}}, {55, {120, 1120}}}},
        // Round 10 never ends: it keeps growing in rows of three.
        {61, 4860, {}, {{55, {120, 1400}}, {60, {520, 1260}}, {61, {120, 1120}}}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE("highest level " + std::to_string(c.highest));
        TestDriver::reset();
        LevelScene* scene = openList(c.highest);

        EXPECT_FLOAT_EQ(scene->getListContainer()->getContentSize().height, c.contentHeight);
        EXPECT_FLOAT_EQ(scene->calculateMenuContentHieghtForLevel(c.highest), c.contentHeight);
        // A new list shows its top.
        EXPECT_FLOAT_EQ(scene->getListScroller()->getContentOffset().y, visibleHeight() - c.contentHeight);

        std::vector<Label> labels = roundLabels(scene);
        // Six levels make a round up to level 54: level 7 gives 6 / 6 + 1 = 2 and level 54 gives
        // 53 / 6 + 1 = 9. From 55 on the count stays at 10, where the division would give 11 for
        // level 61.
        const int rounds = c.highest >= 55 ? 10 : (c.highest - 1) / 6 + 1;
        // Has to be fatal: the loop below indexes labels by the expected rows and would run past
        // the end of a shorter list.
        ASSERT_EQ(labels.size(), static_cast<size_t>(rounds));
        for (size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, c.labels[i].text);
            EXPECT_EQ(labels[i].position, c.labels[i].position) << c.labels[i].text;
        }

        // Levels beyond the highest one get no item at all, not a locked one.
        ASSERT_EQ(scene->getLevelMenu()->getChildrenCount(), static_cast<size_t>(c.highest));
        for (const auto& [level, position] : c.itemPositions) {
            ASSERT_NE(item(scene, level), nullptr) << "level " << level;
            EXPECT_EQ(item(scene, level)->getPosition(), position) << "level " << level;
        }
        // No stars were saved here, yet the numbers are expected: a level counts as passed because
        // it lies below the highest, whatever its stars.
        for (int level = 1; level < c.highest; ++level) EXPECT_EQ(numberOn(item(scene, level)), std::to_string(level));
        // The level reached last is open but not passed: an empty frame, no number.
        EXPECT_EQ(numberOn(item(scene, c.highest)), "");
        EXPECT_TRUE(showsFrame(item(scene, c.highest), "frame_level_0"));
    }
}

// Level 7 opens the second round, so more than one label is looked at. With the anchor at the left
// middle, the x of 10 in the layout table is where the text begins, however long the name is.
TEST_F(LevelSelectionTest, RoundLabelsAreLeftAnchoredInTheRoundColour) {
    LevelScene* scene = openList(7);
    for (Node* child : scene->getListContainer()->getChildren()) {
        auto* label = dynamic_cast<LabelBMFont*>(child);
        if (!label) continue;
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(label->getColor(), Color3B(69, 20, 69));
    }
}

TEST_F(LevelSelectionTest, PassedLevelsShowTheirStars) {
    // Level 1 was passed before stars were saved for it: it still shows one.
    LevelScene* scene = openList(5, {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    const std::map<int, std::string> expected = {
        {1, "frame_level_1"}, {2, "frame_level_1"}, {3, "frame_level_2"}, {4, "frame_level_3"}, {5, "frame_level_0"}};
    for (const auto& [level, frame] : expected) EXPECT_TRUE(showsFrame(item(scene, level), frame)) << level;
}

TEST_F(LevelSelectionTest, EachPictureIsDrawnWhereItsLevelIsTapped) {
    LevelScene* scene = openList(12);
    EXPECT_TRUE(scene->getLevelMenu()->isFlexibleMode());
    const float width = Director::getInstance()->getVisibleSize().width;
    for (int level = 1; level <= 12; ++level) {
        MenuItemSprite* levelItem = item(scene, level);
        EXPECT_EQ(levelItem->getContentSize(), Size(140, 128));
        // This box is in the menu's coordinates, while the picture's box below is in the item's.
        // The picture filling the item exactly is what ties the two together.
        const Rect tapArea = levelItem->getBoundingBox();
        const Rect picture = levelItem->getNormalImage()->getBoundingBox();
        // The picture in the item's own frame: the item's box is (0, 0) to its content size.
        EXPECT_EQ(picture, Rect(0, 0, 140, 128)) << "level " << level;
        EXPECT_GE(tapArea.getMinX(), 0) << "level " << level;
        EXPECT_LE(tapArea.getMaxX(), width) << "level " << level;
        // The number sits on the picture's face, 20 above its centre, not on its edge.
        for (Node* child : levelItem->getNormalImage()->getChildren())
            if (dynamic_cast<LabelBMFont*>(child)) {
                // Half the width of 140 is 70; half the height of 128 is 64, and 20 more makes 84.
                EXPECT_EQ(child->getPosition(), Vec2(70, 84)) << "level " << level;
            }
    }
    // A finger anywhere on a drawn picture picks that picture's level, not a neighbour's.
    for (int level : {1, 2, 4, 5, 9}) {
        Node* picture = item(scene, level)->getNormalImage();
        // Three points inside each edge, since 140 - 3 = 137 and 128 - 3 = 125. Rows are 140 apart
        // and pictures 128 high, which leaves 12 points between them, so a tap area shifted by
        // more than three points misses a corner.
        const Vec2 lo = picture->convertToWorldSpace(Vec2(3, 3));
        const Vec2 hi = picture->convertToWorldSpace(Vec2(137, 125));
        for (const Vec2& corner : {lo, hi, Vec2(lo.x, hi.y), Vec2(hi.x, lo.y)}) {
            TestDriver::touchBegan(corner);
            MenuItem* picked = scene->getLevelMenu()->getSelectedItem();
            // A touch that picks nothing counts as 0, which is no level's tag, so it fails the
            // comparison too.
            EXPECT_EQ(picked ? picked->getTag() : 0, level) << "at " << corner.x << ", " << corner.y;
            // Cancelled, not ended, so that no level starts and the next corner meets the same
            // list.
            TestDriver::touchCancelled(corner);
        }
    }
}

// Rounds count from 1. An index outside the named range, 11 as well as 0, falls back to the last
// name.
TEST_F(LevelSelectionTest, RoundNames) {
    const std::vector<std::pair<int, std::string>> names = {
        {1, "Start"},          {2, "Move"},         {3, "Run"},      {4, "Challenge"},      {5, "Enhanced"},
        {6, "Extention"},      {7, "Keep going"},   {8, "Speed Up"}, {9, "Enhanced Speed"}, {10, "Most of there"},
        {11, "Most of there"}, {0, "Most of there"}};
    for (const auto& [round, name] : names) EXPECT_EQ(LevelScene::roundNameForIndex(round), name) << round;
}

TEST_F(LevelSelectionTest, ATapOfTenPointsOrLessStartsTheLevelUnderTheFinger) {
    LevelScene* scene = openList(4);
    const Vec2 level2 = onScreen(scene, 2);
    LogCapture log;
    TestDriver::touchBegan(level2);
    TestDriver::runFrames(1);
    // Exactly ten points away is still a tap.
    TestDriver::touchMoved(level2 + Vec2(6, 8));
    TestDriver::runFrames(1);
    // The offset (6, 8) is 10 long, as 36 + 64 = 100, so the limit itself still belongs to the
    // tap.
    TestDriver::touchEnded(level2 + Vec2(6, 8));
    TestDriver::runFrames(1);

    EXPECT_EQ(log.countOf("On menu button 2"), 1u);
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 2);
    EXPECT_EQ(GameManager::getInstance()->getLevelScene(), scene);
    EXPECT_EQ(AudioEngine::getInstance()->getPlayCount("tap.wav"), 1u);
    TestDriver::runSeconds(0.6f);
    // The level is pushed on top of the list, which stays alive at the bottom of the stack.
    EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 2u);
    EXPECT_EQ(Director::getInstance()->getSceneAt(0), scene);
}

// The farthest point of the touch decides, not where it ends: one move of 11 points makes it a
// drag for good.
TEST_F(LevelSelectionTest, ADragStartsNothingEvenWhenItComesBack) {
    LevelScene* scene = openList(4);
    const Vec2 level2 = onScreen(scene, 2);
    LogCapture log;
    TestDriver::touchBegan(level2);
    TestDriver::runFrames(1);
    TestDriver::touchMoved(level2 + Vec2(0, 11));
    TestDriver::runFrames(1);
    TestDriver::touchMoved(level2);
    TestDriver::runFrames(1);
    TestDriver::touchEnded(level2);
    TestDriver::runFrames(1);

    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("On menu button", 0), std::string::npos) << line;
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 1);
    EXPECT_EQ(GameManager::getInstance()->getLevelScene(), nullptr);
    TestDriver::runSeconds(0.6f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
    // The item is ready for the next tap.
    EXPECT_EQ(scene->getLevelMenu()->getState(), Menu::State::WAITING);
}

// The content follows the finger: 300 up on the screen adds 300 to the offset. Twelve levels would
// be too few, as their list of 1356 is only 220 higher than the screen.
TEST_F(LevelSelectionTest, DraggingScrollsTheList) {
    LevelScene* scene = openList(30);
    const float top = scene->getListScroller()->getContentOffset().y;
    TestDriver::drag(Vec2(320, 500), Vec2(320, 800), 6);
    EXPECT_FLOAT_EQ(scene->getListScroller()->getContentOffset().y, top + 300);
}

TEST_F(LevelSelectionTest, ReloadKeepsTheScrollOffsetAndShowsNewProgress) {
    LevelScene* scene = openList(30);
    scene->getListScroller()->setContentOffset(Vec2(0, -900), false);
    // Level 31 is the first of round 6, as 30 / 6 + 1 = 6, so the reload has to add a label as
    // well as an item and give level 30 its number.
    setProgress(31, {});
    scene->reloadLevelList();
    EXPECT_FLOAT_EQ(scene->getListScroller()->getContentOffset().y, -900);
    EXPECT_EQ(scene->getLevelMenu()->getChildrenCount(), 31u);
    EXPECT_EQ(numberOn(item(scene, 30)), "30");
    EXPECT_EQ(numberOn(item(scene, 31)), "");
    // The old container went with its labels: one label per round, not two.
    EXPECT_EQ(roundLabels(scene).size(), 6u);
    EXPECT_EQ(scene->getListScroller()->getContainer(), scene->getListContainer());
}

TEST_F(LevelSelectionTest, QuitButtonAndBackKeyReturnToANewTitle) {
    for (bool useKey : {false, true}) {
        SCOPED_TRACE(useKey ? "back key" : "quit button");
        TestDriver::reset();
        // Play counts start again for each way of leaving, so that each has to play the sound once
        // itself.
        AudioEngine::getInstance()->resetPlayCounts();
        LevelScene* scene = openList(1);
        LogCapture log;
        if (useKey)
            TestDriver::keyReleased(KeyCode::KEY_BACK);
        else
            TestDriver::tap(Vec2(60, visibleHeight() - 50));
        EXPECT_EQ(log.countOf("on quit button"), useKey ? 0u : 1u);
        EXPECT_EQ(AudioEngine::getInstance()->getPlayCount("tap.wav"), 1u);
        EXPECT_EQ(log.countOf("On menu button 1"), 0u);
        TestDriver::runSeconds(0.6f);
        Scene* running = Director::getInstance()->getRunningScene();
        EXPECT_NE(running, scene);
        EXPECT_NE(dynamic_cast<WelcomScene*>(running), nullptr);
        // The title takes the list's place; pushing it would leave two scenes on the stack.
        EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 1u);
    }
}

TEST_F(LevelSelectionTest, DestroyedSceneLeavesNoRecordBehind) {
    GameManager* manager = GameManager::getInstance();
    LevelScene* kept = LevelScene::create();
    // Without this reference, clearing the pool below would destroy both scenes.
    kept->retain();
    LevelScene* doomed = LevelScene::create();
    manager->setLevelScene(kept);
    AutoreleasePool::getInstance()->clear();  // doomed goes; it was not the one recorded
    EXPECT_EQ(manager->getLevelScene(), kept);

    manager->setLevelScene(kept);
    // The last reference goes here although the manager still records the scene, so the record
    // must not keep it alive and has to be emptied when the scene dies.
    kept->release();
    EXPECT_EQ(manager->getLevelScene(), nullptr);
    (void)doomed;
}

}  // namespace
