// Menus: which touches they take, when an item is activated, pressed pictures, fading with the
// menu, the flexible mode a scrolling list uses, and image items.
#include <string>
#include <vector>

#include "WidgetFixture.h"

namespace {

using tern::Menu;
using tern::MenuItem;
using tern::MenuItemSprite;
using tern::Node;
using tern::Ref;
using tern::Size;
using tern::TestDriver;
using tern::Vec2;
using widgets_test::RecordingLayer;

// A picture stand-in: a node with the item's size.
Node* picture(float w, float h) {
    // It draws nothing; the tests need just its size, for hit areas, and its visible and opacity
    // state.
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

class MenuTest : public widgets_test::WidgetFixture {
protected:
    // Two 100 x 50 items centred at (200, 300) and (400, 300), over a layer that takes every
    // touch nobody above it swallowed.
    void SetUp() override {
        WidgetFixture::SetUp();
        below = RecordingLayer::create();
        // The order values put the menu above this layer, so the menu is offered a touch first,
        // and the layer's counters show what it let through.
        scene->addChild(below, 0);
        left = makeItem("left");
        left->setPosition(200, 300);
        right = makeItem("right");
        right->setPosition(400, 300);
        // The null marks the end of the item list.
        menu = Menu::create(left, right, nullptr);
        ASSERT_NE(menu, nullptr);
        scene->addChild(menu, 1);
        TestDriver::runFrames(1);
    }

    MenuItemSprite* makeItem(const std::string& name) {
        // The callback outlives this function, so it keeps its own copy of the name. Two pictures
        // are made because a node has one parent and the pressed and normal pictures are shown and
        // hidden separately.
        MenuItemSprite* item = MenuItemSprite::create(picture(100, 50), picture(100, 50), [this, name](Ref* sender) {
            activations.push_back(name);
            senders.push_back(sender);
        });
        item->setName(name);
        return item;
    }

    RecordingLayer* below = nullptr;
    MenuItemSprite* left = nullptr;
    MenuItemSprite* right = nullptr;
    Menu* menu = nullptr;
    // Both lists grow together, one entry per activation: the same index gives an item's name and
    // the sender its callback received.
    std::vector<std::string> activations;
    std::vector<Ref*> senders;
};

TEST_F(MenuTest, IsALayerAtTheOriginWithTheVisibleSize) {
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
    // Ignoring the anchor and sitting at the origin make an item's position equal to its screen
    // position, which the touch points in these tests rely on.
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(menu->getContentSize() == tern::Director::getInstance()->getVisibleSize());
    EXPECT_EQ(menu->getChildrenCount(), 2u);
}

TEST_F(MenuTest, TapActivatesOnceWithTheItemAsSenderAndIsSwallowed) {
    // The left item covers x 150 to 250 and y 275 to 325, so this point is inside it but off its
    // centre.
    TestDriver::tap(Vec2(230, 310));
    // This has to be an ASSERT: the next line reads the first sender, which exists only if there
    // was an activation.
    ASSERT_EQ(activations, std::vector<std::string>{"left"});
    EXPECT_EQ(senders[0], left);
    EXPECT_EQ(below->began, 0) << "a touch the menu claims goes no lower";
    EXPECT_FALSE(left->isSelected());

    TestDriver::tap(Vec2(10, 10));
    EXPECT_EQ(activations.size(), 1u);
    EXPECT_EQ(below->began, 1) << "a touch off every item is not the menu's";
}

// A move changes the selection to whatever item is under the touch, or to none. The end activates
// the selected item, and only if the touch is still on it: ending on the other item without a move
// therefore activates neither, since left is selected but right is touched.
TEST_F(MenuTest, WhereTheTouchGoesDecidesWhatIsActivated) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // begin, moves..., end
        bool cancel;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"wiggle within the item", {{200, 300}, {220, 290}, {180, 310}}, false, {"left"}},
        {"drag off every item", {{200, 300}, {300, 300}, {300, 500}}, false, {}},
        {"off and back on", {{200, 300}, {300, 500}, {210, 300}, {210, 300}}, false, {"left"}},
        {"over to the other item", {{200, 300}, {300, 300}, {400, 300}, {400, 300}}, false, {"right"}},
        {"ends on the other item with no move", {{200, 300}, {400, 300}}, false, {}},
        {"cancelled over the item", {{200, 300}, {200, 300}}, true, {}},
        {"begins between items", {{300, 300}, {200, 300}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activations.clear();
        TestDriver::touchBegan(c.path.front());
        // Sends the points between the first and the last as moves. A path of two points sends
        // none; one of four sends its second and third. A path needs at least two points, as both
        // ends are used separately.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) TestDriver::touchMoved(c.path[i]);
        if (c.cancel)
            TestDriver::touchCancelled(c.path.back());
        else
            TestDriver::touchEnded(c.path.back());
        TestDriver::runFrames(1);
        EXPECT_EQ(activations, c.expected);
        EXPECT_FALSE(left->isSelected());
        EXPECT_FALSE(right->isSelected());
        // The menu must be waiting again after each way a touch can end, or the next case's begin
        // would not be taken.
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    }
}

// One picture of an item is visible at a time. The first move jumps straight from one item to the
// other, so a single move has to unselect left and select right.
TEST_F(MenuTest, PressedPictureShowsWhileTheTouchIsOnTheItem) {
    TestDriver::touchBegan(Vec2(200, 300));
    EXPECT_TRUE(left->isSelected());
    EXPECT_FALSE(left->getNormalImage()->isVisible());
    EXPECT_TRUE(left->getSelectedImage()->isVisible());
    TestDriver::touchMoved(Vec2(400, 300));
    EXPECT_FALSE(left->isSelected());
    EXPECT_TRUE(left->getNormalImage()->isVisible());
    EXPECT_TRUE(right->isSelected());
    // Off both items the selection becomes null, and the cancel that follows must cope with having
    // nothing to unselect.
    TestDriver::touchMoved(Vec2(300, 600));
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    TestDriver::touchCancelled(Vec2(300, 600));
    EXPECT_TRUE(right->getNormalImage()->isVisible());
    EXPECT_FALSE(right->getSelectedImage()->isVisible());
}

TEST_F(MenuTest, HiddenDisabledOrOffItemsAndMenusClaimNothing) {
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    };
    const Case cases[] = {
        {"item hidden", [&] { left->setVisible(false); }, [&] { left->setVisible(true); }},
        {"item disabled", [&] { left->setEnabled(false); }, [&] { left->setEnabled(true); }},
        {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"menu hidden", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter keeps growing over the cases, so each one compares with its own starting
        // value.
        const int before = below->began;
        c.apply();
        TestDriver::tap(Vec2(200, 300));
        EXPECT_TRUE(activations.empty());
        EXPECT_EQ(below->began, before + 1);
        c.undo();
    }
    // With everything undone the same tap works again, which shows that the refusals came from the
    // four changes and not from a tap that misses.
    TestDriver::tap(Vec2(200, 300));
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(MenuTest, FadingTheMenuInBringsItsPicturesToFullOpacity) {
    menu->setOpacity(0);
    // Opacity passes down two levels, from the menu to its items and from an item to its pictures.
    EXPECT_EQ(left->getNormalImage()->getDisplayedOpacity(), 0);
    menu->runAction(tern::FadeIn::create(0.3f));
    // Half of a 0.3 second fade should be near 127; the wide limits allow for frame steps. The
    // next run brings the total to 0.4 seconds, past the end of the fade.
    TestDriver::runSeconds(0.15f);
    const int halfway = left->getNormalImage()->getDisplayedOpacity();
    EXPECT_GT(halfway, 60);
    EXPECT_LT(halfway, 200);
    TestDriver::runSeconds(0.25f);
    for (MenuItemSprite* item : {left, right}) {
        EXPECT_EQ(item->getDisplayedOpacity(), 255);
        EXPECT_EQ(item->getNormalImage()->getDisplayedOpacity(), 255);
        // The hidden pressed picture must follow the fade as well, or it would appear too faint at
        // the first press.
        EXPECT_EQ(item->getSelectedImage()->getDisplayedOpacity(), 255);
    }
    // A transparent menu still works (a result screen's buttons act while fading in).
    menu->setOpacity(0);
    TestDriver::tap(Vec2(400, 300));
    EXPECT_EQ(activations, std::vector<std::string>{"right"});
}

// The callback takes the menu out of the scene while the menu is still handling the touch that
// called it, so that handling must survive the removal. The test does not use the menu pointer
// afterwards.
TEST_F(MenuTest, ACallBackMayRemoveTheMenuItIsCalledFrom) {
    left->setCallback([this](Ref*) {
        activations.push_back("left");
        menu->removeFromParent();
    });
    TestDriver::tap(Vec2(200, 300));
    EXPECT_EQ(activations, std::vector<std::string>{"left"});
    TestDriver::tap(Vec2(200, 300));
    EXPECT_EQ(activations.size(), 1u);
    // The first tap was swallowed by the menu; the second finds no menu and goes to the layer,
    // which makes one.
    EXPECT_EQ(below->began, 1);
}

// Removing an item must also drop it as the selection, or the end of the touch would act on an
// item that is no longer in the menu.
TEST_F(MenuTest, AnItemRemovedUnderAHeldTouchIsNotActivated) {
    for (bool flexible : {false, true}) {
        SCOPED_TRACE(flexible ? "flexible" : "claiming");
        menu->setFlexibleMode(flexible);
        MenuItemSprite* item = makeItem("doomed");
        item->setPosition(300, 700);
        menu->addChild(item);
        TestDriver::touchBegan(Vec2(300, 700));
        ASSERT_EQ(menu->getSelectedItem(), item);
        menu->removeChild(item);  // a list rebuilt while the finger is down
        TestDriver::touchEnded(Vec2(300, 700));
        // In flexible mode the menu does not hear the end by itself, so it is handed on here. The
        // null arguments are acceptable because nothing is selected any more and no position is
        // needed.
        if (flexible) menu->onTouchEnded(nullptr, nullptr);
        TestDriver::runFrames(1);
        EXPECT_TRUE(activations.empty());
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    }
}

// The flexible mode: the menu picks the item on begin but lets the touch through, and the
// handler below decides, by handing it the end or a cancel, whether it was a tap.
class FlexibleMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The mode is switched on after the base set-up, which creates the menu and the layer used
        // here.
        menu->setFlexibleMode(true);
        below->onBegan = [this](tern::Touch* t, tern::Event* e) {
            menu->onTouchBegan(t, e);  // ignored: the menu already has this touch
        };
        // The flag is read when the touch ends, not when the handler is set, so a test can change
        // it after SetUp.
        below->onEnded = [this](tern::Touch* t, tern::Event* e) {
            if (handEndAsCancel)
                menu->onTouchCancelled(t, e);
            else
                menu->onTouchEnded(t, e);
        };
        below->onCancelled = [this](tern::Touch* t, tern::Event* e) { menu->onTouchCancelled(t, e); };
    }
    bool handEndAsCancel = false;
};

