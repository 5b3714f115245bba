// The node tree: drawing order, lookup by tag and name, removal with clean-up, transforms,
// cascading opacity and colour, and the enter/exit walk.
#include <string>
#include <vector>

#include "RunningSceneFixture.h"

using namespace tern;

namespace {

/// Appends its name to a shared list when drawn.
class DrawRecorder : public Node {
public:
    static DrawRecorder* create(std::vector<std::string>* out, const std::string& label) {
        return createAutoreleased<DrawRecorder>(out, label);
    }
    bool init(std::vector<std::string>* out, const std::string& label) {
        out_ = out;
        label_ = label;
        return Node::init();
    }
    // It draws no pixels; the position of the label in the list shows when the visit reached this
    // node.
    void draw(Renderer*, const Mat4&, uint32_t) override { out_->push_back(label_); }

private:
    std::vector<std::string>* out_ = nullptr;
    std::string label_;
};

std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

// Rotations go through floating-point sines and cosines, so points are compared within a
// thousandth of a unit instead of exactly.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

}  // namespace

using NodeTreeTest = RunningSceneFixture;

TEST_F(NodeTreeTest, ChildrenAreOrderedByZThenArrival) {
    Node* parent = addNode();
    auto add = [&](int z, int tag) {
        Node* n = Node::create();
        parent->addChild(n, z, tag);
        return n;
    };
    // The node with the highest z arrives first and the one with the lowest z fourth, so arrival
    // order differs from the order expected. Sorted by z the tags are 40, then 20, 30 and 50 in
    // order of arrival, then 10.
    add(1, 10);
    Node* a = add(0, 20);
    add(0, 30);
    add(-1, 40);
    add(0, 50);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{40, 20, 30, 50, 10}));

    // Re-ordering makes the child the newest arrival at its new z.
    parent->reorderChild(a, 0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{40, 30, 50, 20, 10}));
    // At z 2 the node with tag 20 passes tag 10, which sits at z 1, and becomes last.
    a->setLocalZOrder(2);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{40, 30, 50, 10, 20}));
    // Sorting a list that is already in order must keep 30 before 50: they share z 0, and only
    // their arrival separates them.
    parent->sortAllChildren();
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{40, 30, 50, 10, 20}));
}

TEST_F(NodeTreeTest, VisitDrawsNegativeZChildrenThenItselfThenTheRest) {
    std::vector<std::string> drawn;
    DrawRecorder* parent = DrawRecorder::create(&drawn, "parent");
    scene->addChild(parent);
    parent->addChild(DrawRecorder::create(&drawn, "z3"), 3);
    parent->addChild(DrawRecorder::create(&drawn, "z-1"), -1);
    parent->addChild(DrawRecorder::create(&drawn, "z0"), 0);
    parent->addChild(DrawRecorder::create(&drawn, "z-2"), -2);
    DrawRecorder* hidden = DrawRecorder::create(&drawn, "hidden");
    // This child is itself visible, so its absence from the list shows that an invisible node
    // hides its whole subtree and not just its own drawing.
    hidden->addChild(DrawRecorder::create(&drawn, "under-hidden"));
    hidden->setVisible(false);
    parent->addChild(hidden, 1);

    TestDriver::runFrames(1);
    EXPECT_EQ(drawn, (std::vector<std::string>{"z-2", "z-1", "parent", "z0", "z3"}));
}

TEST_F(NodeTreeTest, FindsAndRemovesByTagAndName) {
    Node* parent = addNode();
    Node* tagged = Node::create();
    Node* named = Node::create();
    parent->addChild(tagged, 0, 1200);
    parent->addChild(named, 0, std::string("overlay"));
    EXPECT_EQ(parent->getChildByTag(1200), tagged);
    EXPECT_EQ(parent->getChildByName("overlay"), named);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);

    parent->removeChildByTag(1200);
    parent->removeChildByName("overlay");
    parent->removeChildByTag(7);  // nothing there: no effect, no crash
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildByTag(1200), nullptr);
}

