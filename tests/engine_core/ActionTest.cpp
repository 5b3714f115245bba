// Actions under the fixed 1/60 s frame: exact end values at the duration, eases, sequences and
// spawns with zero-length parts and call-backs, repeats, and actions changed from call-backs.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "RunningSceneFixture.h"

using namespace tern;

using ActionTest = RunningSceneFixture;

namespace {
// One row of the table below: how to build an action, which property of the node to look at
// afterwards, and the value that property must have once the action is done.
struct EndValueCase {
    const char* what;
    // A factory rather than a finished action, so each action is created only when its row's turn
    // comes, right before it is run.
    std::function<Action*()> make;
    std::function<float(Node*)> read;
    // Compared with exact equality, so it must be the same float literal that the action is given;
    // even a rounding error in the last bit fails the row.
    float expected;
};
}  // namespace

// Every row lasts 0.8 s, which is 48 frames of 1/60 s. Values such as 100.3 and 33.3 have no exact
// binary form, so a result put together from rounded steps could miss them. The MoveBy and
// RotateBy rows also count on a fresh node starting at zero.
TEST_F(ActionTest, IntervalActionsReachExactlyTheirEndValueAtTheirDuration) {
    const EndValueCase cases[] = {
        {"MoveTo", [] { return MoveTo::create(0.8f, Vec2(100.3f, 7.1f)); }, [](Node* n) { return n->getPositionX(); },
         100.3f},
        {"MoveBy", [] { return MoveBy::create(0.8f, Vec2(0, -40)); }, [](Node* n) { return n->getPositionY(); }, -40.f},
        {"FadeOut", [] { return FadeOut::create(0.8f); }, [](Node* n) { return float(n->getOpacity()); }, 0.f},
        {"FadeTo", [] { return FadeTo::create(0.8f, 77); }, [](Node* n) { return float(n->getOpacity()); }, 77.f},
        {"ScaleTo", [] { return ScaleTo::create(0.8f, 0.3f, 2.5f); }, [](Node* n) { return n->getScaleY(); }, 2.5f},
        {"RotateBy", [] { return RotateBy::create(0.8f, 270.f); }, [](Node* n) { return n->getRotation(); }, 270.f},
        {"EaseSineOut", [] { return EaseSineOut::create(MoveTo::create(0.8f, Vec2(33.3f, 0))); },
         [](Node* n) { return n->getPositionX(); }, 33.3f},
    };
    for (const EndValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = addNode();
        node->runAction(c.make());
        // 47 frames are about 0.783 s, one frame short of the end. FadeTo, for example, is then
        // still near 81 on its way from 255 to 77.
        TestDriver::runFrames(47);
        EXPECT_NE(c.read(node), c.expected) << "finished a frame early";
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        TestDriver::runFrames(1);
        EXPECT_EQ(c.read(node), c.expected);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

// The ease must pass the target on the way and still end on it exactly, with no remainder of the
// swing left at frame 48.
TEST_F(ActionTest, ElasticMoveOvershootsThenLandsOnTargetAtItsDuration) {
    Node* node = addNode();
    node->runAction(EaseElasticOut::create(MoveTo::create(0.8f, Vec2(200, 0)), 0.3f));
    float highest = 0.f;
    for (int frame = 1; frame < 48; ++frame) {
        TestDriver::runFrames(1);
        // The overshoot is passing, so the peak has to be gathered frame by frame; looking only at
        // the end would miss it.
        highest = std::max(highest, node->getPositionX());
    }
    EXPECT_GT(highest, 200.f) << "an elastic ease overshoots its target";
    EXPECT_NE(node->getPositionX(), 200.f);
    TestDriver::runFrames(1);
    EXPECT_EQ(node->getPositionX(), 200.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SineOutIsAheadOfLinearAtHalfTime) {
    Node* node = addNode();
    node->runAction(EaseSineOut::create(MoveBy::create(1.f, Vec2(100, 0))));
    TestDriver::runFrames(30);
    // Half of the 1 s duration gives sin(45°) = 0.7071 of the way, so 70.71 of 100 units, where a
    // linear move would be at 50.
    EXPECT_NEAR(node->getPositionX(), 70.71f, 0.05f);
}

TEST_F(ActionTest, SequenceRunsEveryPartOnceIncludingZeroLengthOnes) {
    Node* node = addNode();
    std::vector<std::string> calls;
    std::vector<int> frames;
    int frame = 0;
    // Each call-back notes its name and the frame it ran in. It captures the name by value but the
    // frame counter by reference, so it sees the count at the time of the call, not at creation.
    auto mark = [&](const char* name) {
        return CallFunc::create([&, name] {
            calls.push_back(name);
            frames.push_back(frame);
        });
    };
    node->runAction(Sequence::create(mark("start"), DelayTime::create(0.5f), mark("half"), mark("half-again"),
                                     MoveTo::create(0.f, Vec2(9, 9)), DelayTime::create(0.f), Hide::create(),
                                     mark("end"), nullptr));
    // The loop counts with the outer variable that the call-backs read; declaring a new one here
    // would leave them all recording 0.
    for (frame = 1; frame <= 40; ++frame) TestDriver::runFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "half", "half-again", "end"}));
    // The first mark runs in frame 1, not inside runAction, which would have recorded 0. The 0.5 s
    // delay ends in frame 30, and all the zero-length parts after it finish in that same frame.
    EXPECT_EQ(frames, (std::vector<int>{1, 30, 30, 30}));
    EXPECT_EQ(node->getPosition(), Vec2(9, 9));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The three moves take 0.003 s together, well within one frame of about 0.0167 s, so time left
// over from one part has to be passed on to the next.
TEST_F(ActionTest, SequenceFinishesSeveralShortPartsInOneFrame) {
    Node* node = addNode();
    node->runAction(Sequence::create(MoveBy::create(0.001f, Vec2(10, 0)), MoveBy::create(0.001f, Vec2(0, 10)),
                                     MoveBy::create(0.001f, Vec2(10, 0)), nullptr));
    TestDriver::runFrames(1);
    EXPECT_EQ(node->getPosition(), Vec2(20, 10));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnRunsSideBySideAndCallsBackOnce) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(50, 0)), FadeOut::create(1.f),
                                  CallFunc::create([&] { ++calls; }), nullptr));
    TestDriver::runFrames(30);
    EXPECT_EQ(node->getPositionX(), 50.f);
    // Half of the fade leaves 255 / 2 = 127.5, hence the tolerance of 1 for rounding. The spawn is
    // still running although its move has ended, because it lasts as long as its longest part.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    TestDriver::runFrames(30);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Four repeats share one node for 60 frames, or 1 s: one with a period of 15 whole frames, one
