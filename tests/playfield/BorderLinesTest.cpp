// Border lines 20 outside the field's edges: lengthened at convex corners, shortened at
// concave ones, with short steps merged away.
#include <cmath>
#include <memory>

#include "PlayfieldFixture.h"
#include "playfield/SegmentContainer.h"

using Segment = std::array<float, 4>;

TEST_F(PlayfieldTest, StartingRectangleGetsFourLinesTwentyOutside) {
    startLevel(1);
    const float h = std::trunc(tern::Director::getInstance()->getVisibleSize().height);
    layer->restructBorderLine();
    const std::vector<Segment> expected = {
        {12, 12, 12, h - 12}, {12, 12, 628, 12}, {12, h - 12, 628, h - 12}, {628, 12, 628, h - 12}};
    EXPECT_EQ(borderSegments(), expected);
    for (const cpShape* shape : borderLineShapes()) {
        EXPECT_EQ(cpShapeGetCollisionType(shape), CollisionType::Border);
        EXPECT_EQ(cpSegmentShapeGetRadius(shape), static_cast<double>(1.2f));
        EXPECT_EQ(cpShapeGetElasticity(shape), 1.0);
        EXPECT_EQ(cpShapeGetFriction(shape), 1.0);
        EXPECT_EQ(MainGameLayer::bodyKind(cpShapeGetBody(shape)), BodyKind::LineBody);
        EXPECT_EQ(cpShapeGetSpace(shape), PlayfieldTestAccess::space(*layer));
    }
}