TEST_F(NodeTreeTest, RemovalWithCleanupStopsActionsAndCallbacksButWithoutCleanupOnlyPauses) {
    Node* parent = addNode();
    int ticks[2] = {0, 0};
    Node* children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = Node::create();
        parent->addChild(children[i]);
        children[i]->runAction(MoveBy::create(1.f, Vec2(60, 0)));
        // The index is captured by value because the loop variable is gone by the time the
        // callback runs, while ticks is captured by reference and outlives the frames below.
        children[i]->schedule([&ticks, i](float) { ++ticks[i]; }, 0.f, "tick");
    }
    // The parent's reference ends with the removal below. This extra one keeps the node alive so
    // that it can be inspected while detached and added again. The other child gets none, so its
    // pointer is not used after its removal.
    children[1]->retain();
    TestDriver::runFrames(3);
    EXPECT_EQ(ticks[0], 3);

    parent->removeChild(children[0], true);
    parent->removeChild(children[1], false);
    TestDriver::runFrames(3);
    EXPECT_EQ(ticks[0], 3) << "a cleaned-up node keeps being called back";
    EXPECT_EQ(ticks[1], 3) << "a detached node keeps ticking while not running";
    // Without clean-up the action is still attached but does not advance: x stays at 3, one unit
    // for each of the three frames run before the removal.
    EXPECT_EQ(children[1]->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(children[1]->getPositionX(), 3.f);

    // Added again, the kept node resumes where it stopped.
    parent->addChild(children[1]);
    // Three more frames take both the ticks and x from 3 to 6, so the frames spent detached are
    // not made up.
    TestDriver::runFrames(3);
    EXPECT_EQ(ticks[1], 6);
    EXPECT_FLOAT_EQ(children[1]->getPositionX(), 6.f);
    // This balances the retain above; the parent holds its own reference again by now.
    children[1]->release();
}

TEST_F(NodeTreeTest, DestroyedChildIsFreedWhenItsParentLetsGo) {
    bool destroyed = false;
    Node* parent = addNode();
    parent->addChild(DeathWatchNode::create(&destroyed));
    // A new node is also held by the release pool. The frame lets the pool drop its reference, so
    // the parent is the sole owner when the children are removed.
    TestDriver::runFrames(1);
    EXPECT_FALSE(destroyed);
    parent->removeAllChildren();
    EXPECT_TRUE(destroyed);
}

// One placement of a node with a point given twice: local in the node's own space and world where
// that point lands. Each case is checked in both directions.
struct TransformCase {
    const char* what;
    Vec2 position, anchor;
    Size size;
    float scale, rotation;
    bool ignoreAnchor;
    Vec2 local, world;
};

TEST(NodeTransformTest, MapsNodePointsToParentSpace) {
    // In the first rotated case the anchor is at local (10, 5), so the point (20, 5) lies 10 to
    // its right. A quarter turn clockwise puts it 10 below the anchor, at (100, 90), and a scale
    // of 2 doubles that distance, giving (100, 80). With the anchor ignored, the position places
    // the corner itself, so (0, 0) maps to (100, 100).
    const TransformCase cases[] = {
        {"plain offset", {100, 50}, {0, 0}, {20, 10}, 1, 0, false, {5, 5}, {105, 55}},
        {"centre anchor", {100, 50}, {0.5f, 0.5f}, {20, 10}, 1, 0, false, {10, 5}, {100, 50}},
        {"rotation is clockwise", {100, 100}, {0.5f, 0.5f}, {20, 10}, 1, 90, false, {20, 5}, {100, 90}},
        {"scale about the anchor", {100, 100}, {0.5f, 0.5f}, {20, 10}, 2, 90, false, {20, 5}, {100, 80}},
        {"negative rotation turns left", {0, 0}, {0, 0}, {10, 10}, 1, -90, false, {10, 0}, {0, 10}},
        {"anchor ignored: position is the corner", {100, 100}, {0.5f, 0.5f}, {20, 10}, 1, 0, true, {0, 0}, {100, 100}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNear(node->getNodeToParentTransform().transformPoint(c.local), c.world);
        // The node has no parent, so its parent space is also world space and this call must
        // invert the transform tested just above.
        expectNear(node->convertToNodeSpace(c.world), c.local);
    }
    // These nodes were given no parent, so only the release pool holds them; a frame lets it free
    // them before the next test.
    TestDriver::runFrames(1);
}

TEST(NodeTransformTest, WorldTransformComposesParentsAndBoundingBoxHullsRotation) {
    Node* parent = Node::create();
    parent->setPosition(50, 0);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 10);
    child->setContentSize(Size(20, 10));
    child->setRotation(90);
    parent->addChild(child);

    // The child's origin is (10, 10) in the parent. Doubling gives (20, 20) and the parent's
    // offset of 50 gives (70, 20).
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(70, 20));
    expectNear(child->convertToNodeSpace(Vec2(70, 20)), Vec2(0, 0));
    // The box is in the parent's space, so the parent's scale plays no part. Turned 90 degrees
    // clockwise about (10, 10), the 20 by 10 rectangle spans x from 10 to 20 and y from -10 to 10.
    Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 10.f, 1e-3f);
    EXPECT_NEAR(box.size.height, 20.f, 1e-3f);
    EXPECT_NEAR(box.getMinX(), 10.f, 1e-3f);
    EXPECT_NEAR(box.getMaxY(), 10.f, 1e-3f);

    // Moving the node must not leave a stale cached transform behind.
    child->setPosition(0, 0);
    // The child now sits on the parent's origin, so only the parent's offset of 50 is left.
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(50, 0));
    TestDriver::runFrames(1);
}