// turning 90 degrees each half second, one with rounds shorter than a frame, and one whose rounds
// take no time at all.
TEST_F(ActionTest, RepeatForeverKeepsAnExactPeriod) {
    Node* node = addNode();
    int beats = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++beats; }), nullptr)));
    node->runAction(RepeatForever::create(RotateBy::create(0.5f, 90.f)));
    int quickBeats = 0, everyFrame = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.005f), CallFunc::create([&] { ++quickBeats; }), nullptr)));
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++everyFrame; }), nullptr)));
    TestDriver::runFrames(60);
    EXPECT_EQ(beats, 4);
    EXPECT_NEAR(node->getRotation(), 180.f, 1e-2f);
    // 1 s / 0.005 s = 200 rounds, more than three a frame, so several rounds must run in one frame
    // and the remainder must carry over.
    EXPECT_EQ(quickBeats, 200) << "rounds shorter than a frame are not lost";
    // A round of zero length runs once a frame; repeating it until the frame's time was used up
    // would never end.
    EXPECT_EQ(everyFrame, 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 4u) << "a repeat never ends by itself";
}

TEST_F(ActionTest, ActionStartedFromACallBackRuns) {
    Node* node = addNode();
    node->runAction(
        Sequence::create(CallFunc::create([node] { node->runAction(MoveBy::create(0.1f, Vec2(10, 0))); }), nullptr));
    TestDriver::runFrames(1);
    // The sequence has already ended, so the one action counted here is the move that its
    // call-back added while actions were being updated.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Six frames cover the whole 0.1 s, so the result is the same whether or not the move already
    // advanced in the frame that started it.
    TestDriver::runFrames(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
}

// The zero-length move after the call-back would otherwise finish in the same frame, so staying at
// (0, 0) shows that the stop takes effect at once, inside the running sequence.
TEST_F(ActionTest, StoppingFromACallBackEndsTheRestOfTheSequence) {
    Node* node = addNode();
    node->runAction(Sequence::create(CallFunc::create([node] { node->stopAllActions(); }),
                                     MoveTo::create(0.f, Vec2(50, 50)), nullptr));
    TestDriver::runFrames(2);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));

    // The call-back may even take its own node out of the tree.
    bool destroyed = false;
    // The call-back holds only a plain pointer, so it does not keep the node alive. The sequence
    // still has a part to go when its node leaves the tree, and the node must nevertheless be
    // destroyed within two frames.
    DeathWatchNode* doomed = DeathWatchNode::create(&destroyed);
    scene->addChild(doomed);
    doomed->runAction(Sequence::create(CallFunc::create([doomed] { doomed->removeFromParent(); }),
                                       MoveBy::create(1.f, Vec2(1, 1)), nullptr));
    TestDriver::runFrames(2);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionTest, TargetedActionMovesTheOtherNode) {
    Node* runner = addNode();
    Node* other = addNode();
    runner->runAction(Sequence::create(DelayTime::create(0.1f),
                                       TargetedAction::create(other, MoveTo::create(0.1f, Vec2(5, 5))), nullptr));
    // 0.1 s of delay and 0.1 s of movement make 12 frames. The runner only supplies the timing and
    // must stay where it is.
    TestDriver::runFrames(12);
    EXPECT_EQ(other->getPosition(), Vec2(5, 5));
    EXPECT_EQ(runner->getPosition(), Vec2(0, 0));
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsNotRunning) {
    Node* node = Node::create();
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    TestDriver::runFrames(10);
    EXPECT_EQ(node->getPositionX(), 0.f);
    // Frames spent outside the scene do not count towards the action: after joining, it still
    // needs its full 30 frames for the 0.5 s.
    scene->addChild(node);
    TestDriver::runFrames(30);
    EXPECT_EQ(node->getPositionX(), 30.f);
}

TEST_F(ActionTest, StopByTagAndCloneAreIndependent) {
    Node* node = addNode();
    Action* move = MoveBy::create(1.f, Vec2(60, 0));
    move->setTag(5);
    node->runAction(move);
    Node* twin = addNode();
    // Cloned after the original was started on the first node, so the copy must not carry over
    // that node or be stopped along with the original.
    twin->runAction(static_cast<MoveBy*>(move)->clone());
    EXPECT_EQ(node->getActionByTag(5), move);
    TestDriver::runFrames(10);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    TestDriver::runFrames(10);
    // At 60 units a second each frame moves one unit. The stopped node stays at the 10 it had
    // reached, while the twin goes on to 20.
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
    EXPECT_FLOAT_EQ(twin->getPositionX(), 20.f);
}
