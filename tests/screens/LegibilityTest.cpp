// Text set in a colour over pictures must read against whatever lies under it: the head-up
// display over every round's pattern and the cream frame, the title's wordmark over its panel,
// the headings of the screens. Measured from rendered frames: the glyphs' own pixels are those
// that change with the label's colour (its rim stays dark whatever the colour), and the ring
// two pixels outside them is what the eye reads them against.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/BestResultsScene.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

double luminance(const uint8_t* p) {
    auto linear = [](double c) {
        c /= 255;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Legibility {
    int glyphPixels = 0, ringPixels = 0;
    double weakRing = 0;  // the contrast that 90 % of the ring reaches or beats
};

// Renders the label in its colour and in the opposite one and compares the ring `distance`
// pixels outside the glyphs with the glyphs. Only the label's own box (and a margin for the rim)
// is looked at: balls fly on between the frames.
Legibility measure(Node* label, int distance = 2) {
    Legibility out;
    const Color3B own = label->getColor();
    const Rect box = label->getBoundingBox();
    const Vec2 low = label->getParent()->convertToWorldSpace(Vec2(box.getMinX(), box.getMinY()));
    const Vec2 high = label->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
    const float margin = 10.f + static_cast<float>(distance);
    int w = 0, h = 0;
    TestDriver::runFrames(1);
    const std::vector<uint8_t> shown = TestDriver::readFramebuffer(&w, &h);
    label->setColor(Color3B(255 - own.r, 255 - own.g, 255 - own.b));
    TestDriver::runFrames(1);
    const std::vector<uint8_t> flipped = TestDriver::readFramebuffer(&w, &h);
    label->setColor(own);
    TestDriver::runFrames(1);

    std::vector<uint8_t> glyph(static_cast<size_t>(w) * h, 0);
    double glyphLuminance = 0;
    const float scale = static_cast<float>(w) / Director::getInstance()->getVisibleSize().width;
    for (size_t i = 0; i < glyph.size(); ++i) {
        // Frame rows run from the top.
        const float x = (static_cast<float>(i % w) + 0.5f) / scale;
        const float y = (static_cast<float>(h - 1 - static_cast<int>(i / w)) + 0.5f) / scale;
        if (x < low.x - margin || x > high.x + margin || y < low.y - margin || y > high.y + margin) continue;
        int change = 0;
        for (int c = 0; c < 3; ++c) change += std::abs(shown[i * 4 + c] - flipped[i * 4 + c]);
        if (change < 300) continue;
        glyph[i] = 1;
        glyphLuminance += luminance(&shown[i * 4]);
        ++out.glyphPixels;
    }
    if (out.glyphPixels == 0) return out;
    glyphLuminance /= out.glyphPixels;

    std::vector<double> ring;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (glyph[i]) continue;
            // The nearest glyph pixel at exactly `distance` (chessboard metric).
            int nearest = distance + 1;
            for (int dy = -distance; dy <= distance; ++dy)
                for (int dx = -distance; dx <= distance; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h || !glyph[static_cast<size_t>(sy) * w + sx]) continue;
                    nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
                }
            if (nearest == distance) ring.push_back(contrast(luminance(&shown[i * 4]), glyphLuminance));
        }
    out.ringPixels = static_cast<int>(ring.size());
    if (!ring.empty()) {
        std::nth_element(ring.begin(), ring.begin() + static_cast<long>(ring.size() / 10), ring.end());
        out.weakRing = ring[ring.size() / 10];
    }
    return out;
}

Node* findLabel(Node* root, const std::string& text) {
    for (Node* child : root->getChildren()) {
        if (auto* ttf = dynamic_cast<LabelTTF*>(child); ttf && ttf->getString() == text) return ttf;
        if (auto* bitmap = dynamic_cast<LabelBMFont*>(child); bitmap && bitmap->getString() == text) return bitmap;
        if (Node* found = findLabel(child, text)) return found;
    }
    return nullptr;
}

constexpr double kLegible = 3.0;

}  // namespace

class LegibilityTest : public ScreensTest {};

TEST_F(LegibilityTest, TheHeadUpDisplayReadsOnALevelOfEveryRound) {
    for (int round = 1; round <= 10; ++round) {
        // A different place in each round, so the levels cover every fill pattern as well.
        const int level = 6 * (round - 1) + 1 + (round - 1) % 6;
        SCOPED_TRACE("level " + std::to_string(level));
        TestDriver::reset();
        GameManager::getInstance()->selectCurrentLevel(level);
        runScene(Scene::create());
        auto* game = MainScene::create();
        Director::getInstance()->pushScene(game);
        TestDriver::runFrames(30);
        for (int tag : {PlayfieldTag::LevelLabel, PlayfieldTag::ScoreLabel}) {
            Node* label = game->getGameLayer()->getChildByTag(tag);
            ASSERT_NE(label, nullptr);
            const Legibility l = measure(label);
            std::printf("level %2d %-6s ring contrast %5.2f:1\n", level,
                        tag == PlayfieldTag::LevelLabel ? "level" : "score", l.weakRing);
            EXPECT_GT(l.glyphPixels, 100) << "tag " << tag;
            EXPECT_GT(l.ringPixels, 100) << "tag " << tag;
            EXPECT_GE(l.weakRing, kLegible) << "tag " << tag;
        }
    }
}

TEST_F(LegibilityTest, TheWordmarkAndTheHeadingsRead) {
    struct Case {
        const char* what;
        std::function<Scene*()> open;
        const char* text;
        int ringDistance;
    };
    const Case cases[] = {
        {"title", [] { return WelcomScene::create(); }, "Quillane", 2},
        {"level selection", [] { return LevelScene::create(); }, "Select Level", 2},
        {"best results", [] { return BestResultsScene::create(); }, "Best results", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver::reset();
        setProgress(8, {{1, 3}});
        runScene(c.open());
        TestDriver::runFrames(5);
        Node* label = findLabel(Director::getInstance()->getRunningScene(), c.text);
        ASSERT_NE(label, nullptr);
        const Legibility l = measure(label, c.ringDistance);
        std::printf("%-16s ring contrast %5.2f:1\n", c.what, l.weakRing);
        EXPECT_GT(l.glyphPixels, 100);
        EXPECT_GE(l.weakRing, kLegible);
    }

    // The pause overlay's heading, over a level.
    TestDriver::reset();
    GameManager::getInstance()->selectCurrentLevel(15);
    runScene(Scene::create());
    auto* game = MainScene::create();
    Director::getInstance()->pushScene(game);
    TestDriver::runFrames(5);
    game->getGameLayer()->pauseGame();
    TestDriver::runFrames(30);
    Node* heading = nullptr;
    for (Node* child : game->getGameLayer()->getChildren())
        if (Node* h = child->getChildByName("heading")) heading = h;
    ASSERT_NE(heading, nullptr);
    const Legibility l = measure(heading);
    std::printf("%-16s ring contrast %5.2f:1\n", "pause heading", l.weakRing);
    EXPECT_GT(l.glyphPixels, 100);
    EXPECT_GE(l.weakRing, kLegible);
}
