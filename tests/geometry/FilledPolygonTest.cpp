// The textured fill node: texture coordinates, blend factors, replacing points, the assertion
// reports, one draw call per node, clean-up, and a seamless pattern across two nodes.
#include <gtest/gtest.h>

#include <vector>

#include "PRKit/PRFilledPolygon.h"
#include "PRKit/PRTesselTriangulator.h"
#include "SceneFixture.h"
#include "tern.h"

namespace {

// Straight-alpha RGBA, top row first; `stripe` px wide checker of two opaque colours.
std::vector<unsigned char> checker(int width, int height, int stripe) {
    // The cast makes the whole product a size_t, so a large image cannot overflow int; the row
    // offset below does the same.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // Integer division numbers the squares and the parity of the sum picks the colour.
            // With stripe 4, pixel (4, 0) gives 1 + 0, odd, so blue; (4, 4) gives 1 + 1, even, so
            // red. A stripe of 0 would divide by zero.
            const bool first = ((c / stripe) + (r / stripe)) % 2 == 0;
            unsigned char* px = &rgba[(static_cast<size_t>(r) * width + c) * 4];
            px[0] = first ? 255 : 0;
            px[1] = 0;
            px[2] = first ? 0 : 255;
            px[3] = 255;
        }
    return rgba;
}

// The caller owns the returned reference and must release it. A failed upload is recorded but does
// not stop the test, so the pointer comes back either way.
tern::Texture2D* newTexture(int width, int height, bool premultiply, int stripe = 4) {
    auto* texture = new tern::Texture2D();
    const std::vector<unsigned char> rgba = checker(width, height, stripe);
    // Every pixel is opaque, so multiplying by alpha would change no colour: the two modes differ
    // in their blend factors, not in how the pattern looks.
    EXPECT_TRUE(texture->initWithData(rgba.data(), width, height, tern::Texture2D::PixelFormat::RGBA8888, premultiply));
    return texture;
}

