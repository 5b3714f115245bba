// Renders every picture, sheet frame and font of the game through the engine, headless, into one
// contact sheet with each name under its picture, so the whole look can be judged at a glance.
//
//   contact_sheet [OUT.png]     (default: docs/contact_sheet.png of the source tree)
//
// Pictures are drawn on a checkerboard so that transparency shows; tiles are drawn 2 x 2 so that
// a seam would show.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AssetFiles.h"
#include "tern.h"

using namespace tern;

namespace {

constexpr float kWidth = 640;
constexpr float kMargin = 8;
constexpr float kCaption = 21;
constexpr float kMaxW = 624, kMaxH = 150;
// The window keeps the game's shape (no taller than 9:21), so the sheet is rendered in
// window-high bands.
constexpr int kWindowHeight = 1136;

struct Entry {
    std::string caption;
    Node* content = nullptr;  // anchored bottom left, already scaled
    Size size;                // of the content as drawn
    bool checker = true;
};

using AssetFiles::kPictures;
using AssetFiles::kTiles;
const char* const kFrames[] = {
    "frame0", "frame1", "frame_level_0", "frame_level_1", "frame_level_2", "frame_level_3",
};

float fitScale(const Size& s) { return std::min({1.f, kMaxW / s.width, kMaxH / s.height}); }

Entry pictureEntry(const std::string& caption, Sprite* sprite) {
    Entry e;
    e.caption = caption;
    if (!sprite) return e;
    const float scale = fitScale(sprite->getContentSize());
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(scale);
    e.content = sprite;
    e.size = Size(sprite->getContentSize().width * scale, sprite->getContentSize().height * scale);
    return e;
}

Entry tileEntry(const std::string& name) {
    Entry e;
    e.caption = name + " (2 x 2)";
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(name);
    if (!texture) return e;
    const Size tile = texture->getContentSize();
    const float scale = std::min(1.f, 72.f / tile.width);
    Node* group = Node::create();
    for (int i = 0; i < 4; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setAnchorPoint(Vec2(0, 0));
        s->setScale(scale);
        const int row = i / 2;  // two tiles a row
        s->setPosition(Vec2((i % 2) * tile.width * scale, row * tile.height * scale));
        group->addChild(s);
    }
    e.content = group;
    e.size = Size(2 * tile.width * scale, 2 * tile.height * scale);
    return e;
}

// The cut's trail as the playfield makes it (the stock flower effect with the cut's life, speed,
// sizes and end colour), its emitter run across the parent at the runner's 500 points a second.
void addCutTrail(Node* parent, Vec2 from, Vec2 to) {
    ParticleFlower* trail = ParticleFlower::createWithTotalParticles(1000);
    if (!trail) return;
    trail->setTexture(Director::getInstance()->getTextureCache()->addImage("item_particle.png"));
    trail->setContentSize(Size(50, 50));
    trail->setBlendAdditive(false);
    trail->setLife(0.08f);
    trail->setSpeed(100);
    trail->setStartSize(6);
    trail->setStartSizeVar(6);
    trail->setEndSize(6);
    trail->setEndSizeVar(6);
    trail->setEndColor(Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    trail->setEndColorVar(Color4F(0, 0, 0, 0));
    parent->addChild(trail, 2);
    trail->resetSystem();
    const float dt = 1 / 60.f;
    const int frames = std::max(1, static_cast<int>(to.distance(from) / (500 * dt)));
    for (int i = 0; i <= frames; ++i) {
        trail->setPosition(from + (to - from) * (static_cast<float>(i) / frames));
        trail->update(dt);
    }
    // Kept as it is at that moment: the sheet is a still.
    trail->unscheduleUpdate();
}

// The three balls at their in-game size on two tiles of a fill pattern, and the cut's trail across
// them, so that a ball that could be taken for part of the pattern, or a trail that reads as dust
// rather than sparkle, shows at once.
Entry ballsOnPatternEntry(const std::string& pattern) {
    Entry e;
    e.caption = "balls and trail on " + pattern;
    e.checker = false;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(pattern);
    if (!texture) return e;
    const Size tile = texture->getContentSize();
    Node* group = Node::create();
    for (int i = 0; i < 2; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(Vec2(i * tile.width, 0));
        group->addChild(s);
    }
    const char* const balls[] = {"ball1.png", "ball2.png", "ball3.png"};
    for (int i = 0; i < 3; ++i) {
        Sprite* ball = Sprite::create(balls[i]);
        if (!ball) continue;
        ball->setScale(0.5f);
        ball->setPosition(Vec2(tile.width * (2.f * i + 1) / 3.f, tile.height * (i == 1 ? 0.35f : 0.6f)));
        group->addChild(ball);
    }
    addCutTrail(group, Vec2(12, tile.height * 0.15f), Vec2(2 * tile.width - 12, tile.height * 0.15f));
    e.content = group;
    e.size = Size(2 * tile.width, tile.height);
    return e;
}

// A light checkerboard of the given size, made in memory.
Sprite* checkerboard(const Size& size) {
    const int w = std::max(1, static_cast<int>(size.width)), h = std::max(1, static_cast<int>(size.height));
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char v = ((x / 8 + y / 8) % 2) ? 0xC8 : 0xE6;
            unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    auto* texture = new Texture2D();
    if (!texture->initWithData(rgba.data(), w, h, Texture2D::PixelFormat::RGBA8888, false)) {
        texture->release();
        return nullptr;
    }
    Sprite* sprite = Sprite::createWithTexture(texture);
    texture->release();
    if (sprite) sprite->setAnchorPoint(Vec2(0, 0));
    return sprite;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : std::string(QUILLANE_ASSET_DIR) + "/../docs/contact_sheet.png";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
    if (!TestDriver::setUpHeadless(static_cast<int>(kWidth), kWindowHeight)) {
        std::fprintf(stderr, "contact_sheet: no headless display\n");
        return 1;
    }
    // The game's own texture format, so the sheet shows what a player sees.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    std::vector<Entry> entries;
    entries.reserve(kPictures.size() + 2 * kTiles.size());
    for (const char* name : kPictures) entries.push_back(pictureEntry(name, Sprite::create(name)));
    for (const char* name : kTiles) entries.push_back(tileEntry(name));
    for (const char* name : kTiles) entries.push_back(ballsOnPatternEntry(name));
    auto* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("my_pointer_frame_sheet.plist");
    frames->addSpriteFramesWithFile("level_status_frame_sheet.plist");
    for (const char* name : kFrames) entries.push_back(pictureEntry(name, Sprite::createWithSpriteFrameName(name)));
    {
        LabelTTF* ttf = LabelTTF::create("Quillane gjpq 0123", "OptimaExtraBlack.ttf", 44);
        ttf->setColor(Color3B(255, 255, 0));
        entries.push_back(pictureEntry("OptimaExtraBlack.ttf, 44", ttf));
        entries.back().checker = false;
        const struct {
            const char* text;
            Color3B tint;
        } samples[] = {{"Select Level", Color3B(255, 255, 0)},
                       {"Move 12", Color3B(69, 20, 69)},
                       {"SWIPE TO RUN", Color3B(255, 255, 255)},
                       {"345", Color3B(255, 0, 0)}};
        for (const auto& sample : samples) {
            LabelBMFont* bm = LabelBMFont::create(sample.text, "defaultfont.fnt");
            bm->setColor(sample.tint);
            Entry e;
            e.caption = "defaultfont.fnt";
            e.content = bm;
            bm->setAnchorPoint(Vec2(0, 0));
            e.size = bm->getContentSize();
            e.checker = false;
            entries.push_back(e);
        }
    }

    // Shelf layout from the top: first find every place, then size the window to fit.
    struct Place {
        float x, top, rowHeight;
    };
    std::vector<Place> places;
    float x = kMargin, top = kMargin, row = 0;
    for (Entry& e : entries) {
        LabelTTF* caption = LabelTTF::create(e.caption, "OptimaExtraBlack.ttf", 14);
        const float w = std::max(e.size.width, caption ? caption->getContentSize().width : 0.f);
        if (x + w + kMargin > kWidth && x > kMargin) {
            x = kMargin;
            top += row + kCaption + kMargin;
            row = 0;
        }
        places.push_back({x, top, 0});
        x += w + 2 * kMargin;
        row = std::max(row, e.size.height);
    }
    const int used = static_cast<int>(top + row + kCaption + kMargin);
    const float H = Director::getInstance()->getVisibleSize().height;

    Scene* scene = Scene::create();
    Sprite* ground = checkerboard(Size(kWidth, H));
    if (ground) {
        ground->setColor(Color3B(120, 124, 150));
        scene->addChild(ground, -1);
    }
    Node* sheet = Node::create();
    scene->addChild(sheet);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const Place& p = places[i];
        const float bottom = H - p.top - e.size.height;
        if (e.checker) {
            if (Sprite* back = checkerboard(e.size)) {
                back->setPosition(Vec2(p.x, bottom));
                sheet->addChild(back, 0);
            }
        }
        if (e.content) {
            e.content->setPosition(Vec2(p.x, bottom));
            sheet->addChild(e.content, 1);
        }
        LabelTTF* caption =
            LabelTTF::create(e.content ? e.caption : e.caption + " MISSING", "OptimaExtraBlack.ttf", 14);
        if (caption) {
            caption->setAnchorPoint(Vec2(0, 1));
            caption->setPosition(Vec2(p.x, bottom - 3));
            caption->setColor(e.content ? Color3B(255, 255, 255) : Color3B(255, 60, 60));
            sheet->addChild(caption, 2);
        }
    }
    Director::getInstance()->runWithScene(scene);
    TestDriver::runFrames(1);
    // Taller than the window: rendered in window-high bands, stacked into one picture.
    std::vector<uint8_t> whole;
    int width = 0;
    for (int band = 0; band * H < used; ++band) {
        sheet->setPosition(Vec2(0, band * H));
        TestDriver::runFrames(1);
        int fw = 0, fh = 0;
        std::vector<uint8_t> pixels = TestDriver::readFramebuffer(&fw, &fh);
        if (pixels.empty() || fw != static_cast<int>(kWidth)) break;
        width = fw;
        const int rows = std::min(fh, used - static_cast<int>(band * H));
        whole.insert(whole.end(), pixels.begin(), pixels.begin() + static_cast<size_t>(rows) * fw * 4);
    }
    bool saved = false;
    if (width > 0 && whole.size() == static_cast<size_t>(used) * width * 4) {
        Image* shot = Image::create();
        saved = shot && shot->initWithRawData(whole.data(), width, used) && shot->saveToPNG(out);
    }
    TestDriver::reset();
    if (!saved) {
        std::fprintf(stderr, "contact_sheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("contact_sheet: wrote %s (%zu entries)\n", out.c_str(), entries.size());
    return 0;
}
