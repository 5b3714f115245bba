// Cut-off pieces are drawn as solid triangles moved by their offset: a concave piece must come
// out whole, where it was moved to, and nowhere else.
#include <gtest/gtest.h>

#include <memory>

#include "GeometryFixtures.h"
#include "tern.h"

namespace {

// Draws a polygon through fillPolygonWithColor from its own custom command, as the playfield does.
class PieceNode : public tern::Node {
public:
    PieceNode(const GPCPolygon* piece, tern::Vec2 offset) : piece_(piece), offset_(offset) {}
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t) override {
        command_.init(getGlobalZOrder(), transform);
        command_.func = [this]() { piece_->fillPolygonWithColor(tern::Color4F(1, 0, 0, 1), offset_); };
        renderer->addCommand(&command_);
    }

private:
    const GPCPolygon* piece_;
    tern::Vec2 offset_;
    tern::CustomCommand command_;
};

TEST(PolygonDraw, FillsTheWholeConcavePieceAtItsOffset) {
    // An L whose notch (top right) a fan from the first vertex would wrongly cover.
    std::unique_ptr<GPCPolygon> ell(geomtest::newPolygon({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}));
    auto* node = new PieceNode(ell.get(), {200, 300});
    tern::Scene* scene = tern::Scene::create();
    scene->addChild(node);
    node->release();
    tern::Director::getInstance()->runWithScene(scene);
    tern::TestDriver::runFrames(2);

    struct Probe {
        tern::Vec2 at;
        bool red;
    } probes[] = {
        {{225, 325}, true},  {{275, 325}, true}, {{225, 375}, true},  // the three arms
        {{275, 375}, false},                                          // the notch
        {{25, 25}, false},                                            // where it was before the offset
        {{310, 325}, false},
    };
    for (const Probe& p : probes) {
        const tern::Color4B c = tern::TestDriver::pixelAt(p.at);
        EXPECT_EQ(c.r == 255 && c.g == 0 && c.b == 0, p.red)
            << p.at.x << "," << p.at.y << " is " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    tern::TestDriver::reset();
}

}  // namespace
