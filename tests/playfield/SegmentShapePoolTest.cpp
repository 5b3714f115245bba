// The path's segment pool: shapes made in its slots and, once they are all taken, by the
// physics library; each goes back the way it came, and a slot given back is used again.
#include <vector>

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include "playfield/SegmentShapePool.h"

TEST(SegmentShapePoolTest, SlotsFirstThenTheLibraryAndEveryShapeGoesBackItsOwnWay) {
    cpSpace* space = cpSpaceNew();
    cpBody* body = cpSpaceGetStaticBody(space);
    SegmentShapePool pool(4);
    std::vector<cpShape*> shapes;
    for (int i = 0; i < 6; ++i) {
        cpShape* shape = pool.make(body, cpv(i, 0), cpv(i, 10), 2);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(pool.owns(shape), i < 4) << "shape " << i;
        EXPECT_TRUE(cpveql(cpSegmentShapeGetA(shape), cpv(i, 0)));
        EXPECT_TRUE(cpveql(cpSegmentShapeGetB(shape), cpv(i, 10)));
        EXPECT_EQ(cpSegmentShapeGetRadius(shape), 2);
        cpSpaceAddShape(space, shape);
        shapes.push_back(shape);
    }
    EXPECT_EQ(pool.inUse(), 4u);
    // A ball dropped on the segments stops on the first one: they collide as made.
    cpBody* ball = cpSpaceAddBody(space, cpBodyNew(1, cpMomentForCircle(1, 0, 1, cpvzero)));
    cpBodySetPosition(ball, cpv(0.5, 20));
    cpSpaceAddShape(space, cpCircleShapeNew(ball, 1, cpvzero));
    cpSpaceSetGravity(space, cpv(0, -100));
    for (int step = 0; step < 120; ++step) cpSpaceStep(space, 1.0 / 60);
    EXPECT_GT(cpBodyGetPosition(ball).y, 10);

    for (int i : {1, 4}) {
        cpSpaceRemoveShape(space, shapes[i]);
        pool.release(shapes[i]);
    }
    EXPECT_EQ(pool.inUse(), 3u);
    cpShape* again = pool.make(body, cpv(7, 0), cpv(7, 10), 2);
    EXPECT_EQ(again, shapes[1]) << "a slot given back is used again";
    cpSpaceAddShape(space, again);
    shapes[1] = again;
    shapes[4] = nullptr;
    for (cpShape* shape : shapes) {
        if (!shape) continue;
        cpSpaceRemoveShape(space, shape);
        pool.release(shape);
    }
    EXPECT_EQ(pool.inUse(), 0u);
    pool.release(nullptr);

    // Only the ball's own shape is left.
    std::vector<cpShape*> left;
    cpSpaceEachShape(
        space, [](cpShape* shape, void* data) { static_cast<std::vector<cpShape*>*>(data)->push_back(shape); }, &left);
    EXPECT_EQ(left.size(), 1u);
    for (cpShape* shape : left) {
        cpSpaceRemoveShape(space, shape);
        cpShapeFree(shape);
    }
    cpSpaceRemoveBody(space, ball);
    cpBodyFree(ball);
    cpSpaceFree(space);
}
