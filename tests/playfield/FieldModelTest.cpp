// The rules the playfield and the title's tutorial share: the band of a step, and which pieces
// of a cut field stay, which fly away and where to.
#include <cmath>

#include "PlayfieldFixture.h"
#include "field/FieldModel.h"

namespace {

tern::PointArray* outline(std::initializer_list<tern::Vec2> corners) {
    tern::PointArray* points = tern::PointArray::create(corners.size());
    for (const tern::Vec2& p : corners) points->addControlPoint(p);
    return points;
}

// A square 300 wide with a notch from the top, 100 wide and 200 deep: once the band below takes
// a strip off the bottom, the piece left has its centre in the notch, outside the former field.
GPCPolygonSet* notchedField() {
    const GPCPolygon c(
        outline({{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}}));
    return new GPCPolygonSet(&c);
}

GPCPolygonSet* bottomStrip() {
    const GPCPolygon band(FieldModel::bandCorners({-10, 10}, {310, 10}, 20));
    return new GPCPolygonSet(&band);
}

}  // namespace

TEST(FieldModelBand, AStepOfNoLengthHasABandOfNoArea) {
    const tern::PointArray* corners = FieldModel::bandCorners({50, 70}, {50, 70}, 40);
    ASSERT_EQ(corners->count(), 4u);
    for (const tern::Vec2& p : corners->getControlPoints()) EXPECT_EQ(p, tern::Vec2(50, 70));
    const GPCPolygon band(corners);
    EXPECT_EQ(band.area(), 0);
}

TEST_F(PlayfieldTest, CutPiecesStayWithABallOrFlyAwayByTheCallersFallback) {
    struct Case {
        const char* name;
        bool held;
        tern::Vec2 fallback;
    };
    // The playfield lets such a piece fade where it is, the tutorial sends it left.
    const Case cases[] = {
        {"playfield, nothing holds it", false, {0, 0}},
        {"tutorial, nothing holds it", false, {-60, 0}},
        {"a ball holds it", true, {-60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<GPCPolygonSet> field(notchedField());
        const std::unique_ptr<GPCPolygonSet> band(bottomStrip());
        GPCPolygonSet removed;
        tern::Color4F fade(0, 0, 0, 0.25f);
        tern::Array* holders = tern::Array::create();
        tern::Node* ball = tern::Node::create();
        ball->setPosition(c.held ? tern::Vec2(50, 50) : tern::Vec2(150, 200));
        holders->addObject(ball);

        const bool removedSomething =
            FieldModel::cutBand(field.get(), band.get(), holders, &removed, &fade, c.fallback);
        EXPECT_EQ(removedSomething, !c.held);
        EXPECT_EQ(field->count(), c.held ? 1 : 0);
        ASSERT_EQ(removed.count(), c.held ? 0 : 1);
        if (c.held) {
            EXPECT_FLOAT_EQ(field->area(), 300 * 280 - 100 * 200);
            EXPECT_FLOAT_EQ(fade.a, 0.25f) << "a cut that removes nothing leaves the fade alone";
        } else {
            EXPECT_EQ(removed.removalVectorAtIndex(0), c.fallback);
            EXPECT_EQ(fade.a, 1.0f) << "a removed piece restarts the fade";
        }
    }
}
