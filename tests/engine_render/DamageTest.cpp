// Drawing only what changed: which boxes the damage tracker marks when draws appear, go, move or
// change, how it merges them and when it gives up and redraws everything; and in a running scene,
// that a still screen neither draws nor swaps while a moving sprite redraws only around itself.
#include <string>
#include <vector>

#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;
using Box = DamageTracker::Box;

namespace {

// One draw as a case lists it. The print stands for how the draw looks: the same box with another
// print is a change in place. With unbounded set, feed passes on the print alone and the bounds
// are ignored.
struct Draw {
    Box bounds;
    uint64_t print;
    bool unbounded = false;
};

// Reports a whole frame in painting order but leaves out finish and frameShown, because each test
// picks the buffer's age and decides whether the frame counts as shown.
void feed(DamageTracker& tracker, const std::vector<Draw>& draws, int width = 1000, int height = 1000) {
    tracker.beginFrame(width, height);
    for (const Draw& d : draws) {
        if (d.unbounded)
            tracker.addUnbounded(d.print);
        else
            tracker.add(d.bounds, d.print);
    }
}

// Far enough apart to stay separate after merging, which the exact rectangle counts below rely on.
// kA and kC share rows 0 to 10 but have 890 columns between them.
const Box kA{0, 0, 10, 10}, kB{500, 500, 510, 510}, kC{900, 0, 910, 10};

// Each case gets a fresh tracker and two frames: the first is finished and shown to become the
// baseline, and the second is compared with it.
TEST(DamageTracker, MarksTheOldAndNewBoundsOfWhatChangedAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<Draw> before, after;
        std::vector<Box> expected;  // after merging; {whole} for everything
        bool whole = false;
    };
    // In the move, kB's print 2 turns up at kC, so both boxes are expected. In the swap one box is
    // enough, since any overlap of two draws lies inside either of them.
    const Case cases[] = {
        {"the same draws: nothing", {{kA, 1}, {kB, 2}}, {{kA, 1}, {kB, 2}}, {}},
        {"one moved: where it was and where it is", {{kA, 1}, {kB, 2}}, {{kA, 1}, {kC, 2}}, {kB, kC}},
        {"one changed in place", {{kA, 1}, {kB, 2}}, {{kA, 1}, {kB, 3}}, {kB}},
        {"one added in front of the rest", {{kB, 2}}, {{kA, 1}, {kB, 2}}, {kA}},
        {"one gone from between two", {{kA, 1}, {kB, 2}, {kC, 3}}, {{kA, 1}, {kC, 3}}, {kB}},
        {"two swapped in order: one of them marked", {{kA, 1}, {kB, 2}}, {{kB, 2}, {kA, 1}}, {kA}},
        {"off the framebuffer: nothing to draw", {{kA, 1}}, {{kA, 1}, {Box{2000, 2000, 2010, 2010}, 5}}, {}},
        {"a draw of unknown bounds appears", {{kA, 1}}, {{kA, 1}, {Box{}, 7, true}}, {}, true},
        {"a draw of unknown bounds goes", {{kA, 1}, {Box{}, 7, true}}, {{kA, 1}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageTracker tracker;
        feed(tracker, c.before);
        // Age 1 says the back buffer holds the last frame shown, so this frame's own changes are
        // enough to bring it up to date.
        tracker.finish(1, false);
        tracker.frameShown();
        feed(tracker, c.after);
        const std::vector<Box>& rects = tracker.finish(1, false);
        EXPECT_EQ(tracker.isWhole(), c.whole);
        // A whole redraw comes back as a single rectangle the size of the framebuffer, not as an
        // empty list, so it is checked here and the expected list is skipped.
        if (c.whole) {
            ASSERT_EQ(rects.size(), 1u);
            EXPECT_EQ(rects[0], (Box{0, 0, 1000, 1000}));
            continue;
        }
        // The count together with the search below shows that nothing extra was marked, without
        // depending on the order of the rectangles.
        ASSERT_EQ(rects.size(), c.expected.size());
        for (const Box& want : c.expected) {
            bool found = false;
            for (const Box& got : rects) found = found || got == want;
            EXPECT_TRUE(found) << "no rectangle " << want.x0 << "," << want.y0 << " - " << want.x1 << "," << want.y1;
        }
    }
}

// One tracker is carried through every step, so each expectation depends on the frames fed and
// shown before it.
TEST(DamageTracker, RedrawsEverythingWhenTheBackBufferIsNotKnownToHoldTheLastFrames) {
    DamageTracker tracker;
    // The first frame, and a framebuffer of another size, are drawn whole.
    feed(tracker, {{kA, 1}});
    // finish has to run before isWhole, which describes its result; the && guarantees that order.
    EXPECT_TRUE(tracker.finish(1, false).size() == 1 && tracker.isWhole());
    tracker.frameShown();
    // The draw and its print are unchanged and only the width grows from 1000 to 1200, so the size
    // alone must cause the redraw.
    feed(tracker, {{kA, 1}}, 1200, 1000);
    EXPECT_EQ(tracker.finish(1, false).size(), 1u);
    EXPECT_TRUE(tracker.isWhole());
    tracker.frameShown();

    // Pixels of unknown age: a change redraws everything, but a still frame still draws nothing.
    feed(tracker, {{kA, 1}}, 1200, 1000);
    EXPECT_TRUE(tracker.finish(0, false).empty());
    feed(tracker, {{kA, 2}}, 1200, 1000);
    EXPECT_EQ(tracker.finish(0, false).size(), 1u);
    EXPECT_TRUE(tracker.isWhole());
    tracker.frameShown();

    // A buffer two frames old also misses what the frame before changed.
    feed(tracker, {{kA, 2}, {kB, 3}}, 1200, 1000);
    // Adds kB at age 1, giving the next step a remembered frame with a known change in it.
    EXPECT_FALSE(tracker.finish(1, false).empty());
    tracker.frameShown();
    feed(tracker, {{kA, 2}, {kB, 3}, {kC, 4}}, 1200, 1000);
    const std::vector<Box> rects = tracker.finish(2, false);
    EXPECT_FALSE(tracker.isWhole());
    EXPECT_EQ(rects.size(), 2u) << "the frame before's box and this frame's";
    // Older than the frames remembered since the last whole one: whole.
    tracker.frameShown();
    // kC's print goes from 4 to 5 because a frame without changes could come back empty, as the
    // still one did at age 0.
    feed(tracker, {{kA, 2}, {kB, 3}, {kC, 5}}, 1200, 1000);
    tracker.finish(DamageTracker::kHistory + 2, false);
    EXPECT_TRUE(tracker.isWhole());
}

TEST(DamageTracker, MergesIntoAFewRectanglesCoveringEveryBox) {
    std::vector<Box> boxes;
    boxes.reserve(14);
    // Boxes 8 units square, 80 apart across and cycling through rows 0, 300 and 600: i = 4 gives
    // 320,300 to 328,308.
    for (int i = 0; i < 12; ++i) boxes.push_back(Box{i * 80, (i % 3) * 300, i * 80 + 8, (i % 3) * 300 + 8});
    boxes.push_back(Box{-20, -20, 4, 4});  // partly off the framebuffer
    boxes.push_back(Box{2, 2, 6, 6});      // inside another
    // merge rewrites the vector in place, so the input is kept to check coverage against.
    const std::vector<Box> original = boxes;
    DamageTracker::merge(&boxes, 1000, 1000);
    EXPECT_LE(boxes.size(), DamageTracker::kMaxRects);
    for (const Box& b : original) {
        // Only the part on the framebuffer needs covering: -20,-20 to 4,4 becomes 0,0 to 4,4.
        // Unclipped, it would contradict the check below that results stay inside.
        const Box in{std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, 1000), std::min(b.y1, 1000)};
        bool covered = false;
        // One rectangle must hold the entire box; two that cover it between them do not count.
        for (const Box& r : boxes)
            covered = covered || (r.x0 <= in.x0 && r.y0 <= in.y0 && r.x1 >= in.x1 && r.y1 >= in.y1);
        EXPECT_TRUE(covered) << in.x0 << "," << in.y0;
    }
    for (const Box& r : boxes) EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= 1000 && r.y1 <= 1000);
    // Touching boxes become one; far ones stay apart.
    std::vector<Box> pair{Box{0, 0, 10, 10}, Box{10, 0, 20, 10}, Box{500, 500, 510, 510}};
    // The first two boxes share the edge x = 10, and their union 0,0 to 20,10 adds no area.
    DamageTracker::merge(&pair, 1000, 1000);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0], (Box{0, 0, 20, 10}));
}

