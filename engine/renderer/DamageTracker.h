// Which pixels of a frame can differ from the last one. Every draw of a frame is reported in
// drawing order with its bounds on screen and a fingerprint of what it draws; the list is lined
// up with the last frame's, and the draws that are not found again in the same order (new,
// gone, changed or moved) mark their old and new bounds. A pixel no such draw touches is covered
// by the same draws in the same order as before, so it keeps its colour. The marked boxes are
// merged into a few rectangles, redrawn under a scissor on a back buffer that kept its pixels.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tern {

class DamageTracker {
public:
    /// A box of framebuffer pixels, x0 and y0 in, x1 and y1 out (GL's origin, bottom left).
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
        bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    };
    /// At most this many rectangles are redrawn a frame; each costs a pass over the frame's draws.
    static constexpr size_t kMaxRects = 4;
    /// Frames of damage kept for back buffers that come back older than the last frame.
    static constexpr int kHistory = 4;

    /// Starts a frame of a framebuffer this size; another size than the last frame's redraws it all.
    void beginFrame(int width, int height);
    /// One draw, in drawing order.
    void add(const Box& bounds, uint64_t fingerprint);
    /// A draw whose bounds are not known: whenever it changes, appears or goes, all is redrawn.
    void addUnbounded(uint64_t fingerprint);
    /// The next frame is redrawn whole (the back buffer was drawn on, the driver changed...).
    void invalidate() { wholeNext_ = true; }
    /// The rectangles to redraw this frame; empty when nothing changed. bufferAge is how many
    /// frames old the back buffer's contents are (1: the last frame shown; 0: unknown, which
    /// redraws it all); whole redraws it all anyway.
    const std::vector<Box>& finish(int bufferAge, bool whole);
    /// The frame was drawn and shown: its damage is what an older back buffer will miss.
    void frameShown();

    const std::vector<Box>& getRects() const { return rects_; }
    /// Of this frame's framebuffer, the share the rectangles cover (0 to 1).
    double redrawnShare() const;
    bool isWhole() const { return whole_; }

    /// Merges boxes (clipped to width x height) into at most kMaxRects rectangles: overlapping
    /// or touching ones, then those whose union adds the least area. Exposed for tests.
    static void merge(std::vector<Box>* boxes, int width, int height);

private:
    struct Entry {
        Box bounds;
        uint64_t fingerprint = 0;
        bool unbounded = false;
    };
    void mark(const Entry& entry);

    std::vector<Entry> previous_, current_;
    std::vector<Box> rects_;
    std::array<std::vector<Box>, kHistory> history_;
    int historyCount_ = 0;  // frames shown since the last whole one, up to kHistory
    int width_ = 0, height_ = 0;
    bool wholeNext_ = true;
    bool whole_ = false;
    bool markedUnbounded_ = false;
};

}  // namespace tern
