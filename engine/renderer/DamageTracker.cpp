#include "renderer/DamageTracker.h"

#include <algorithm>

namespace tern {

namespace {

// How far ahead in the last frame's list a draw is looked for: far enough for the draws a scene
// adds or drops at once (an overlay, a row of stars), short enough to stay cheap.
constexpr size_t kLookAhead = 96;
// Two boxes whose union adds at most this many pixels are drawn as one: a pass over the frame's
// draws costs more than filling a sliver.
constexpr long long kSlackPixels = 48 * 48;

DamageTracker::Box unite(const DamageTracker::Box& a, const DamageTracker::Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool touches(const DamageTracker::Box& a, const DamageTracker::Box& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

long long addedArea(const DamageTracker::Box& a, const DamageTracker::Box& b) {
    return unite(a, b).area() - a.area() - b.area();
}

}  // namespace

void DamageTracker::beginFrame(int width, int height) {
    if (width != width_ || height != height_) wholeNext_ = true;
    width_ = width;
    height_ = height;
    current_.clear();
}

void DamageTracker::add(const Box& bounds, uint64_t fingerprint) {
    Entry entry;
    entry.bounds = bounds;
    entry.fingerprint = fingerprint;
    current_.push_back(entry);
}

void DamageTracker::addUnbounded(uint64_t fingerprint) {
    Entry entry;
    entry.fingerprint = fingerprint;
    entry.unbounded = true;
    current_.push_back(entry);
}

void DamageTracker::mark(const Entry& entry) {
    if (entry.unbounded)
        markedUnbounded_ = true;
    else if (!entry.bounds.empty())
        rects_.push_back(entry.bounds);
}

const std::vector<DamageTracker::Box>& DamageTracker::finish(int bufferAge, bool whole) {
    rects_.clear();
    markedUnbounded_ = false;
    bool all = whole || wholeNext_ || width_ <= 0 || height_ <= 0;
    if (!all) {
        auto same = [](const Entry& a, const Entry& b) {
            return a.fingerprint == b.fingerprint && a.unbounded == b.unbounded && a.bounds == b.bounds;
        };
        // Any matching that keeps both lists' order is sound; this one takes, for each draw,
        // the first equal draw not yet passed in the last frame's list.
        size_t j = 0;
        for (const Entry& entry : current_) {
            const size_t end = std::min(previous_.size(), j + kLookAhead);
            size_t k = j;
            while (k < end && !same(previous_[k], entry)) ++k;
            if (k == end) {
                mark(entry);
                continue;
            }
            for (size_t gone = j; gone < k; ++gone) mark(previous_[gone]);
            j = k + 1;
        }
        for (size_t gone = j; gone < previous_.size(); ++gone) mark(previous_[gone]);
        all = markedUnbounded_;
        if (!all) merge(&rects_, width_, height_);
        // Nothing changed: whatever the back buffer holds, the picture on screen is this one.
        if (!all && rects_.empty()) {
            whole_ = false;
            previous_.swap(current_);
            current_.clear();
            return rects_;
        }
        // An older back buffer also misses what the frames shown since it changed.
        if (bufferAge <= 0 || bufferAge - 1 > historyCount_) all = true;
        for (int age = 0; !all && age < bufferAge - 1; ++age)
            rects_.insert(rects_.end(), history_[age].begin(), history_[age].end());
        if (!all && bufferAge > 1) merge(&rects_, width_, height_);
    }
    whole_ = all;
    if (all) {
        rects_.clear();
        if (width_ > 0 && height_ > 0) rects_.push_back(Box{0, 0, width_, height_});
    }
    previous_.swap(current_);
    current_.clear();
    wholeNext_ = false;
    return rects_;
}

void DamageTracker::frameShown() {
    if (whole_) {
        historyCount_ = 0;
        return;
    }
    for (int age = kHistory - 1; age > 0; --age) history_[age].swap(history_[age - 1]);
    history_[0].assign(rects_.begin(), rects_.end());
    historyCount_ = std::min(historyCount_ + 1, kHistory);
}

double DamageTracker::redrawnShare() const {
    if (width_ <= 0 || height_ <= 0) return 0;
    long long covered = 0;
    for (const Box& box : rects_) covered += box.area();
    return std::min(1.0, static_cast<double>(covered) / (static_cast<double>(width_) * height_));
}

void DamageTracker::merge(std::vector<Box>* boxes, int width, int height) {
    std::vector<Box>& list = *boxes;
    size_t kept = 0;
    for (const Box& box : list) {
        const Box clipped{std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, width), std::min(box.y1, height)};
        if (!clipped.empty()) list[kept++] = clipped;
    }
    list.resize(kept);
    for (;;) {
        bool merged = true;
        while (merged) {
            merged = false;
            for (size_t i = 0; i < list.size() && !merged; ++i)
                for (size_t j = i + 1; j < list.size(); ++j)
                    if (touches(list[i], list[j]) || addedArea(list[i], list[j]) <= kSlackPixels) {
                        list[i] = unite(list[i], list[j]);
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                        break;
                    }
        }
        if (list.size() <= kMaxRects) return;
        size_t bestI = 0, bestJ = 1;
        long long best = -1;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                const long long cost = addedArea(list[i], list[j]);
                if (best < 0 || cost < best) {
                    best = cost;
                    bestI = i;
                    bestJ = j;
                }
            }
        list[bestI] = unite(list[bestI], list[bestJ]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
}

}  // namespace tern
