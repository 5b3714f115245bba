// Windows of shapes no screen has: the level still gets a field the runner and the balls fit
// in (a 10000 x 100 window once gave one of negative height).
#include <string>
#include <vector>

#include "PlayfieldFixture.h"

namespace {

// Starts level 1 in headless windows from a 640 x 1 strip to an ordinary 640 x 1136 one and checks
// the walls, the area, the score and, after 120 frames, the places of the balls and the runner. A
// case sets up its window before the level and resets the driver after it. The teardown lets the
// base finish first and then sets up the default window again.
class WindowShapeTest : public PlayfieldTest {
protected:
    void TearDown() override {
        PlayfieldTest::TearDown();
        ASSERT_TRUE(tern::TestDriver::setUpHeadless());
    }
};

TEST_F(WindowShapeTest, AbsurdWindowsKeepAFieldThatHoldsTheLevel) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{10000, 100}, {4000, 200}, {640, 1}, {100, 10000}, {640, 1136}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(tern::TestDriver::setUpHeadless(c.width, c.height));
        startLevel(1, false);
        const std::vector<const cpShape*> walls = layer->view().frameWalls();
        ASSERT_EQ(walls.size(), 4u);
        // The checks rely on the order of frameWalls(): index 0 is the bottom wall and 1 the top.
        const cpVect bottomA = cpSegmentShapeGetA(walls[0]);
        const cpVect topA = cpSegmentShapeGetA(walls[1]);
        EXPECT_GT(topA.y - bottomA.y, 500.0) << "the walls leave room for the balls";
        EXPECT_GT(layer->view().startingArea(), 0.f);
        EXPECT_FLOAT_EQ(fieldArea(), layer->view().startingArea());
        EXPECT_EQ(scoreText(), "0.0");
        tern::TestDriver::runFrames(120);
        for (tern::PhysicsSprite* ball : allBalls()) {
            const tern::Vec2 p = ball->getPosition();
            EXPECT_TRUE(p.y > bottomA.y && p.y < topA.y) << p.x << ", " << p.y;
        }
        const tern::Vec2 r = runnerAt();
        EXPECT_TRUE(r.y >= bottomA.y - 1 && r.y <= topA.y + 1) << r.x << ", " << r.y;
        tern::TestDriver::reset();
    }
}

}  // namespace
