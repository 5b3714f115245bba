// The background is drawn only where the field does not cover it, and the two meet without a
// seam: every pixel of the screen is filled once, by the field or by the background.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PRKit/PRFilledPolygon.h"
#include "PlayfieldFixture.h"
#include "field/BackgroundOutsideField.h"
#include "field/FieldModel.h"

namespace {

using Corners = std::vector<tern::Vec2>;

tern::Size screenSize() {
    const tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    return tern::Size(std::trunc(visible.width), std::trunc(visible.height));
}

std::unique_ptr<GPCPolygonSet> fieldOf(const std::vector<Corners>& pieces) {
    tern::Array* lists = tern::Array::create();
    for (const Corners& corners : pieces) {
        tern::PointArray* points = tern::PointArray::create(corners.size());
        for (const tern::Vec2& p : corners) points->addControlPoint(p);
        lists->addObject(points);
    }
    return std::make_unique<GPCPolygonSet>(lists);
}

Corners box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

double contourArea(const Corners& c) {
    double twice = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const tern::Vec2& p = c[i];
        const tern::Vec2& q = c[(i + 1) % c.size()];
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(twice) / 2;
}

double exactArea(const GPCPolygonSet* field) {
    double sum = 0;
    for (int i = 0; i < field->count(); ++i) {
        const std::unique_ptr<GPCPolygon> contour(field->polygonAtIndex(i));
        sum += contourArea(contour->toArray()->getControlPoints());
    }
    return sum;
}

double trianglesArea(const PRFilledPolygon* fill) {
    double sum = 0;
    const float* v = fill->getTriangleVertices();
    for (int t = 0; t + 2 < fill->getVertexCount(); t += 3) {
        const double ax = v[2 * t], ay = v[2 * t + 1];
        const double bx = v[2 * t + 2], by = v[2 * t + 3];
        const double cx = v[2 * t + 4], cy = v[2 * t + 5];
        sum += std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
    }
    return sum;
}

// One opaque colour no picture of the game shows, so a pixel of it was filled by the test's draws.
tern::Texture2D* markerTexture() {
    std::vector<unsigned char> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 0;
        rgba[i + 1] = 255;
        rgba[i + 2] = 0;
        rgba[i + 3] = 255;
    }
    auto* texture = new tern::Texture2D();
    EXPECT_TRUE(texture->initWithData(rgba.data(), 8, 8, tern::Texture2D::PixelFormat::RGBA8888, false));
    texture->autorelease();
    return texture;
}

struct FieldCase {
    std::string name;
    std::vector<Corners> pieces;
};

std::vector<FieldCase> fieldCases() {
    const float h = screenSize().height;
    const float w = screenSize().width;
    return {
        {"the starting frame", {box(32, 32, w - 32, h - 32)}},
        // Corners off the pixel grid, corners of one piece on the edges of another's band
        // (T-junctions of the background's rectangles) and two pieces meeting at a corner.
        {"pieces off the grid",
         {{{32.5f, 40.25f},
           {300.75f, 40.25f},
           {300.75f, 500.5f},
           {150.125f, 500.5f},
           {150.125f, 900.3f},
           {32.5f, 900.3f}},
          box(320.5f, 100.3f, 600.7f, 300.9f),
          box(300.75f, 500.5f, 411.1f, 700.6f),
          box(420, 500.5f, 608, 900.3f)}},
        {"a piece reaching the screen's edges", {box(0, 1000, w, h), box(32, 32, 100, 999.5f)}},
        {"one thin strip", {box(32, 600, w - 32, 600.75f)}},
    };
}

}  // namespace

class BackgroundOutsideFieldTest : public PlayfieldTest {
protected:
    /// A screen drawing only a background of the marker colour and the field's fills of it, the
    /// way the playfield lays them out: both under one node, the background first.
    void showField(const GPCPolygonSet* field) {
        tern::Scene* screen = tern::Scene::create();
        holder = tern::Node::create();
        screen->addChild(holder);
        tern::Texture2D* marker = markerTexture();
        background = BackgroundOutsideField::create(screenSize(), marker);
        ASSERT_NE(background, nullptr);
        holder->addChild(background, PlayfieldZ::Background);
        tern::Array* nodes = tern::Array::create();
        const bool hidden = FieldModel::rebuildFill(holder, nodes, field, marker, PlayfieldZ::FieldFill);
        ASSERT_TRUE(hidden);
        fills.clear();
        for (tern::Ref* ref : *nodes) fills.push_back(static_cast<tern::Node*>(ref));
        background->leaveOut(field);
        tern::Director::getInstance()->runWithScene(screen);
    }

    /// For each pixel of the next frame, whether the marker colour was drawn there.
    std::vector<bool> markedPixels(bool backgroundShown, bool fieldShown) {
        background->setVisible(backgroundShown);
        for (tern::Node* fill : fills) fill->setVisible(fieldShown);
        tern::TestDriver::runFrames(1);
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = tern::TestDriver::readFramebuffer(&width, &height);
        std::vector<bool> marked(pixels.size() / 4);
        for (size_t i = 0; i < marked.size(); ++i)
            marked[i] = pixels[4 * i] == 0 && pixels[4 * i + 1] == 255 && pixels[4 * i + 2] == 0;
        return marked;
    }

    tern::Node* holder = nullptr;
    BackgroundOutsideField* background = nullptr;
    std::vector<tern::Node*> fills;  // children of holder
};