class PartialFrameTest : public render_test::RenderFixture {
protected:
    // Adds a 16 by 16 square centred on p, so a sprite at x = 400 spans 392 to 408.
    Sprite* square(Vec2 p, Color4B color) {
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(
            render_test::writeSolidPng("square.png", 16, 16, color));
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(p);
        scene->addChild(sprite);
        return sprite;
    }
};

TEST_F(PartialFrameTest, AStillScreenDrawsNothingAndAMovingSpriteOnlyAroundItself) {
    Director* director = Director::getInstance();
    Sprite* sprite = square(Vec2(100, 100), Color4B(255, 0, 0, 255));
    TestDriver::runFrames(1);
    EXPECT_TRUE(director->wasLastFrameShown());
    TestDriver::runFrames(1);
    EXPECT_FALSE(director->wasLastFrameShown()) << "nothing changed";
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0u);
    EXPECT_EQ(director->getLastRedrawnShare(), 0.0);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(100, 100)), 255, 0, 0)) << "the picture stays";

    // The old and new places are 16 by 16 each, 512 square units together, hence the small upper
    // bound on the share.
    sprite->setPosition(Vec2(300, 100));
    TestDriver::runFrames(1);
    EXPECT_TRUE(director->wasLastFrameShown());
    EXPECT_GT(director->getLastRedrawnShare(), 0.0);
    EXPECT_LT(director->getLastRedrawnShare(), 0.01);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(300, 100)), 255, 0, 0));
    EXPECT_FALSE(colorNear(TestDriver::pixelAt(Vec2(100, 100)), 255, 0, 0)) << "where it was is cleared";

    // Colour, opacity and visibility are changes too; an action moves it every frame.
    for (const auto& change :
         std::vector<std::function<void()>>{[&] { sprite->setColor(Color3B(0, 255, 0)); },
                                            [&] { sprite->setOpacity(100); }, [&] { sprite->setVisible(false); }}) {
        // The first frame must show the change and the second must be still again. The changes add
        // up, leaving the sprite green, translucent and hidden.
        change();
        TestDriver::runFrames(1);
        EXPECT_TRUE(director->wasLastFrameShown());
        TestDriver::runFrames(1);
        EXPECT_FALSE(director->wasLastFrameShown());
    }
    EXPECT_FALSE(colorNear(TestDriver::pixelAt(Vec2(300, 100)), 0, 255, 0)) << "hidden";
    sprite->setVisible(true);
    sprite->runAction(MoveBy::create(0.5f, Vec2(0, 200)));
    // The ten frames must fit within the half-second move, or the last ones would be still.
    // Showing the sprite again already makes the first one differ.
    for (int i = 0; i < 10; ++i) {
        TestDriver::runFrames(1);
        EXPECT_TRUE(director->wasLastFrameShown()) << "frame " << i << " of the move";
    }
}

