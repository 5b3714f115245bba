// Touch and key delivery: top-most node first, claims, swallowing, listeners changed during
// dispatch, and the back key reaching a layer on release only.
#include <algorithm>
#include <string>
#include <vector>

#include "RunningSceneFixture.h"

using namespace tern;

namespace {

// Each test sends touches or keys through TestDriver into the Director's event dispatcher and
// compares what was called, and in what order, with an expected list. The listeners made by
// listen() append to the one vector heard, so a missing, extra or misplaced call makes the
// comparison fail. Entries pile up there until a test clears it, which has to happen before each
// new gesture that is judged by itself. Key delivery is recorded apart from this, by a small layer
// with its own lists.
class InputTest : public RunningSceneFixture {
protected:
    /// A listener on node that records "<name>:<phase>" and claims the touch when asked to.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            heard.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { heard.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { heard.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { heard.push_back(name + ":cancelled"); };
        // A null node leaves the listener unregistered, so that the caller can register it in
        // another way, as the fixed-priority case does. Registering it here as well would give it
        // two places in the order.
        if (node) Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    std::vector<std::string> heard;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(InputTest, SceneGraphListenersHearTopMostNodeFirstThenFixedOnes) {
    Node* back = addNode(0);
    Node* backChild = Node::create();
    back->addChild(backChild, 5);
    // A negative z-order puts this child behind its own parent, so the parent must hear the touch
    // between its two children: backChild at 5, then back, then this one at -1.
    Node* behindBack = Node::create();
    back->addChild(behindBack, -1);
    Node* front = addNode(1);
    // The listeners are registered in a different order from the one expected, so registration
    // order alone cannot produce the right answer.
    listen(back, "back", false);
    listen(front, "front", false);
    listen(behindBack, "behind", false);
    listen(backChild, "backChild", false);
    dispatcher()->addEventListenerWithFixedPriority(listen(nullptr, "fixed", false), 1);

    TestDriver::touchBegan(Vec2(10, 10));
    EXPECT_EQ(heard, (Names{"front:began", "backChild:began", "back:began", "behind:began", "fixed:began"}));
}

TEST_F(InputTest, OnlyClaimersHearTheRestOfTheTouchAndSwallowingStopsTheBegin) {
    Node* low = addNode(0);
    Node* mid = addNode(1);
    Node* high = addNode(2);
    listen(low, "low", true);
    listen(mid, "mid", false);
    listen(high, "high", true);
    // One step makes one move between the begin and the end. mid returns false from its begin, so
    // it appears once, while the two claimers each appear three times.
    TestDriver::drag(Vec2(0, 0), Vec2(50, 0), 1);
    EXPECT_EQ(heard,
              (Names{"high:began", "mid:began", "low:began", "high:moved", "low:moved", "high:ended", "low:ended"}));

    heard.clear();
    // The earlier listener on this node must go first, or both would answer and "high:began" would
    // be heard twice.
    dispatcher()->removeEventListenersForTarget(high);
    listen(high, "high", true, /*swallow=*/true);
    TestDriver::drag(Vec2(0, 0), Vec2(50, 0), 1);
    EXPECT_EQ(heard, (Names{"high:began", "high:moved", "high:ended"}));

    // A swallowing listener that does not claim lets the touch through.
    heard.clear();
    dispatcher()->removeEventListenersForTarget(high);
    listen(high, "high", false, /*swallow=*/true);
    // A tap sends no move, so low, the one claimer left, goes straight from began to ended.
    TestDriver::tap(Vec2(0, 0));
    EXPECT_EQ(heard, (Names{"high:began", "mid:began", "low:began", "low:ended"}));
}

TEST_F(InputTest, SkipsListenersOfNodesThatAreNotRunningOrHiddenOrDisabled) {
    Node* detached = Node::create();
    listen(detached, "detached", true);
    Node* hiddenParent = addNode();
    Node* hiddenChild = Node::create();
    hiddenParent->addChild(hiddenChild);
    // Only the parent is hidden; the child's own visible flag is untouched. Its listener must
    // still be skipped, so visibility has to be judged through the ancestors.
    hiddenParent->setVisible(false);
    listen(hiddenChild, "hidden", true);
    listen(addNode(), "disabled", true)->setEnabled(false);
    // The three skipped listeners would claim the touch, so a wrong delivery would show up as both
    // a began and an ended entry. This one does not claim and leaves a single entry.
    listen(addNode(), "live", false);
    TestDriver::tap(Vec2(1, 1));
    EXPECT_EQ(heard, (Names{"live:began"}));
}

TEST_F(InputTest, ListenersAddedOrRemovedDuringDispatchAreSafe) {
    Node* low = addNode(0);
    Node* high = addNode(1);
    EventListenerTouchOneByOne* lowListener = listen(low, "low", true);
    // The extra reference keeps the listener alive after the dispatcher drops it, so that
    // isRegistered() can still be asked below.
    lowListener->retain();
    auto* remover = EventListenerTouchOneByOne::create();
    // This runs on the higher node, so low is removed before its turn in the same dispatch.
    // Returning false matters: it shows that low is silent because it was removed and not because
    // the touch was taken.
    remover->onTouchBegan = [&](Touch*, Event*) {
        heard.push_back("remover:began");
        dispatcher()->removeEventListener(lowListener);
        listen(high, "added", true);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(remover, high);
    TestDriver::tap(Vec2(3, 3));
    EXPECT_EQ(heard, (Names{"remover:began"}));
    EXPECT_FALSE(lowListener->isRegistered());
    lowListener->release();

    heard.clear();
    TestDriver::tap(Vec2(3, 3));
    // A listener added during a dispatch waits for the next touch. The second tap therefore
    // reaches the one added by the first, while the one it adds itself stays silent, which leaves
    // a single "added:began".
    EXPECT_EQ(heard, (Names{"remover:began", "added:began", "added:ended"}));
}

TEST_F(InputTest, ClaimerRemovedMidTouchHearsNothingMore) {
    Node* node = addNode();
    listen(node, "node", true);
    TestDriver::touchBegan(Vec2(5, 5));
    // The node leaves the scene while its listener holds a claim on the finger, so the dispatcher
    // must not deliver the later move and end through that claim.
    node->removeFromParent();
    TestDriver::touchMoved(Vec2(6, 6));
    TestDriver::touchEnded(Vec2(6, 6));
    EXPECT_EQ(heard, (Names{"node:began"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 0u) << "clean-up drops the node's listeners";
}

TEST_F(InputTest, TouchCarriesItsLocationsAndStrayEventsAreIgnored) {
    Vec2 start, previous, now, beganInView, inView;
    auto* l = EventListenerTouchOneByOne::create();
    // The begin has to be claimed, or the moves that fill in the other locations would not arrive.
    l->onTouchBegan = [&](Touch* t, Event*) {
        beganInView = t->getLocationInView();
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        now = t->getLocation();
        inView = t->getLocationInView();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, addNode());
    TestDriver::touchMoved(Vec2(1, 1));  // no touch down: ignored
    TestDriver::touchEnded(Vec2(1, 1), 3);
    TestDriver::touchBegan(Vec2(10, 20));
    TestDriver::touchMoved(Vec2(15, 20));
    TestDriver::touchMoved(Vec2(30, 40));
    // After two moves the start is still where the finger came down, while the previous location
    // is one move back: 10,20 then 15,20 then 30,40.
    EXPECT_EQ(start, Vec2(10, 20));
    EXPECT_EQ(previous, Vec2(15, 20));
    EXPECT_EQ(now, Vec2(30, 40));
    // In the window's y-down coordinates, measured from the top of the visible area.
    const float top = Director::getInstance()->getVisibleSize().height;
    // In a view 40 high, y = 20 would read the same from the top and from the bottom, and a
    // missing flip would go unnoticed. A height above 100 rules that out for both points.
    ASSERT_GT(top, 100.f);
    EXPECT_EQ(beganInView, Vec2(10, top - 20));
    EXPECT_EQ(inView, Vec2(30, top - 40));
    TestDriver::touchEnded(Vec2(30, 40));
}

TEST_F(InputTest, FingersPastWhatAScreenReportsAreIgnoredToTheirEnd) {
    listen(addNode(), "n", true);
    const int cap = static_cast<int>(EventDispatcher::MAX_ACTIVE_TOUCHES);
    LogCapture log;
    // Ids start at 1, so the first cap fingers fill all the places and the last eight are refused.
    for (int id = 1; id <= cap + 8; ++id) TestDriver::touchBegan(Vec2(10, 10), id);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "n:began"), cap);
    // Eight fingers are refused but one line is logged, naming the first of them, so a crowd of
    // fingers does not flood the log.
    EXPECT_EQ(log.lines(), Names{"Touch " + std::to_string(cap + 1) + " ignored: " + std::to_string(cap) +
                                 " fingers are already down"});
    // An ignored finger is ignored to its end; one of those held down still moves and ends.
    heard.clear();
    TestDriver::touchMoved(Vec2(20, 20), cap + 3);
    TestDriver::touchEnded(Vec2(20, 20), cap + 3);
    TestDriver::touchMoved(Vec2(20, 20), 2);
    TestDriver::touchEnded(Vec2(20, 20), 2);
    EXPECT_EQ(heard, (Names{"n:moved", "n:ended"}));
    // With one lifted there is room for a new finger again.
    heard.clear();
    // The end of finger 2 freed one place. The new id is far above the cap, which shows that the
    // limit is on fingers held down and not on the id's value.
    TestDriver::touchBegan(Vec2(10, 10), cap + 100);
    EXPECT_EQ(heard, Names{"n:began"});
    // The range also covers ids that were refused, lifted or never used. Only the fingers still
    // down may be cancelled: cap - 1 of the first group and the new one, which makes cap again.
    for (int id = 1; id <= cap + 100; ++id) TestDriver::touchCancelled(Vec2(10, 10), id);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "n:cancelled"), cap);
}

namespace {
/// A layer with the back key on, recording what reaches it.
class KeyLayer : public Layer {
public:
    static KeyLayer* create() {
        KeyLayer* layer = createAutoreleased<KeyLayer>();
        layer->setKeypadEnabled(true);
        return layer;
    }
    void onKeyPressed(KeyCode code, Event*) override { pressed.push_back(code); }
    void onKeyReleased(KeyCode code, Event*) override { released.push_back(code); }
    std::vector<KeyCode> pressed, released;
};
}  // namespace

TEST_F(InputTest, BackKeyReachesTheLayerOnReleaseOnly) {
    KeyLayer* layer = KeyLayer::create();
    scene->addChild(layer);
    // The press arrives at once through onKeyPressed, and onKeyReleased stays silent until the key
    // goes up. Code that acts on release thus runs once for each full key stroke.
    TestDriver::keyPressed(KeyCode::KEY_BACK);
    EXPECT_TRUE(layer->released.empty());
    EXPECT_EQ(layer->pressed, std::vector<KeyCode>{KeyCode::KEY_BACK});
    TestDriver::keyReleased(KeyCode::KEY_BACK);
    EXPECT_EQ(layer->released, std::vector<KeyCode>{KeyCode::KEY_BACK});

    layer->setKeypadEnabled(false);
    TestDriver::keyReleased(KeyCode::KEY_BACK);
    EXPECT_EQ(layer->released.size(), 1u);

    layer->setKeypadEnabled(true);
    // Removal from the scene may drop the last other reference, and the layer's lists are read
    // afterwards, so the test holds its own until the end.
    layer->retain();
    layer->removeFromParent();
    TestDriver::keyReleased(KeyCode::KEY_BACK);
    EXPECT_EQ(layer->released.size(), 1u) << "a layer taken off the scene still hears keys";
    layer->release();
}
