// Object lifetime: the end-of-frame release of create() results, and the containers that keep
// references.
#include "RunningSceneFixture.h"

using namespace tern;

using LifetimeTest = RunningSceneFixture;

// Checks when reference-counted objects are destroyed. Watched nodes set a flag in their test when
// they die, and the tests compare those flags, or the count of live objects, before and after the
// autorelease pool is emptied. Tests on the scene empty it by running a frame, the container tests
// by calling clear directly.
TEST_F(LifetimeTest, UnkeptCreateResultIsFreedAtTheEndOfTheFrame) {
    bool unkept = false, attached = false, retained = false;
    // Three cases of ownership: nobody, a parent node, and an explicit retain. Only the first
    // object may die with the frame.
    DeathWatchNode::create(&unkept);
    scene->addChild(DeathWatchNode::create(&attached));
    DeathWatchNode* held = DeathWatchNode::create(&retained);
    held->retain();
    EXPECT_FALSE(unkept) << "freed before the frame ended";

    TestDriver::runFrames(1);
    EXPECT_TRUE(unkept);
    EXPECT_FALSE(attached);
    EXPECT_FALSE(retained);
    held->release();
    EXPECT_TRUE(retained);
    // The flags live on this stack: the attached node must go before the test returns.
    scene->removeAllChildren();
    EXPECT_TRUE(attached);
}

TEST_F(LifetimeTest, LiveCountReturnsToItsStartWhenEverythingIsReleased) {
    // A baseline is needed because the fixture's scene and other engine objects are already alive.
    long before = liveRefCount();
    Node* parent = addNode();
    for (int i = 0; i < 5; ++i) parent->addChild(Node::create());
    // The one-second move is still running after two frames, so removing the parent must also free
    // an unfinished action. The nullptr ends the argument list.
    parent->runAction(Sequence::create(MoveBy::create(1.f, Vec2(1, 1)), CallFunc::create([] {}), nullptr));
    TestDriver::runFrames(2);
    EXPECT_GT(liveRefCount(), before);
    parent->removeFromParent();
    TestDriver::runFrames(1);
    EXPECT_EQ(liveRefCount(), before);
}

namespace {
/// Autoreleases another object from its destructor, as a node owning a cache entry might.
class ChainedRelease : public Ref {
public:
    explicit ChainedRelease(bool* last) : last_(last) {}
    ~ChainedRelease() override {
        // This puts a new object into the pool while the pool is being cleared. A clear that
        // walked only the entries present at its start would leave it behind.
        if (last_) DeathWatchNode::create(last_);
    }

private:
    bool* last_;
};
}  // namespace

TEST(AutoreleasePoolTest, ObjectsAutoreleasedWhileClearingAreReleasedInTheSameClear) {
    bool last = false;
    (new ChainedRelease(&last))->autorelease();
    AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(last);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
}

TEST(ArrayTest, HoldsOneReferencePerEntry) {
    bool first = false, second = false;
    Array* array = Array::create();
    // Without this the clear below would free the array itself.
    array->retain();
    DeathWatchNode* a = DeathWatchNode::create(&first);
    DeathWatchNode* b = DeathWatchNode::create(&second);
    array->addObject(a);
    array->addObject(b);
    // b is now held twice, and the null added next is ignored, so the array reads b, a, b with a
    // count of 3.
    array->insertObject(b, 0);
    array->addObject(nullptr);
    AutoreleasePool::getInstance()->clear();
    EXPECT_FALSE(first);
    EXPECT_EQ(array->count(), 3u);
    EXPECT_EQ(array->indexOfObject(b), 0);
    EXPECT_EQ(array->lastObject(), b);
    EXPECT_EQ(array->objectAtIndex(3), nullptr);

    array->removeObject(b);  // the first occurrence only
    EXPECT_FALSE(second);
    EXPECT_EQ(array->at<Node>(0), a);

    // The array holds a, b and becomes a, b, a, b.
    array->addObjectsFromArray(array);  // doubling itself must not loop or crash
    EXPECT_EQ(array->count(), 4u);
    // An index past the end is ignored.
    array->removeObjectAtIndex(99);
    array->removeLastObject();
    array->removeAllObjects();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    array->release();
}

TEST(PointArrayTest, EditsByIndexAndClonesByValue) {
    // The 4 reserves room and adds no points: the count starts at 0.
    PointArray* points = PointArray::create(4);
    points->addControlPoint(Vec2(1, 1));
    points->addControlPoint(Vec2(3, 3));
    points->insertControlPoint(Vec2(2, 2), 1);
    // An insert past the end appends, so (9, 9) lands at index 3 and is then replaced by (4, 4).
    // Replacing or removing at 99 changes nothing.
    points->insertControlPoint(Vec2(9, 9), 99);
    points->replaceControlPoint(Vec2(4, 4), 3);
    points->replaceControlPoint(Vec2(7, 7), 99);
    points->removeControlPointAtIndex(99);
    PointArray* copy = points->clone();
    points->removeControlPointAtIndex(0);

    ASSERT_EQ(copy->count(), 4u);
    EXPECT_EQ(copy->getControlPointAtIndex(1), Vec2(2, 2));
    EXPECT_EQ(copy->getControlPointAtIndex(3), Vec2(4, 4));
    EXPECT_EQ(points->count(), 3u);
    // Reading past the end gives the zero point.
    EXPECT_EQ(points->getControlPointAtIndex(17), Vec2(0, 0));
    EXPECT_EQ(Integer::create(-3)->getValue(), -3);
    AutoreleasePool::getInstance()->clear();
}
