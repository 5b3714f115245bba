// The vertical scroll view: touches reach the handlers below it, drags move the content within
// its extent, offsets set directly, drawing clipped to the view, and a flexible menu inside it.
#include <string>
#include <vector>

#include "WidgetFixture.h"

namespace {

using tern::Layer;
using tern::Menu;
using tern::MenuItemSprite;
using tern::Node;
using tern::Rect;
using tern::Ref;
using tern::ScrollView;
using tern::Size;
using tern::TestDriver;
using tern::Vec2;
using widgets_test::RecordingLayer;

// Simulated touches drive a scroll view, and the tests compare its content offset, what a
// recording layer beneath it hears and the pixels drawn. ScrollViewTest puts the recording layer
// at the bottom of the scene and the view above it. ScrollingListTest adds a menu to the content
// and feeds it through the recording layer's hooks. An offset is the content's position inside the
// view, so drags keep it between 600 - 1500 = -900 and 0.
constexpr float kViewBottom = 200, kViewHeight = 600, kContentHeight = 1500;
constexpr float kTopOffset = kViewHeight - kContentHeight;  // shows the content's top

class ScrollViewTest : public widgets_test::WidgetFixture {
protected:
    // The base set-up runs first because it provides the scene. The offset is set last, once the
    // view has its sized container: at -900 the content's top edge is at 200 - 900 + 1500 = 800,
    // the view's own top.
    void SetUp() override {
        WidgetFixture::SetUp();
        below = RecordingLayer::create();
        scene->addChild(below, 0);
        view = ScrollView::create(Size(640, kViewHeight));
        ASSERT_NE(view, nullptr);
        view->setPosition(0, kViewBottom);
        content = Layer::create();
        content->setContentSize(Size(640, kContentHeight));
        view->setContainer(content);
        view->setDirection(ScrollView::Direction::VERTICAL);
        view->setContentOffset(Vec2(0, kTopOffset), false);
        scene->addChild(view, 1);
        TestDriver::runFrames(1);
    }

    RecordingLayer* below = nullptr;
    ScrollView* view = nullptr;
    Layer* content = nullptr;
};

TEST_F(ScrollViewTest, LetsEveryTouchThroughAndScrollsOnADrag) {
    TestDriver::drag(Vec2(300, 400), Vec2(350, 500), 5);
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(below->moved, 5);
    EXPECT_EQ(below->ended, 1);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, kTopOffset + 100)) << "vertical only";
    EXPECT_FALSE(view->isDragging());

    // Where the touch begins decides: y 100 is under the view's bottom at 200, so ending inside at
    // 300 changes nothing. The counters run on from the first drag.
    TestDriver::drag(Vec2(300, 100), Vec2(300, 300), 5);  // begins below the view
    EXPECT_EQ(below->began, 2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, kTopOffset + 100)) << "a touch from outside does not scroll";
}

TEST_F(ScrollViewTest, DraggingStopsAtTheContentsEnds) {
    struct Case {
        const char* what;
        float start, dragBy, expected;
    };
    // Each expected value is start plus drag, held to -900..0: -900 - 300 stops at -900, and -900
    // + 2000 stops at 0.
    const Case cases[] = {
        {"past the top", kTopOffset, -300, kTopOffset},
        {"within", kTopOffset, 250, kTopOffset + 250},
        {"past the bottom", kTopOffset, 2000, 0},
        {"back from the bottom", 0, -50, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one view, so each sets its own start.
        view->setContentOffset(Vec2(0, c.start), false);
        TestDriver::drag(Vec2(300, 300), Vec2(300, 300 + c.dragBy), 4);
        EXPECT_EQ(view->getContentOffset(), Vec2(0, c.expected));
    }
}

TEST_F(ScrollViewTest, SetContentOffsetMovesTheContentAtOnceAndUnclamped) {
    view->setContentOffset(Vec2(0, -123), false);
    EXPECT_EQ(content->getPosition(), Vec2(0, -123));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -123));
    // 400 is beyond the 0 where a drag would stop, yet it is kept: only dragging clamps. The
    // minimum offset stays -900 whatever the current one is.
    view->setContentOffset(Vec2(0, 400), false);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 400));
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, kTopOffset));

    view->setContentOffset(Vec2(0, -300), true);
    TestDriver::runSeconds(1);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -300)) << "animated, it gets there too";
}

