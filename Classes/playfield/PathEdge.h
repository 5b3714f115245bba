// The warning edge of the path being cut: a thin line in a warning colour round the band that a
// ball must not touch, pulsing so that the danger reads at a glance. It is drawn just under the
// band's own fill, so the fill covers the line's inner half and any stroke of the live leg that
// crosses the finished band; only the outer half shows, all round the band's outline.
#pragma once
#include <array>
#include <vector>

#include "tern.h"

class PathEdge : public tern::Node {
public:
    static PathEdge* create();

    /// The band as drawn: the finished legs' outline and the live leg's rectangle (4 corners).
    void setBand(const std::vector<tern::Vec2>& outline, const tern::Vec2* liveLeg);
    /// The line pulses between two warning colours, opaque so that the bars overlapping at a
    /// corner draw no darker spot; its width (half of it shows) and the pulse's rate.
    static const tern::Color4F kColor, kPulseColor;
    static constexpr float kWidth = 8.f;
    /// Outside the colour, a rim of the drawings' ink, so that the line reads on the red and
    /// orange patterns too.
    static constexpr float kRim = 2.f;
    static constexpr float kPulseHz = 2.f;
    /// The colour the line is drawn in now.
    tern::Color4F currentColor() const;

    void update(float dt) override;
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;

private:
    PathEdge() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    bool init() override;
    void addLoop(const tern::Vec2* points, size_t count);
    static void addBars(const tern::Vec2* points, size_t count, float width,
                        std::vector<std::array<tern::Vec2, 4>>& out);

    std::vector<std::array<tern::Vec2, 4>> rimQuads, colorQuads;
    float phase = 0.f;  // seconds into the pulse
    tern::CustomCommand command;
};