Vector2dVector square(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

class FilledPolygonTest : public ::testing::Test {
protected:
    void SetUp() override {
        straight = newTexture(64, 32, false);
        premultiplied = newTexture(64, 32, true);
        // The director is shared between tests, so the scale is saved here and put back in
        // TearDown, which runs even when a failed ASSERT leaves the test body early.
        scale = tern::Director::getInstance()->getContentScaleFactor();
    }
    void TearDown() override {
        tern::Director::getInstance()->setContentScaleFactor(scale);
        tern::TestDriver::reset();
        straight->release();
        premultiplied->release();
    }

    // Runs one frame with the nodes as children of a new scene; returns the frame's draw calls
    // (of the whole frame: one drawing only what changed would leave the still nodes out).
    size_t drawnBatchesWith(const std::vector<tern::Node*>& nodes) {
        // Stays alive to the end of the function, so it covers both the frames run and the count
        // read after them.
        const test_support::FullFrames whole;
        tern::Scene* scene = tern::Scene::create();
        for (tern::Node* n : nodes) scene->addChild(n);
        auto* director = tern::Director::getInstance();
        // Tests call this once for a baseline and again with their nodes, so a scene may already
        // be running and then has to be replaced.
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        tern::TestDriver::runFrames(2);
        return director->getRenderer()->getDrawnBatches();
    }

    tern::Texture2D* straight = nullptr;
    tern::Texture2D* premultiplied = nullptr;
    float scale = 1.f;
};

// Exact float comparison is enough because the tests look up corners they passed in themselves. A
// corner shared by two triangles is stored more than once and the first match is returned. With no
// vertices the array, then null, is never read. Callers must rule out -1 before using the index.
int indexOfVertex(const PRFilledPolygon* node, float x, float y) {
    for (int i = 0; i < node->getVertexCount(); ++i)
        if (node->getTriangleVertices()[2 * i] == x && node->getTriangleVertices()[2 * i + 1] == y) return i;
    return -1;
}

// The expected values follow u = x * scale / 64 and v = 1 - y * scale / 64. For (32, 16) at scale
// 2 that is 64 / 64 = 1 and 1 - 32 / 64 = 0.5. Dividing by the height instead would give v = 0
// there.
TEST_F(FilledPolygonTest, TextureCoordinatesUseTheWidthForBothAxes) {
    // The node is the box (0, 0)-(w, h); the texture is 64 x 32 pixels.
    struct Case {
        float scale;
        float w, h;
        float x, y;
        float u, v;
    } cases[] = {
        {1.f, 64, 64, 64, 64, 1.0f, 0.0f},  // the 32-pixel height plays no part
        {1.f, 32, 16, 32, 16, 0.5f, 0.75f}, {2.f, 32, 16, 32, 16, 1.0f, 0.5f}, {1.f, 32, 16, 0, 0, 0.f, 1.f},
        {1.f, 96, 16, 96, 16, 1.5f, 0.75f},  // not reduced to 0..1: the repeat tiles it
    };
    for (const Case& c : cases) {
        // Set before the node is built, so that this scale is in force when the coordinates are
        // worked out.
        tern::Director::getInstance()->setContentScaleFactor(c.scale);
        PRFilledPolygon* node =
            PRFilledPolygon::filledPolygonWithPointsAndTexture({{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}}, straight);
        ASSERT_NE(node, nullptr);
        const int i = indexOfVertex(node, c.x, c.y);
        ASSERT_GE(i, 0);
        EXPECT_FLOAT_EQ(node->getTextureCoordinates()[2 * i], c.u) << c.x << "," << c.y << " at scale " << c.scale;
        EXPECT_FLOAT_EQ(node->getTextureCoordinates()[2 * i + 1], c.v) << c.x << "," << c.y << " at scale " << c.scale;
    }
}

TEST_F(FilledPolygonTest, BlendFactorsFollowTheTexturesAlphaMode) {
    struct Case {
        const char* name;
        tern::Texture2D* texture;
        GLenum src, dst;
    } cases[] = {
        {"premultiplied", premultiplied, 1, 0x0303},
        {"straight", straight, 0x0302, 0x0303},
        {"none", nullptr, 0x0302, 0x0303},
    };
    for (const Case& c : cases) {
        PRFilledPolygon* node = PRFilledPolygon::filledPolygonWithPointsAndTexture(square(0, 0, 10, 10), straight);
        // Clears the factors chosen at construction; otherwise the straight and null cases could
        // pass without setTexture doing anything.
        node->setBlendFunc(GL_ZERO, GL_ZERO);
        node->setTexture(c.texture);
        EXPECT_EQ(node->getBlendFunc().src, c.src) << c.name;
        EXPECT_EQ(node->getBlendFunc().dst, c.dst) << c.name;
        EXPECT_EQ(node->getTexture(), c.texture) << c.name;
    }
    PRFilledPolygon* node = PRFilledPolygon::filledPolygonWithPointsAndTexture(square(0, 0, 10, 10), premultiplied);
    // Factors set by hand after the texture must stand, even where they differ from what the
    // texture's alpha mode would choose.
    node->setBlendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_EQ(node->getBlendFunc(), (tern::BlendFunc{GL_SRC_ALPHA, GL_ONE}));
}

TEST_F(FilledPolygonTest, SetPointsReplacesTrianglesAndKeepsTextureAndBlend) {
    PRFilledPolygon* node = PRFilledPolygon::filledPolygonWithPointsAndTexture(square(0, 0, 10, 10), straight);
    // Four corners make two triangles, stored as three separate vertices each.
    ASSERT_EQ(node->getVertexCount(), 6);
    // Differs from the pair a straight texture selects, so setPoints choosing the factors afresh
    // would show below.
    node->setBlendFunc(GL_ONE, GL_ONE);

    node->setPoints({{0, 0}, {64, 0}, {0, 32}});
    EXPECT_EQ(node->getVertexCount(), 3);
    const int i = indexOfVertex(node, 64, 0);
    ASSERT_GE(i, 0);
    EXPECT_FLOAT_EQ(node->getTextureCoordinates()[2 * i], 1.f);
    EXPECT_EQ(node->getTexture(), straight);
    EXPECT_EQ(node->getBlendFunc(), (tern::BlendFunc{GL_ONE, GL_ONE}));

    // Points on one line enclose no area, so the old triangles must go and the array must be null,
    // not just counted as empty.
    node->setPoints({{0, 0}, {5, 0}, {10, 0}});
    EXPECT_EQ(node->getVertexCount(), 0);
    EXPECT_EQ(node->getTriangleVertices(), nullptr);
    node->setPoints({});
    EXPECT_EQ(node->getVertexCount(), 0);
    // The repeated (10, 0) stops the clipping after one triangle; the same outline without it
    // would give 6 vertices.
    node->setPoints({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(node->getVertexCount(), 3);  // what the clipping found before it gave up
}

// The baseline takes out whatever an empty scene draws. The counts are unsigned, so a result below
// the baseline would wrap to a huge number and fail too. Both nodes share a texture and blend mode
// yet must count as two, and the L shape's several triangles as one.
TEST_F(FilledPolygonTest, OneDrawCallPerNodeAndNoneWithoutTriangles) {
    const size_t baseline = drawnBatchesWith({});
    PRFilledPolygon* a = PRFilledPolygon::filledPolygonWithPointsAndTexture(square(0, 0, 100, 100), straight);
    PRFilledPolygon* b = PRFilledPolygon::filledPolygonWithPointsAndTexture(
        {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, straight);
    EXPECT_EQ(drawnBatchesWith({a, b}) - baseline, 2u);

    PRFilledPolygon* collinear =
        PRFilledPolygon::filledPolygonWithPointsAndTexture({{0, 0}, {5, 0}, {10, 0}}, straight);
    PRFilledPolygon* two = PRFilledPolygon::filledPolygonWithPointsAndTexture({{0, 0}, {5, 0}}, straight);
    EXPECT_EQ(drawnBatchesWith({collinear, two}) - baseline, 0u);
}

TEST_F(FilledPolygonTest, MissingTextureOrProgramIsReportedAndNotDrawn) {
    const size_t baseline = drawnBatchesWith({});
    tern::LogCapture log;
    PRFilledPolygon* noTexture = PRFilledPolygon::filledPolygonWithPointsAndTexture(square(0, 0, 50, 50), nullptr);
    ASSERT_NE(noTexture, nullptr);
    EXPECT_TRUE(log.contains("Assert failed: NO TEXTURE SET"));
    EXPECT_EQ(noTexture->getVertexCount(), 6);

    PRFilledPolygon* noProgram = PRFilledPolygon::filledPolygonWithPointsAndTexture(square(0, 0, 50, 50), straight);
    noProgram->setGLProgram(nullptr);
    // Drops the messages logged so far, so the match below has to come from drawing the nodes.
    log.clear();
    EXPECT_EQ(drawnBatchesWith({noTexture, noProgram}) - baseline, 0u);
    EXPECT_TRUE(log.contains("Assert failed: No shader program set for this node"));
}

// Counts its own destruction in an int owned by the test, which must outlive the object.
class CountedTriangulator : public PRTesselTriangulator {
public:
    explicit CountedTriangulator(int* deleted) : deleted_(deleted) {}
    ~CountedTriangulator() override { ++*deleted_; }

private:
    int* deleted_;
};

TEST_F(FilledPolygonTest, CleanupGivesUpTextureTriangulatorAndArrays) {
    int deleted = 0;
    const unsigned before = straight->getReferenceCount();
    // The test keeps no pointer to the triangulator and never releases it: the node takes over the
    // new object's reference.
    PRFilledPolygon* node = PRFilledPolygon::filledPolygonWithPointsAndTextureUsingTriangulator(
        square(0, 0, 10, 10), straight, new CountedTriangulator(&deleted));
    // Keeps the node alive through cleanup so its getters can still be read; the release further
    // down balances it.
    node->retain();
    EXPECT_EQ(straight->getReferenceCount(), before + 1);
    node->cleanup();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(node->getTexture(), nullptr);
    EXPECT_EQ(node->getVertexCount(), 0);
    EXPECT_EQ(node->getTriangleVertices(), nullptr);
    EXPECT_EQ(node->getTextureCoordinates(), nullptr);
    EXPECT_EQ(straight->getReferenceCount(), before);
    node->release();
    // Destroying the node after cleanup must not give up the triangulator a second time.
    EXPECT_EQ(deleted, 1);
}

// Two nodes at the origin with a gap between them: the pattern on the right-hand node continues
// the left-hand one's, as if the gap were filled, because the repeat is anchored at the origin
// and not at each polygon.
TEST_F(FilledPolygonTest, TwoNodesAtTheOriginShowOneSeamlessPattern) {
    tern::Director::getInstance()->setContentScaleFactor(1.f);
    // Two 4-pixel squares each way make exactly one period, so the 8-pixel texture repeats without
    // a seam.
    tern::Texture2D* stripes = newTexture(8, 8, true, 4);
    // The right-hand piece starts at x = 123, off the pattern's 4-point phase, so a pattern
    // anchored at the polygon would show up shifted.
    PRFilledPolygon* left = PRFilledPolygon::filledPolygonWithPointsAndTexture(square(10, 10, 100, 100), stripes);
    PRFilledPolygon* right = PRFilledPolygon::filledPolygonWithPointsAndTexture(square(123, 10, 220, 100), stripes);
    drawnBatchesWith({left, right});

    auto same = [](tern::Color4B a, tern::Color4B b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    int compared = 0;
    // The half offsets sample between the square edges. The largest x and y are 89.5, so the
    // shifts by 8 and 4 stay inside the left node, which ends at 100, and x + 128 runs from 148.5
    // to 217.5, inside the right one.
    for (float y = 20.5f; y < 90.f; y += 3.f) {
        for (float x = 20.5f; x < 90.f; x += 1.f) {
            const tern::Color4B here = tern::TestDriver::pixelAt({x, y});
            // Without this, a blank screen would satisfy the equal-colour checks.
            ASSERT_TRUE((here.r == 255 && here.b == 0) || (here.r == 0 && here.b == 255))
                << "not a pattern colour at " << x << "," << y;
            // Period 8 in both directions, alternating every 4.
            EXPECT_TRUE(same(here, tern::TestDriver::pixelAt({x + 8.f, y}))) << x << "," << y;
            EXPECT_FALSE(same(here, tern::TestDriver::pixelAt({x + 4.f, y}))) << x << "," << y;
            EXPECT_FALSE(same(here, tern::TestDriver::pixelAt({x, y + 4.f}))) << x << "," << y;
            // 128 points on, inside the right-hand node, the same colour.
            EXPECT_TRUE(same(here, tern::TestDriver::pixelAt({x + 128.f, y}))) << x << "," << y;
            ++compared;
        }
    }
    // The loops visit 24 rows of 70 samples, 1680 in all; the bound catches a run that compared
    // little or nothing.
    EXPECT_GT(compared, 1000);
    // Lies between the nodes, which end at 100 and start at 123. Both pattern colours have red or
    // blue at 255, so neither may appear here.
    const tern::Color4B gap = tern::TestDriver::pixelAt({111.5f, 50.5f});
    EXPECT_FALSE(gap.r == 255 || gap.b == 255) << "the gap shows the pattern";
    stripes->release();
}

}  // namespace