// Two squares far apart drawn by one custom command, each reported as a part; counts its runs.
class TwoSquares : public Node {
public:
    static TwoSquares* create() { return createAutoreleased<TwoSquares>(&TwoSquares::init); }
    // The command is a member because the renderer is given its address and may run func after
    // draw returns, or not at all. Counting inside func therefore counts real drawing, not visits
    // to the node.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        command_.init(getGlobalZOrder(), transform);
        command_.func = [this] {
            ++runs;
            for (const Rect& r : squares_) {
                const Vec2 corners[4] = {Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMinY()),
                                         Vec2(r.getMaxX(), r.getMaxY()), Vec2(r.getMinX(), r.getMaxY())};
                DrawPrimitives::drawSolidPoly(corners, 4, Color4F(0.f, 0.f, 1.f, 1.f));
            }
        };
        // The numbers stay the same from frame to frame because the squares never change, so the
        // node itself gives no cause for a redraw.
        command_.setDamage(squares_[0], 1);
        command_.addDamagePart(squares_[1], 2);
        renderer->addCommand(&command_);
    }
    int runs = 0;

private:
    const Rect squares_[2] = {Rect(10, 10, 20, 20), Rect(400, 10, 20, 20)};
    CustomCommand command_;
};

TEST_F(PartialFrameTest, ACustomCommandIsLeftOutOfARectangleThatMeetsNoneOfItsParts) {
    Director* director = Director::getInstance();
    auto* squares = TwoSquares::create();
    scene->addChild(squares);
    Sprite* sprite = square(Vec2(200, 20), Color4B(255, 0, 0, 255));
    TestDriver::runFrames(2);
    // Drops the runs from the opening frames, which had to draw the squares.
    squares->runs = 0;
    // The sprite goes from x 192-208 to 202-218, clear of the squares at 10-30 and 400-420. Its
    // rows do overlap theirs, so a single box around both squares would be hit.
    sprite->setPosition(Vec2(210, 20));
    TestDriver::runFrames(1);
    EXPECT_TRUE(director->wasLastFrameShown());
    EXPECT_EQ(squares->runs, 0) << "the sprite moved between the parts, inside their union";
    // Now the sprite spans 392 to 408 and overlaps the second square from 400. The place it left
    // still meets neither, so one run is expected.
    sprite->setPosition(Vec2(400, 20));
    TestDriver::runFrames(1);
    EXPECT_EQ(squares->runs, 1) << "the sprite is over one of them";
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(395.5f, 20.5f)), 255, 0, 0));
    // Just right of the sprite, inside the cleared rectangle: blue again only if the part drew.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(408.5f, 20.5f)), 0, 0, 255));
}

TEST_F(PartialFrameTest, ForcedFullFramesAndReferenceDrawingRedrawEverythingEveryFrame) {
    Director* director = Director::getInstance();
    square(Vec2(100, 100), Color4B(0, 0, 255, 255));
    for (bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "reference drawing" : "full frames");
        Renderer* renderer = director->getRenderer();
        if (reference)
            renderer->setReferenceDrawing(true);
        else
            renderer->setFullFrames(true);
        // Nothing in the scene changes over these frames, so without the forced mode the last
        // would not be shown.
        TestDriver::runFrames(3);
        EXPECT_TRUE(director->wasLastFrameShown());
        EXPECT_EQ(director->getLastRedrawnShare(), 1.0);
        renderer->setReferenceDrawing(false);
        renderer->setFullFrames(false);
        // Only the second frame is checked, which leaves the first free to redraw after the mode
        // is switched off.
        TestDriver::runFrames(2);
        EXPECT_FALSE(director->wasLastFrameShown());
    }
}

}  // namespace