TEST_F(BackgroundOutsideFieldTest, EveryPixelIsFilledOnceByTheFieldOrTheBackground) {
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<GPCPolygonSet> field = fieldOf(c.pieces);
        showField(field.get());
        if (HasFatalFailure()) return;
        const std::vector<bool> underBackground = markedPixels(true, false);
        const std::vector<bool> underField = markedPixels(false, true);
        size_t twice = 0, seam = 0, fieldPixels = 0;
        for (size_t i = 0; i < underField.size(); ++i) {
            twice += underBackground[i] && underField[i];
            seam += !underBackground[i] && !underField[i];
            fieldPixels += underField[i];
        }
        EXPECT_GT(fieldPixels, 0u);
        EXPECT_EQ(twice, 0u) << "pixels the background fills under the field";
        EXPECT_EQ(seam, 0u) << "pixels neither fills";
        // Drawing for reference shows the background whole, under the field as well.
        tern::Director::getInstance()->getRenderer()->setReferenceDrawing(true);
        const std::vector<bool> wholeBackground = markedPixels(true, false);
        tern::Director::getInstance()->getRenderer()->setReferenceDrawing(false);
        size_t whole = 0;
        for (bool m : wholeBackground) whole += m;
        EXPECT_EQ(whole, wholeBackground.size());
    }
}

TEST_F(BackgroundOutsideFieldTest, DrawsTheScreenMinusTheFieldAndNothingMore) {
    const double screenArea = static_cast<double>(screenSize().width) * screenSize().height;
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<GPCPolygonSet> field = fieldOf(c.pieces);
        showField(field.get());
        if (HasFatalFailure()) return;
        double fieldArea = 0;
        for (const Corners& piece : c.pieces) fieldArea += contourArea(piece);
        EXPECT_DOUBLE_EQ(trianglesArea(background->getDrawnFill()), screenArea - fieldArea);
        EXPECT_DOUBLE_EQ(trianglesArea(background->getWholeFill()), screenArea);
    }
    // Nothing left out: the whole screen.
    background->leaveOut(nullptr);
    EXPECT_EQ(background->getDrawnFill(), background->getWholeFill());
}

TEST_F(BackgroundOutsideFieldTest, FieldThatMayShowWhatIsUnderItKeepsTheBackgroundWhole) {
    // A translucent pattern, or a hole in a piece (its fill covers the hole), would show the
    // background under the field: it must stay drawn there.
    std::vector<unsigned char> rgba(8 * 8 * 4, 128);
    auto* translucent = new tern::Texture2D();
    ASSERT_TRUE(translucent->initWithData(rgba.data(), 8, 8, tern::Texture2D::PixelFormat::RGBA8888, false));
    translucent->autorelease();
    tern::Node* parent = tern::Node::create();
    tern::Array* nodes = tern::Array::create();
    const std::unique_ptr<GPCPolygonSet> plain = fieldOf({box(32, 32, 300, 300)});
    EXPECT_FALSE(FieldModel::rebuildFill(parent, nodes, plain.get(), translucent, 0));
    EXPECT_TRUE(FieldModel::rebuildFill(parent, nodes, plain.get(), markerTexture(), 0));

    Corners hole = box(100, 100, 200, 200);
    std::reverse(hole.begin(), hole.end());
    const std::unique_ptr<GPCPolygonSet> ring = fieldOf({box(32, 32, 300, 300), hole});
    EXPECT_FALSE(FieldModel::rebuildFill(parent, nodes, ring.get(), markerTexture(), 0));
}

TEST_F(PlayfieldTest, BackgroundFollowsTheFieldThroughCutsAndResets) {
    startLevel(1);
    const tern::Size screen = screenSize();
    const double screenArea = static_cast<double>(screen.width) * screen.height;
    const BackgroundOutsideField* background = PlayfieldTestAccess::background(*layer);
    const PRFilledPolygon* drawn = background->getDrawnFill();
    ASSERT_NE(drawn, background->getWholeFill());
    const double frame = screenArea - contourArea(box(32, 32, screen.width - 32, screen.height - 32));
    EXPECT_DOUBLE_EQ(trianglesArea(drawn), frame);

    // Two pieces kept, a corner taken off (a piece flying away over the background).
    parkBalls(tern::Vec2(560, 1050));
    ballOfKind(BodyKind::Ball)->setPosition(tern::Vec2(150, 500));
    layPath({{{320.5f, 11}, Direction::Up}}, {320.5f, screen.height - 12});
    reachBorder();
    layPath({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    reachBorder();
    ASSERT_EQ(fieldPieces(), 2);
    ASSERT_EQ(piecesFlyingAway(), 1);
    EXPECT_DOUBLE_EQ(trianglesArea(drawn), screenArea - exactArea(&layer->view().field()));

    layer->resetCurrentLevel();
    EXPECT_DOUBLE_EQ(trianglesArea(drawn), frame);

    // Every round's pattern is opaque, so no level draws the background under its field.
    tern::Node* parent = tern::Node::create();
    tern::Array* nodes = tern::Array::create();
    for (int subLevel = 0; subLevel < 5; ++subLevel) {
        const char* pattern = MainGameLayer::fillTextureForSubLevel(subLevel);
        SCOPED_TRACE(pattern);
        EXPECT_TRUE(FieldModel::rebuildFill(parent, nodes, &layer->view().field(),
                                            tern::Director::getInstance()->getTextureCache()->addImage(pattern), 0));
    }
}