TEST_F(PlayfieldTest, LShapedContourMeetsAtTheConcaveCorner) {
    startLevel(1);
    setField({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
    layer->restructBorderLine();
    const std::vector<Segment> expected = {
        {-20, -20, -20, 120},  // left, both ends convex
        {-20, -20, 120, -20},  // bottom
        {-20, 120, 70, 120},   // top of the upright arm
        {70, 70, 70, 120},     // the inner upright, shortened at the concave corner
        {70, 70, 120, 70},     // the inner ledge, shortened at the concave corner
        {120, -20, 120, 70},   // right of the lower arm
    };
    EXPECT_EQ(borderSegments(), expected);
}

TEST_F(PlayfieldTest, ShortStepIsMergedIntoOneLine) {
    startLevel(1);
    // A 1-unit step up in the bottom edge at x 100.
    setField({{0, 0}, {100, 0}, {100, 1}, {200, 1}, {200, 100}, {0, 100}});
    layer->restructBorderLine();
    const std::vector<Segment> expected = {
        {-20, -20, -20, 120},
        {-20, -20, 220, -20},  // both bottom parts as one, at the y of the first (0)
        {-20, 120, 220, 120},
        {220, -19, 220, 120},  // the right edge starts above the step
    };
    EXPECT_EQ(borderSegments(), expected);
}

TEST_F(PlayfieldTest, ShortClosingEdgeStillGetsALine) {
    startLevel(1);
    // The closing edge (0, 1) -> (0, 0) is 1 long.
    setField({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 1}});
    layer->restructBorderLine();
    EXPECT_EQ(borderLineCount(), 5u);
}

TEST_F(PlayfieldTest, RebuildingReplacesEveryLineAndTwoContoursGiveTwoRings) {
    startLevel(1);
    const size_t withoutLines = shapesInSpace();
    layer->restructBorderLine();
    EXPECT_EQ(shapesInSpace(), withoutLines + 4);

    setFieldPieces({{{32, 32}, {200, 32}, {200, 500}, {32, 500}}, {{300, 32}, {600, 32}, {600, 500}, {300, 500}}});
    layer->restructBorderLine();
    EXPECT_EQ(borderLineCount(), 8u);
    // The four old lines are gone from the space, the eight new ones are in it.
    EXPECT_EQ(shapesInSpace(), withoutLines + 8);
    const std::vector<Segment> segments = borderSegments();
    EXPECT_NE(std::find(segments.begin(), segments.end(), Segment{220, 12, 220, 520}), segments.end());
    EXPECT_NE(std::find(segments.begin(), segments.end(), Segment{280, 12, 280, 520}), segments.end());
}

namespace {

int windingOf(const GPCPolygon& contour) {
    const double area = GPCPolygon::signedArea(&contour.getRecord()->contour[0]);
    return area > 0 ? 1 : (area < 0 ? -1 : 0);
}

// The border of a field as the plain rules make it, one contour at a time: every segment's
// neighbours found by testing it against every other, every containment question asked of
// every edge. What the rebuild makes, however it finds its answers, must be the same.
std::vector<Segment> plainBorder(MainGameLayer* layer) {
    std::vector<Segment> out;
    const GPCPolygonSet& field = layer->view().field();
    for (int i = 0; i < field.count(); ++i) {
        const std::unique_ptr<GPCPolygon> contour(field.polygonAtIndex(i));
        const std::vector<tern::Vec2> p = contour->toArray()->getControlPoints();
        if (p.empty()) continue;
        tern::PointArray* starts = tern::PointArray::create(p.size());
        tern::Array* edges = tern::Array::create();
        SegmentContainer::contourEdges(p, windingOf(*contour), starts, edges);
        for (const tern::Vec2& v : starts->getControlPoints()) {
            tern::Array* touching = MainGameLayer::countSegmentCrossOverPoint(v, edges);
            if (touching->count() != 2) continue;
            const int a = static_cast<tern::Integer*>(touching->objectAtIndex(0))->getValue();
            const int b = static_cast<tern::Integer*>(touching->objectAtIndex(1))->getValue();
            auto* first = edges->at<SegmentContainer>(a);
            auto* second = edges->at<SegmentContainer>(b);
            if (!first->canMergeWith(second)) continue;
            SegmentContainer* merged = MainGameLayer::combineTwoSegmentIntoOne(first, second, first->getDirection());
            edges->removeObjectAtIndex(std::max(a, b));
            edges->removeObjectAtIndex(std::min(a, b));
            edges->addObject(merged);
        }
        for (tern::Ref* ref : *edges) {
            auto* edge = static_cast<SegmentContainer*>(ref);
            cpShape* shape = layer->makeRealBorderFromSegment(edge, contour.get(), edge->getDirection());
            if (shape == nullptr) continue;
            const cpVect a = cpSegmentShapeGetA(shape), b = cpSegmentShapeGetB(shape);
            out.push_back({float(a.x), float(a.y), float(b.x), float(b.y)});
            PlayfieldTestAccess::freeShape(*layer, shape);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

GPCPolygonSet* rectangleSet(float x0, float y0, float x1, float y1) {
    tern::PointArray* corners = tern::PointArray::create(4);
    for (const tern::Vec2& c : {tern::Vec2(x0, y0), tern::Vec2(x1, y0), tern::Vec2(x1, y1), tern::Vec2(x0, y1)})
        corners->addControlPoint(c);
    const GPCPolygon polygon(corners);
    return new GPCPolygonSet(&polygon);
}

}  // namespace

// Fields with steps of a unit or half a unit (merged away), notches and thin walls: the rebuilt
// border equals the plain construction segment for segment.
TEST_F(PlayfieldTest, RebuiltBorderIsThePlainConstructionOnDetailedFields) {
    startLevel(1);
    srand48(2024);
    auto pick = [](double lo, double hi) {
        return static_cast<float>(std::floor((lo + drand48() * (hi - lo)) * 2) / 2);
    };
    int merges = 0;
    for (int round = 0; round < 400; ++round) {
        std::unique_ptr<GPCPolygonSet> field(rectangleSet(32, 32, 608, 900));
        for (int cut = static_cast<int>(drand48() * 12); cut >= 0; --cut) {
            const float x = pick(0, 640), y = pick(0, 940);
            // Some cuts stop a unit or half a unit from an earlier one, leaving short steps.
            const float w = drand48() < 0.3 ? pick(0.5, 2.5) : pick(20, 200);
            const float h = drand48() < 0.3 ? pick(0.5, 2.5) : pick(20, 300);
            const std::unique_ptr<GPCPolygonSet> notch(rectangleSet(x, y, x + w, y + h));
            field.reset(field->differenceWithPolygonSet(notch.get()));
        }
        PlayfieldTestAccess::replaceField(*layer, std::move(field));
        layer->restructBorderLine();
        const std::vector<Segment> rebuilt = borderSegments();
        EXPECT_EQ(rebuilt, plainBorder(layer)) << "round " << round;
        // The edges that get lines of their own unless merged.
        size_t edges = 0;
        for (int i = 0; i < layer->view().field().count(); ++i) {
            const std::unique_ptr<GPCPolygon> contour(layer->view().field().polygonAtIndex(i));
            tern::Array* kept = tern::Array::create();
            SegmentContainer::contourEdges(contour->toArray()->getControlPoints(), windingOf(*contour),
                                           tern::PointArray::create(4), kept);
            edges += kept->count();
        }
        if (rebuilt.size() < edges) ++merges;
        tern::AutoreleasePool::getInstance()->clear();
    }
    EXPECT_GT(merges, 5) << "no short step was merged: the fields never exercised it";
}

namespace {

// The border as the field grown by 20 has it: each edge moved 20 out, its ends where the moved
// neighbours cross it, so the lines meet exactly at the corners of the grown field. Vertices
// in line with their neighbours are dropped first. Fields with a step of 2 or less are not
// comparable (the rebuild flattens those on purpose): false for them.
bool grownBorder(const GPCPolygonSet& field, std::vector<Segment>& out) {
    out.clear();
    for (int i = 0; i < field.count(); ++i) {
        const std::unique_ptr<GPCPolygon> contour(field.polygonAtIndex(i));
        const int winding = windingOf(*contour);
        std::vector<tern::Vec2> all = contour->toArray()->getControlPoints(), p;
        const size_t n = all.size();
        auto cross = [](tern::Vec2 a, tern::Vec2 b) { return double(a.x) * b.y - double(a.y) * b.x; };
        for (size_t j = 0; j < n; ++j)
            if (cross(all[j] - all[(j + n - 1) % n], all[(j + 1) % n] - all[j]) != 0) p.push_back(all[j]);
        const size_t m = p.size();
        if (m < 4 || winding == 0) return false;
        // The outward normal of edge j (from p[j] to p[j + 1]), as whole units along x and y.
        auto normal = [&](size_t j) {
            const tern::Vec2 d = p[(j + 1) % m] - p[j];
            const float x = d.y > 0 ? 1.f : (d.y < 0 ? -1.f : 0.f), y = d.x > 0 ? -1.f : (d.x < 0 ? 1.f : 0.f);
            return tern::Vec2(x * winding, y * winding);
        };
        for (size_t j = 0; j < m; ++j) {
            const tern::Vec2 a = p[j], b = p[(j + 1) % m];
            // An edge of 2 or less is comparable only as the tip of a spike or the floor of a slot.
            const tern::Vec2 into = a - p[(j + m - 1) % m], onward = p[(j + 2) % m] - b;
            if (a.distance(b) <= 2 && double(into.x) * onward.x + double(into.y) * onward.y >= 0) return false;
            const tern::Vec2 here = normal(j), before = normal((j + m - 1) % m), after = normal((j + 1) % m);
            tern::Vec2 from(a.x + 20 * (here.x + before.x), a.y + 20 * (here.y + before.y));
            tern::Vec2 to(b.x + 20 * (here.x + after.x), b.y + 20 * (here.y + after.y));
            // Ordered by the edge's ends, as the rebuild orders them: a short edge between two
            // concave corners gets a line whose ends have crossed.
            if (a.x > b.x || a.y > b.y) std::swap(from, to);
            out.push_back({from.x, from.y, to.x, to.y});
        }
    }
    std::sort(out.begin(), out.end());
    return true;
}

// Whether some edge of the field would get another line (or none) if it probed the contour
// instead of reading its turns and winding: a probe 5 past a corner, or 2.5 to a side, that
// lands past a field or a gap thinner than that.
bool probesMisreadAnEdge(MainGameLayer* layer, const GPCPolygonSet& field) {
    auto line = [&](SegmentContainer* edge, GPCPolygon* contour) {
        cpShape* shape = layer->makeRealBorderFromSegment(edge, contour, edge->getDirection());
        if (shape == nullptr) return Segment{NAN, NAN, NAN, NAN};
        const cpVect a = cpSegmentShapeGetA(shape), b = cpSegmentShapeGetB(shape);
        PlayfieldTestAccess::freeShape(*layer, shape);
        return Segment{float(a.x), float(a.y), float(b.x), float(b.y)};
    };
    for (int i = 0; i < field.count(); ++i) {
        const std::unique_ptr<GPCPolygon> contour(field.polygonAtIndex(i));
        const std::vector<tern::Vec2> p = contour->toArray()->getControlPoints();
        for (size_t j = 0; j < p.size(); ++j) {
            const size_t k = (j + 1) % p.size();
            const Segment byTurn =
                line(SegmentContainer::createContourEdge(p, j, k, windingOf(*contour)), contour.get());
            const Segment byProbe = line(SegmentContainer::create(p[j], p[k]), contour.get());
            if (byTurn != byProbe) return true;
        }
    }
    return false;
}

GPCPolygonSet* fieldWithout(const std::vector<std::array<float, 4>>& cuts) {
    std::unique_ptr<GPCPolygonSet> field(rectangleSet(0, 0, 400, 300));
    for (const auto& [x0, y0, x1, y1] : cuts) {
        const std::unique_ptr<GPCPolygonSet> cut(rectangleSet(x0, y0, x1, y1));
        field.reset(field->differenceWithPolygonSet(cut.get()));
    }
    return field.release();
}

// The same field with every contour running the other way round.
GPCPolygonSet* reversed(const GPCPolygonSet& field) {
    tern::Array* lists = tern::Array::create();
    for (int i = 0; i < field.count(); ++i) {
        const std::unique_ptr<GPCPolygon> contour(field.polygonAtIndex(i));
        std::vector<tern::Vec2> p = contour->toArray()->getControlPoints();
        tern::PointArray* points = tern::PointArray::create(p.size());
        for (auto v = p.rbegin(); v != p.rend(); ++v) points->addControlPoint(*v);
        lists->addObject(points);
    }
    return new GPCPolygonSet(lists);
}

}  // namespace

// Walls of field thinner than the corner probe reaches, between two cuts: every line still
// ends where the grown field's corner is, however the wall lies and whichever way the
// contours run.
TEST_F(PlayfieldTest, ThinWallsGetTheGrownFieldsLines) {
    startLevel(1);
    for (const float w : {0.5f, 1.67f, 3.67f, 4.99f}) {
        const struct {
            const char* name;
            std::vector<std::array<float, 4>> cuts;
        } cases[] = {
            // A bay from the left under a wall that bridges to a block above the bay.
            {"horizontal bridge", {{-10, 100, 300, 200}, {100, 200 + w, 250, 310}}},
            // A slot from the top and one from the bottom, a wall between them.
            {"vertical wall between slots", {{100, 100, 200, 310}, {200 + w, -10, 300, 250}}},
            // A notch under a wall whose left end is free (its end edge is the wall's width).
            {"notch under a free wall",
             {{-10, 137, 343.27f, 227}, {-10, 227 + w, 216, 310}, {-10, 100, 100.333f, 310}}},
            // A slot from the right, and beside it a block cut away from the left.
            {"slot beside a cut-away block", {{180, 60, 410, 240}, {-10, 60, 180 - w, 320}}},
        };
        for (const auto& c : cases) {
            for (const bool flip : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", wall " + std::to_string(w) + (flip ? ", clockwise" : ""));
                std::unique_ptr<GPCPolygonSet> field(fieldWithout(c.cuts));
                if (flip) field.reset(reversed(*field));
                PlayfieldTestAccess::replaceField(*layer, std::move(field));
                std::vector<Segment> grown;
                ASSERT_TRUE(grownBorder(layer->view().field(), grown));
                ASSERT_TRUE(probesMisreadAnEdge(layer, layer->view().field()))
                    << "no edge of the field misleads a probe";
                layer->restructBorderLine();
                EXPECT_EQ(borderSegments(), grown);
            }
        }
    }
}

// Fields after random cuts, many of them leaving walls or gaps thinner than 5 beside an
// earlier cut: wherever every edge is longer than 2, the border is the grown field's.
TEST_F(PlayfieldTest, BorderAfterRandomCutsIsTheGrownFields) {
    startLevel(1);
    srand48(27);
    auto third = [](double lo, double hi) {
        return static_cast<float>(std::floor((lo + drand48() * (hi - lo)) * 3) / 3);
    };
    const float gaps[] = {0.5f, 1.67f, 3.67f, 4.99f};
    int compared = 0, misreadByProbe = 0;
    for (int round = 0; round < 300; ++round) {
        std::unique_ptr<GPCPolygonSet> field(rectangleSet(32, 32, 608, 900));
        std::vector<std::array<float, 4>> cuts;
        for (int cut = 1 + static_cast<int>(drand48() * 6); cut > 0; --cut) {
            std::array<float, 4> r;
            if (!cuts.empty() && drand48() < 0.6) {
                // Beside an earlier cut, a thin gap away from one of its sides.
                const std::array<float, 4>& near = cuts[static_cast<size_t>(drand48() * cuts.size())];
                const float gap = gaps[static_cast<size_t>(drand48() * 4)];
                const float depth = third(40, 300), from = third(0, 500), length = third(40, 400);
                switch (static_cast<int>(drand48() * 4)) {
                    case 0:
                        r = {near[2] + gap, from, near[2] + gap + depth, from + length};
                        break;
                    case 1:
                        r = {near[0] - gap - depth, from, near[0] - gap, from + length};
                        break;
                    case 2:
                        r = {from, near[3] + gap, from + length, near[3] + gap + depth};
                        break;
                    default:
                        r = {from, near[1] - gap - depth, from + length, near[1] - gap};
                        break;
                }
            } else {
                const float x = third(0, 600), y = third(0, 900);
                r = {x, y, x + third(40, 300), y + third(40, 400)};
            }
            cuts.push_back(r);
            const std::unique_ptr<GPCPolygonSet> notch(rectangleSet(r[0], r[1], r[2], r[3]));
            field.reset(field->differenceWithPolygonSet(notch.get()));
        }
        std::vector<Segment> grown;
        if (field->count() == 0 || !grownBorder(*field, grown)) continue;
        ++compared;
        misreadByProbe += probesMisreadAnEdge(layer, *field);
        PlayfieldTestAccess::replaceField(*layer, std::move(field));
        layer->restructBorderLine();
        EXPECT_EQ(borderSegments(), grown) << "round " << round;
        tern::AutoreleasePool::getInstance()->clear();
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(misreadByProbe, 20) << "too few fields thin enough somewhere to mislead a probe";
}

// A spike of field 1.25 wide hanging from a piece: its tip is shorter than 2 but gets its own
// line, and its two faces are not merged into one (they face opposite ways), so the lines ring
// the spike as the grown field does instead of leaving it open or crossing the piece.
TEST_F(PlayfieldTest, ThinSpikeIsRingedLikeTheGrownField) {
    startLevel(1);
    setField({{32, 1004},
              {32, 223},
              {33.25f, 223},
              {33.25f, 685.75f},
              {266.5f, 685.75f},
              {266.5f, 804},
              {200, 804},
              {200, 1004}});
    layer->restructBorderLine();
    const std::vector<Segment> expected = {
        {12, 203, 12, 1024},             // the piece's and the spike's left side
        {12, 203, 53.25f, 203},          // the spike's tip
        {12, 1024, 220, 1024},           // top
        {53.25f, 203, 53.25f, 665.75f},  // the spike's right side, shortened where it meets the piece
        {53.25f, 665.75f, 286.5f, 665.75f},
        {220, 824, 220, 1024},
        {220, 824, 286.5f, 824},
        {286.5f, 665.75f, 286.5f, 824},
    };
    EXPECT_EQ(borderSegments(), expected);
}

namespace {

void cutAway(MainGameLayer* layer, std::initializer_list<std::array<float, 4>> blocks) {
    for (const auto& [x0, y0, x1, y1] : blocks) {
        const std::unique_ptr<GPCPolygonSet> block(rectangleSet(x0, y0, x1, y1));
        PlayfieldTestAccess::replaceField(
            *layer, std::unique_ptr<GPCPolygonSet>(layer->view().field().differenceWithPolygonSet(block.get())));
    }
    layer->restructBorderLine();
}

}  // namespace

// A wall 3.67 thick over a notch, bridging from the field on the right to a column on the
// left. A runner cutting left just under the wall passes the notch's side (its line stops 20
// short of the wall) and goes on to the column's far line, so the band takes the whole wall.
TEST_F(PlayfieldTest, CutUnderAThinWallTakesTheWholeWall) {
    startLevel(1);
    parkBalls(tern::Vec2(500, 300));
    layer->addNormalObjectToPos(tern::Vec2(520, 850));  // the field above the band, right
    layer->addNormalObjectToPos(tern::Vec2(100, 850));  // the column
    cutAway(layer, {{0, 537, 443.27f, 727}, {200.333f, 730.667f, 443.27f, 2000}});
    const float before = fieldArea();

    placeRunner(tern::Vec2(620, 715));
    swipeToward(Direction::Left);
    ASSERT_TRUE(runUntil([&] { return cutInProgress(); }, 20));
    ASSERT_TRUE(runUntil([&] { return !cutInProgress(); }, 300));
    EXPECT_FALSE(levelOver());
    // The line 20 left of the column.
    EXPECT_NEAR(runnerAt().x, 12.f, 2.5f);
    EXPECT_FALSE(fieldCovers(tern::Vec2(300, 729))) << "a sliver of the wall was left";
    EXPECT_EQ(piecesFlyingAway(), 0);
    // The band, y 695 to 735: the field on the right, the whole wall, the column's foot.
    EXPECT_NEAR(before - fieldArea(), (608 - 443.27f) * 40 + (443.27f - 200.333f) * 3.667f + (200.333f - 32) * 8, 2.f);
}

// A wall 1.67 thick between a cut-away block and a slot. The block's floor meets the wall at an
// inside corner, so its line stops 20 short of the wall: a runner coming down beside the wall
// goes on into the field and cuts, instead of stopping over the floor.
TEST_F(PlayfieldTest, RunnerBesideAThinWallGoesOnPastTheFloorsLine) {
    startLevel(1);
    parkBalls(tern::Vec2(200, 300));
    cutAway(layer, {{0, 670.667f, 471.333f, 2000}, {473, 400, 700, 800}});
    placeRunner(tern::Vec2(460, 880));
    swipeToward(Direction::Down);
    ASSERT_TRUE(runUntil([&] { return cutInProgress(); }, 40));
    ASSERT_TRUE(runUntil([&] { return !cutInProgress(); }, 300));
    EXPECT_FALSE(levelOver());
    // The bottom line, 20 under the field.
    EXPECT_NEAR(runnerAt().y, 12.f, 2.5f);
    EXPECT_FALSE(fieldCovers(tern::Vec2(472, 700))) << "the wall was left standing";
    EXPECT_TRUE(fieldCovers(tern::Vec2(200, 500)));
}
