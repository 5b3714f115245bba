// What the playfield draws: one fill node per piece of the field, the decoration once, and
// the removed pieces sliding along their removal vectors as they fade.
#include <map>
#include <memory>

#include "PlayfieldFixture.h"

namespace {

int brightness(const tern::Color4B& c) { return (c.r + c.g + c.b) / 3; }

tern::PointArray* square(float x, float y, float size) {
    tern::PointArray* p = tern::PointArray::create(4);
    p->addControlPoint(tern::Vec2(x, y));
    p->addControlPoint(tern::Vec2(x + size, y));
    p->addControlPoint(tern::Vec2(x + size, y + size));
    p->addControlPoint(tern::Vec2(x, y + size));
    return p;
}

}  // namespace

TEST_F(PlayfieldTest, OneFillNodePerPieceAndTheDecorationOnce) {
    startLevel(1);
    std::vector<std::vector<tern::Vec2>> pieces;
    for (float x : {40.f, 240.f, 440.f}) pieces.push_back(square(x, 100, 100)->getControlPoints());
    setFieldPieces(pieces);
    layer->setUpFillTexture();
    EXPECT_EQ(fieldPiecesDrawn(), 3u);
    const tern::Array& fills = PlayfieldTestAccess::fieldFills(*layer);
    ASSERT_EQ(fills.count(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto* fill = fills.at<PRFilledPolygon>(i);
        EXPECT_EQ(fill->getParent(), layer);
        EXPECT_EQ(fill->getLocalZOrder(), PlayfieldZ::FieldFill);
        EXPECT_EQ(fill->getPosition(), tern::Vec2(0, 0));
        // The set's order: the first corner of each node's triangles lies in its own square.
        ASSERT_GT(fill->getVertexCount(), 0);
        const float x = fill->getTriangleVertices()[0];
        EXPECT_GE(x, 40 + 200 * i);
        EXPECT_LE(x, 140 + 200 * i);
    }

    auto countOf = [&](tern::Texture2D* texture) {
        int n = 0;
        for (tern::Node* child : layer->getChildren()) {
            auto* sprite = dynamic_cast<tern::Sprite*>(child);
            n += sprite && sprite->getTexture() == texture;
        }
        return n;
    };
    tern::Texture2D* flower = tern::Director::getInstance()->getTextureCache()->addImage("img_center_flower_bg.png");
    ASSERT_EQ(countOf(flower), 1);
    layer->createMainFrameBorder();
    layer->createMainFrameBorder();
    EXPECT_EQ(countOf(flower), 1);
    EXPECT_EQ(fieldPiecesDrawn(), 1u);
    size_t fillChildren = 0;
    for (tern::Node* child : layer->getChildren()) fillChildren += dynamic_cast<PRFilledPolygon*>(child) != nullptr;
    EXPECT_EQ(fillChildren, 2u);  // the field and the path node
}

TEST_F(PlayfieldTest, RemovedPieceSlidesAlongItsVectorWhileItFades) {
    startLevel(1);
    // Keep the field away from the piece so that the background shows around it.
    setField({{400, 700}, {600, 700}, {600, 1000}, {400, 1000}});
    layer->setUpFillTexture();
    parkBalls(tern::Vec2(500, 850));
    placeRunner(tern::Vec2(500, 800));
    const std::vector<tern::Vec2> probes = {{103, 150}, {108, 150}, {203, 150}, {208, 150},
                                            {147, 150}, {153, 150}, {247, 150}, {253, 150}};
    tern::TestDriver::runFrames(1);
    std::map<std::pair<float, float>, int> background;
    for (const tern::Vec2& p : probes) background[{p.x, p.y}] = brightness(tern::TestDriver::pixelAt(p));
    // How dark a probe is against the background there: 0 untouched, 1 black.
    auto darkness = [&](tern::Vec2 p) {
        const int bg = background[{p.x, p.y}];
        return 1.0 - static_cast<double>(brightness(tern::TestDriver::pixelAt(p))) / bg;
    };

    GPCPolygon piece(square(100, 100, 100));
    addFlyingPiece(piece, tern::Vec2(100, 0));

    // First frame: alpha 0.95, moved by 5.
    tern::TestDriver::runFrames(1);
    EXPECT_FLOAT_EQ(flyingPiecesOpacity(), 0.95f);
    EXPECT_NEAR(darkness({103, 150}), 0, 0.05);
    EXPECT_NEAR(darkness({108, 150}), 0.95, 0.05);
    EXPECT_NEAR(darkness({203, 150}), 0.95, 0.05);
    EXPECT_NEAR(darkness({208, 150}), 0, 0.05);

    // Tenth frame: alpha 0.5, moved by 50.
    tern::TestDriver::runFrames(9);
    EXPECT_NEAR(flyingPiecesOpacity(), 0.5f, 1e-5);
    EXPECT_NEAR(darkness({147, 150}), 0, 0.05);
    EXPECT_NEAR(darkness({153, 150}), 0.5, 0.08);
    EXPECT_NEAR(darkness({247, 150}), 0.5, 0.08);
    EXPECT_NEAR(darkness({253, 150}), 0, 0.05);

    // Gone after the twentieth drawn frame.
    tern::TestDriver::runFrames(11);
    EXPECT_EQ(piecesFlyingAway(), 0);
    EXPECT_EQ(flyingPieceHeading(0), tern::Vec2(0, 0)) << "the headings go with the pieces";
    EXPECT_NEAR(darkness({253, 150}), 0, 0.05);
}
