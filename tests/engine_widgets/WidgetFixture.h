// Shared set-up for the text and widget tests: a running scene, pictures written by the test,
// a recording touch handler below the widgets, and the framebuffer's lit area.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "tern.h"

namespace widgets_test {

inline const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class WidgetFixture : public test_support::RunningScene {};

using test_support::writeSolidPng;

/// A layer below everything else that claims every touch and counts what it hears, as a
/// screen's own gesture handler does.
class RecordingLayer : public tern::Layer {
public:
    static RecordingLayer* create() { return tern::createAutoreleased<RecordingLayer>(); }
    void onEnter() override {
        tern::Layer::onEnter();
        listener_ = tern::EventListenerTouchOneByOne::create();
        listener_->onTouchBegan = [this](tern::Touch* t, tern::Event* e) { return onTouchBegan(t, e); };
        listener_->onTouchMoved = [this](tern::Touch* t, tern::Event* e) { onTouchMoved(t, e); };
        listener_->onTouchEnded = [this](tern::Touch* t, tern::Event* e) { onTouchEnded(t, e); };
        listener_->onTouchCancelled = [this](tern::Touch* t, tern::Event* e) { onTouchCancelled(t, e); };
        tern::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    }
    bool onTouchBegan(tern::Touch* t, tern::Event* e) override {
        ++began;
        if (onBegan) onBegan(t, e);
        return true;
    }
    void onTouchMoved(tern::Touch* t, tern::Event* e) override {
        ++moved;
        if (onMoved) onMoved(t, e);
    }
    void onTouchEnded(tern::Touch* t, tern::Event* e) override {
        ++ended;
        if (onEnded) onEnded(t, e);
    }
    void onTouchCancelled(tern::Touch* t, tern::Event* e) override {
        ++cancelled;
        if (onCancelled) onCancelled(t, e);
    }

    int began = 0, moved = 0, ended = 0, cancelled = 0;
    std::function<void(tern::Touch*, tern::Event*)> onBegan, onMoved, onEnded, onCancelled;

private:
    tern::EventListenerTouchOneByOne* listener_ = nullptr;
};

/// The smallest design-unit rectangle holding every framebuffer pixel brighter than the
/// threshold in any colour channel (the background is cleared to black), counting only rows
/// between the design heights fromY and toY. Empty when none is.
inline tern::Rect litArea(int threshold = 0, float fromY = -1e9f, float toY = 1e9f) {
    int w = 0, h = 0;
    std::vector<uint8_t> px = tern::TestDriver::readFramebuffer(&w, &h);
    tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    const float s = w > 0 ? visible.width / static_cast<float>(w) : 1.f;
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y) {
        const float designY = (h - 1 - y) * s;
        if (designY < fromY || designY >= toY) continue;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            if (std::max({p[0], p[1], p[2]}) <= threshold) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return tern::Rect();
    // Rows come from the top; design y grows upwards.
    return tern::Rect(minX * s, (h - 1 - maxY) * s, (maxX - minX + 1) * s, (maxY - minY + 1) * s);
}

/// The brightest value of one channel (0 red, 1 green, 2 blue) over the whole framebuffer.
inline int brightest(int channel) {
    int w = 0, h = 0;
    std::vector<uint8_t> px = tern::TestDriver::readFramebuffer(&w, &h);
    int best = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) best = std::max(best, static_cast<int>(px[i + channel]));
    return best;
}

}  // namespace widgets_test
