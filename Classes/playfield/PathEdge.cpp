/*
 * Turns the outlines given to setBand into solid bars, one for each side that has a length, and
 * draws them in two layers, a wider ink rim under a narrower coloured line. setBand replaces both
 * lists of bars, update moves the pulse on, and draw queues a command that reads the lists and the
 * phase from the node.
 */
#include "playfield/PathEdge.h"

#include <algorithm>
#include <cmath>

using namespace tern;

const Color4F PathEdge::kColor(1.f, 0.2f, 0.27f, 1.f);
const Color4F PathEdge::kPulseColor(1.f, 0.73f, 0.2f, 1.f);

PathEdge* PathEdge::create() { return createAutoreleased<PathEdge>(&PathEdge::init); }

bool PathEdge::init() {
    if (!Node::init()) return false;
    scheduleUpdate();
    return true;
}

void PathEdge::setBand(const std::vector<Vec2>& outline, const Vec2* liveLeg) {
    rimQuads.clear();
    colorQuads.clear();
    addLoop(outline.data(), outline.size());
    if (liveLeg) addLoop(liveLeg, 4);
}

void PathEdge::addLoop(const Vec2* points, size_t count) {
    addBars(points, count, kWidth + 2 * kRim, rimQuads);
    addBars(points, count, kWidth, colorQuads);
}

void PathEdge::addBars(const Vec2* points, size_t count, float width, std::vector<std::array<Vec2, 4>>& out) {
    if (count < 2) return;
    const float h = width / 2;
    for (size_t i = 0; i < count; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % count];
        const Vec2 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length <= 0.f) continue;
        // Each side is a bar as long as the side plus half the width at both ends, so that the
        // bars of two sides meeting at a corner cover it.
        const Vec2 along(d.x / length * h, d.y / length * h), across(-along.y, along.x);
        // With width 8, the side from (0, 0) to (10, 0) has h = 4 and gives a bar from (-4, -4) to
        // (14, 4).
        out.push_back({a - along - across, b + along - across, b + along + across, a - along + across});
    }
}

Color4F PathEdge::currentColor() const {
    // The cosine runs once round per pulse: at phase 0 w is 0 (kColor), at 0.25 s it is 1
    // (kPulseColor), at 0.5 s 0 again.
    const float w = 0.5f - 0.5f * std::cos(2.f * std::acos(-1.f) * kPulseHz * phase);
    auto mix = [w](float a, float b) { return a + (b - a) * w; };
    return Color4F(mix(kColor.r, kPulseColor.r), mix(kColor.g, kPulseColor.g), mix(kColor.b, kPulseColor.b), 1.f);
}

// Wraps after exactly one pulse, 0.5 s, so the colour doesn't jump and the phase stays small
// enough to keep its precision.
void PathEdge::update(float dt) { phase = std::fmod(phase + dt, 1.f / kPulseHz); }

void PathEdge::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // addLoop fills both lists together, so this also keeps the bounds below from staying
    // infinite.
    if (colorQuads.empty()) return;
    command.init(getGlobalZOrder(), transform);
    command.func = [this] {
        const Color4F ink(0x22 / 255.f, 0x22 / 255.f, 0x44 / 255.f, 1.f), c = currentColor();
        // All the ink goes down before any colour; side by side, the next bar's rim would cut
        // across the line at a corner.
        for (const auto& q : rimQuads) DrawPrimitives::drawSolidPoly(q.data(), 4, ink);
        for (const auto& q : colorQuads) DrawPrimitives::drawSolidPoly(q.data(), 4, c);
    };
    // Only the band's surroundings are drawn again when the edge moves or pulses.
    float minX = HUGE_VALF, minY = HUGE_VALF, maxX = -HUGE_VALF, maxY = -HUGE_VALF;
    Fingerprint key;
    const Color4F c = currentColor();
    key.add(c.r).add(c.g).add(c.b);
    // The rim bars are the wider ones, so their corners bound the coloured bars too.
    for (const auto& q : rimQuads)
        for (const Vec2& v : q) {
            minX = std::min(minX, v.x), minY = std::min(minY, v.y);
            maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
            key.add(v.x).add(v.y);
        }
    command.setDamage(Rect(minX, minY, maxX - minX, maxY - minY), key.value());
    renderer->addCommand(&command);
}
