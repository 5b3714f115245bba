// What marks danger on the field: a pulsing warning edge round the path being cut (the band's
// own fill stays as it is inside it), and a glow that finds the small runner on any ground.
#include <algorithm>
#include <vector>

#include "PlayfieldFixture.h"
#include "playfield/PathEdge.h"
#include "playfield/RunnerHalo.h"

using namespace tern;

namespace {

bool sameColour(Color4B a, Color4B b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 12; }

// Warm and saturated: the edge's red to orange, nothing of the field patterns' pastels.
bool warning(Color4B c) { return c.r > 200 && c.b < 110 && c.r - c.b > 130; }

}  // namespace

TEST_F(PlayfieldTest, ThePathBeingCutHasAPulsingWarningEdgeOutsideItsBand) {
    // Level 2: the red pattern, where a red line alone would be lost. Pixels along one row are
    // compared with the same pixels before the cut, since the pattern itself has warm stripes.
    startLevel(2);
    parkBalls(Vec2(520, 900));
    TestDriver::runFrames(1);
    const float row = 300;
    std::vector<Color4B> before;
    for (float x = 200.5f; x < 250; x += 1) before.push_back(TestDriver::pixelAt(Vec2(x, row)));
    auto changed = [&](float x) { return !sameColour(TestDriver::pixelAt(Vec2(x, row)), before[size_t(x - 200)]); };

    // A cut up from the bottom wall at x 200: its band spans x 180 to 220.
    beginCutAt(200);
    placeRunner(Vec2(200, 500));
    TestDriver::runFrames(1);
    ASSERT_TRUE(pathIsDrawn());
    EXPECT_FALSE(warning(TestDriver::pixelAt(Vec2(205, row)))) << "the band's fill stays";
    EXPECT_FALSE(changed(240.5f)) << "the field further out is untouched";

    // Outside the band, the edge is wide enough to see on a 360-pixel phone (over 5 design
    // units, 2.8 pixels there): the warning colour, then the drawings' ink at its outer rim.
    int wide = 0, ink = 0;
    for (float x = 220.5f; x < 232; x += 1) {
        if (!changed(x)) continue;
        const Color4B c = TestDriver::pixelAt(Vec2(x, row));
        wide += warning(c);
        ink += c.r < 70 && c.g < 70 && c.b < 100;
    }
    EXPECT_GE(wide, 3);
    EXPECT_GE(ink, 1);

    // It pulses: over half a second its colour swings from red to orange and back.
    const Vec2 edge(222.5f, row);
    int lowestGreen = 255, highestGreen = 0;
    for (int frame = 0; frame < 30; ++frame) {
        placeRunner(Vec2(200, 500));
        TestDriver::runFrames(1);
        const Color4B c = TestDriver::pixelAt(edge);
        ASSERT_TRUE(warning(c)) << "frame " << frame;
        lowestGreen = std::min<int>(lowestGreen, c.g);
        highestGreen = std::max<int>(highestGreen, c.g);
    }
    EXPECT_GT(highestGreen - lowestGreen, 80);

    // The cut over, the edge goes with the band.
    reachBorder();
    TestDriver::runFrames(25);
    EXPECT_FALSE(warning(TestDriver::pixelAt(Vec2(205, row))));
    EXPECT_FALSE(PlayfieldTestAccess::pathEdge(*layer)->isVisible());
}

TEST_F(PlayfieldTest, TheRunnerGlowsWhereverItGoes) {
    startLevel(1);
    parkBalls(Vec2(520, 900));
    RunnerHalo* halo = nullptr;
    for (Node* child : layer->getChildren())
        if (auto* h = dynamic_cast<RunnerHalo*>(child)) halo = h;
    ASSERT_NE(halo, nullptr);
    // Over two and a half times the runner's drawn size, and under it.
    const float runnerSize = layer->view().runner().getContentSize().width * layer->view().runner().getScale();
    EXPECT_GE(halo->getContentSize().width * halo->getScale(), 2.5f * runnerSize);

    for (const Vec2 at : {Vec2(16, 300), Vec2(320, 600)}) {  // on the cleared frame, over the field
        placeRunner(at);
        TestDriver::runFrames(1);
        EXPECT_EQ(halo->getPosition(), layer->view().runnerPosition());
        // Beside the runner, the glow shows against the ground as it is without it.
        const Vec2 beside = at + Vec2(0, runnerSize * 0.8f);
        const Color4B glowing = TestDriver::pixelAt(beside);
        halo->setOpacity(0);
        TestDriver::runFrames(1);
        const Color4B plain = TestDriver::pixelAt(beside);
        halo->setOpacity(255);
        EXPECT_GT(std::abs(glowing.r - plain.r) + std::abs(glowing.g - plain.g) + std::abs(glowing.b - plain.b), 40)
            << "at " << at.x << ", " << at.y;
    }
}