TEST(NodeColourTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    Node* menu = Node::create();
    Node* item = Node::create();
    Node* icon = Node::create();
    menu->addChild(item);
    item->addChild(icon);

    menu->setCascadeOpacityEnabled(true);
    menu->setOpacity(128);
    EXPECT_EQ(item->getDisplayedOpacity(), 128);
    // The cascade changes the displayed value only; the opacity set on the item itself stays at
    // 255.
    EXPECT_EQ(item->getOpacity(), 255);
    EXPECT_EQ(icon->getDisplayedOpacity(), 255) << "the item does not cascade";

    item->setOpacity(128);
    // The displayed value is the product of both opacities: 128 * 128 / 255 is about 64.
    EXPECT_EQ(item->getDisplayedOpacity(), 64);

    Node* late = Node::create();
    menu->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128) << "a child added later takes the cascade too";

    // Switching the cascade off must give the children their own values back at once: 255 for the
    // late child and 128 for the item.
    menu->setCascadeOpacityEnabled(false);
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
    EXPECT_EQ(item->getDisplayedOpacity(), 128);

    menu->setCascadeColorEnabled(true);
    menu->setColor(Color3B(255, 0, 128));
    item->setColor(Color3B(128, 255, 255));
    // Each channel is multiplied by itself: red 128 * 255 / 255 is 128, green 255 * 0 is 0, and
    // blue 255 * 128 / 255 is 128.
    EXPECT_EQ(item->getDisplayedColor(), Color3B(128, 0, 128));
    EXPECT_EQ(item->getColor(), Color3B(128, 255, 255));
    TestDriver::runFrames(1);
}

namespace {
/// On entering, removes a sibling from the shared parent.
class SiblingRemover : public Node {
public:
    static SiblingRemover* create(Node* victim) { return createAutoreleased<SiblingRemover>(victim); }
    bool init(Node* victim) {
        victim_ = victim;
        return Node::init();
    }
    void onEnter() override {
        Node::onEnter();
        // This changes the parent's child list while the parent is still walking it to deliver
        // onEnter, which is the situation the test below needs.
        if (victim_ && victim_->getParent()) victim_->removeFromParent();
    }

private:
    Node* victim_ = nullptr;
};
}  // namespace

TEST_F(NodeTreeTest, EnterAndExitReachTheWholeSubtree) {
    Node* branch = Node::create();
    Node* leaf = Node::create();
    branch->addChild(leaf);
    EXPECT_FALSE(leaf->isRunning());
    scene->addChild(branch);
    EXPECT_TRUE(branch->isRunning());
    EXPECT_TRUE(leaf->isRunning());

    // This keeps the branch, and through it the leaf, alive after the scene lets go, so that the
    // leaf can still be asked whether it runs.
    branch->retain();
    branch->removeFromParentAndCleanup(false);
    EXPECT_FALSE(leaf->isRunning());
    branch->release();

    // A child that removes its sibling while entering must not derail the walk.
    bool destroyed = false;
    Node* holder = Node::create();
    DeathWatchNode* victim = DeathWatchNode::create(&destroyed);
    // Both children have the same z, so the remover is entered first and takes away a sibling that
    // the walk has not reached yet.
    holder->addChild(SiblingRemover::create(victim));
    holder->addChild(victim);
    scene->addChild(holder);
    // The victim has already left the parent, but the release pool may still hold it until a frame
    // has run.
    TestDriver::runFrames(1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(holder->getChildrenCount(), 1u);
}

TEST_F(NodeTreeTest, RejectsBadChildrenWithOneLogLine) {
    Node* parent = addNode();
    Node* child = Node::create();
    parent->addChild(child);
    // The capture starts after the valid addChild, so it sees only the three refusals below: a
    // child that already has a parent, a null child, and a node added to itself.
    LogCapture capture;
    addNode()->addChild(child);
    parent->addChild(nullptr);
    parent->addChild(parent);
    EXPECT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(child->getParent(), parent);
}