// In claiming mode the move to (205, 420), above the item, would unselect it. Here the menu does
// not see that move, so left stays selected and the handed end activates it without checking where
// the touch is.
TEST_F(FlexibleMenuTest, BeginSelectsWithoutClaimingAndAHandedEndActivatesWhereverTheTouchIs) {
    TestDriver::touchBegan(Vec2(200, 300));
    EXPECT_EQ(below->began, 1) << "the touch is not claimed";
    EXPECT_TRUE(left->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    EXPECT_EQ(menu->getSelectedItem(), left) << "the begin handed on again changes nothing";

    TestDriver::touchMoved(Vec2(205, 420));
    EXPECT_EQ(below->moved, 1);
    EXPECT_TRUE(left->isSelected()) << "the menu hears no moves of a touch it did not claim";
    TestDriver::touchEnded(Vec2(205, 420));
    EXPECT_EQ(activations, std::vector<std::string>{"left"});
    EXPECT_EQ(senders[0], left);
    EXPECT_FALSE(left->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);

    TestDriver::tap(Vec2(400, 300));
    EXPECT_EQ(activations, (std::vector<std::string>{"left", "right"})) << "ready for the next touch";
}

TEST_F(FlexibleMenuTest, AHandedCancelOnlyUnselects) {
    // A tap is a begin and an end; the layer turns the end into a cancel, which clears the
    // selection without calling back.
    handEndAsCancel = true;  // the handler below saw a drag
    TestDriver::tap(Vec2(200, 300));
    EXPECT_TRUE(activations.empty());
    EXPECT_FALSE(left->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);

    handEndAsCancel = false;
    // With the flag off again, this covers the other way to a cancel: the touch itself is
    // cancelled and the layer passes that on.
    TestDriver::touchBegan(Vec2(400, 300));
    TestDriver::touchCancelled(Vec2(400, 300));
    EXPECT_TRUE(activations.empty());
    EXPECT_FALSE(right->isSelected());
}

TEST_F(FlexibleMenuTest, AHandedEndWithNothingSelectedActivatesNothing) {
    TestDriver::tap(Vec2(300, 600));
    // The layer did get the end and hands it on, so the menu was really asked and had no item to
    // activate.
    EXPECT_EQ(below->ended, 1);
    EXPECT_TRUE(activations.empty());
}

// After the first tap the menu still tracks left, because no one told it that the touch ended. The
// next begin has to replace that stale selection: right is activated and left is left unselected.
TEST_F(FlexibleMenuTest, ATouchWhoseEndWasNeverHandedOnDoesNotBlockTheNext) {
    below->onEnded = nullptr;
    TestDriver::tap(Vec2(200, 300));
    EXPECT_TRUE(activations.empty());
    below->onEnded = [this](tern::Touch* t, tern::Event* e) { menu->onTouchEnded(t, e); };
    TestDriver::tap(Vec2(400, 300));
    EXPECT_EQ(activations, std::vector<std::string>{"right"});
    EXPECT_FALSE(left->isSelected());
}

// No fixture or scene is needed, since the items are driven by direct calls to selected and
// activate, not by touches.
TEST(MenuItemImageTest, LoadsItsPicturesAndAMissingOneIsOneLogLine) {
    const std::string normal = widgets_test::writeSolidPng("item_normal.png", 120, 60, tern::Color4B(0, 0, 255, 255));
    const std::string pressed = widgets_test::writeSolidPng("item_pressed.png", 120, 60, tern::Color4B(255, 0, 0, 255));
    tern::MenuItemImage* item = tern::MenuItemImage::create(normal, pressed, [](Ref*) {});
    ASSERT_NE(item, nullptr);
    // The item takes its size from the picture that was loaded.
    EXPECT_TRUE(item->getContentSize() == Size(120, 60));
    ASSERT_NE(item->getSelectedImage(), nullptr);
    item->selected();
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());

    // Capturing starts after the good item is made, so the count covers the broken one alone. Its
    // two pictures name the same missing file, and that gives one line, not two.
    tern::LogCapture capture;
    int calls = 0;
    tern::MenuItemImage* broken =
        tern::MenuItemImage::create("no_such_button.png", "no_such_button.png", [&](Ref*) { ++calls; });
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
    broken->activate();
    EXPECT_EQ(calls, 1) << "an item without a picture still works";
}

}  // namespace