TEST_F(ScrollViewTest, DrawsItsContentOnlyInsideTheView) {
    tern::Sprite* tall =
        tern::Sprite::create(widgets_test::writeSolidPng("tall.png", 64, 150, tern::Color4B(255, 255, 255, 255)));
    ASSERT_NE(tall, nullptr);
    // Anchored at its lower left corner, the sprite fills the content from the origin up, reaching
    // from y -700 to 800 on screen. Only 200 to 800 may be lit.
    tall->setAnchorPoint(Vec2(0, 0));
    tall->setScale(10);  // 640 x 1500, the whole content
    content->addChild(tall);
    TestDriver::runFrames(1);
    EXPECT_EQ(widgets_test::litArea(), Rect(0, kViewBottom, 640, kViewHeight));

    // Nothing drawn after the view is clipped with it.
    tern::Sprite* after =
        tern::Sprite::create(widgets_test::writeSolidPng("dot.png", 10, 10, tern::Color4B(255, 0, 0, 255)));
    ASSERT_NE(after, nullptr);
    after->setPosition(320, 1000);
    scene->addChild(after, 2);
    TestDriver::runFrames(1);
    // Rows from 900 up leave out the lit view, which ends at 800, so only the dot centred on (320,
    // 1000) is measured.
    EXPECT_EQ(widgets_test::litArea(0, 900, 1136), Rect(315, 995, 10, 10));
}

TEST_F(ScrollViewTest, ReplacingTheContainerDropsTheOldOneEvenIfItWasRemovedFirst) {
    content->removeFromParent();  // a screen throwing its list away before rebuilding it
    Layer* fresh = Layer::create();
    fresh->setContentSize(Size(640, 2000));
    view->setContainer(fresh);
    EXPECT_EQ(view->getContainer(), fresh);
    EXPECT_EQ(fresh->getParent(), view);
    EXPECT_EQ(view->getChildrenCount(), 1u);

    Layer* third = Layer::create();
    // Here the old container is still attached, so the view itself has to detach it.
    view->setContainer(third);
    EXPECT_EQ(fresh->getParent(), nullptr);
    EXPECT_EQ(view->getChildrenCount(), 1u);
}

// A scrolling level list as the selection screen builds it: a flexible menu in the content
// and a handler below that hands the menu a tap's end, or a cancel once the touch has moved
// more than 10 points.
class ScrollingListTest : public ScrollViewTest {
protected:
    void SetUp() override {
        ScrollViewTest::SetUp();
        Node* pic = Node::create();
        pic->setContentSize(Size(140, 128));
        item = MenuItemSprite::create(pic, nullptr, [this](Ref* sender) { activated.push_back(sender); });
        item->setPosition(320, kContentHeight - 220);  // on screen at y 580
        menu = Menu::create(item, nullptr);
        menu->setFlexibleMode(true);
        content->addChild(menu);
        // A new touch clears the flag left by the previous one.
        below->onBegan = [this](tern::Touch* t, tern::Event* e) {
            moved = false;
            start = t->getLocation();
            menu->onTouchBegan(t, e);
        };
        // Once set, the flag lasts until the next touch, so a finger that returns to its start
        // still cancels. Exactly 10 points is still a tap.
        below->onMoved = [this](tern::Touch* t, tern::Event*) {
            if (t->getLocation().distance(start) > 10) moved = true;
        };
        below->onEnded = [this](tern::Touch* t, tern::Event* e) {
            if (moved)
                menu->onTouchCancelled(t, e);
            else
                menu->onTouchEnded(t, e);
        };
        TestDriver::runFrames(1);
    }
    MenuItemSprite* item = nullptr;
    Menu* menu = nullptr;
    std::vector<Ref*> activated;
    Vec2 start;
    bool moved = false;
};

TEST_F(ScrollingListTest, ATapStartsTheItemAndADragOnlyScrolls) {
    // The touch travels sqrt(25 + 64), about 9.4 points, so it counts as a tap, though the list
    // still scrolls by its 8 vertical points.
    TestDriver::drag(Vec2(320, 580), Vec2(325, 588), 3);  // a shaky tap
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0], item);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, kTopOffset + 8));

    // The offset builds on the tap's: -892 + 120 = -772. The count stays at the tap's 1, and the
    // cancel must leave the item unselected.
    TestDriver::drag(Vec2(320, 580), Vec2(320, 700), 6);
    EXPECT_EQ(activated.size(), 1u) << "a drag starts nothing";
    EXPECT_EQ(view->getContentOffset(), Vec2(0, kTopOffset + 128));
    EXPECT_FALSE(item->isSelected());
}

}  // namespace
