/*
 * Boils the state of the running game down to one 64-bit number. ofRunningGame finds the
 * playfield, reads it through its PlayfieldView, then adds the level numbers and every stored user
 * value. Everything goes through one Hasher whose state carries over from value to value, so the
 * order of the calls is part of the result: adding, dropping or moving one changes the digests,
 * and they no longer match those taken before.
 */
#include "replay/GameDigest.h"

#include <cstring>
#include <memory>

#include "app/GameManager.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "tern.h"

namespace {

// FNV-1a over the exact bits of every value: the digest is meant to differ on the smallest change.
class Hasher {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            state ^= p[i];
            state *= 0x100000001b3ULL;
        }
    }
    void u64(uint64_t v) { bytes(&v, sizeof v); }
    void i32(int v) { bytes(&v, sizeof v); }
    // Hashes the bit pattern, not the numeric value, so 0 and -0 give different digests though
    // they compare equal.
    void f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    void f64(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    void text(const std::string& s) {
        // The length goes first to mark where a text ends: without it "ab", "c" and "a", "bc"
        // would feed the same bytes.
        u64(s.size());
        bytes(s.data(), s.size());
    }
    void point(const tern::Vec2& p) {
        f32(p.x);
        f32(p.y);
    }
    void vect(cpVect v) {
        f64(v.x);
        f64(v.y);
    }
    uint64_t value() const { return state; }

private:
    uint64_t state = 0xcbf29ce484222325ULL;
};

void hashBody(Hasher* h, const tern::PhysicsSprite* sprite) {
    cpBody* body = sprite ? sprite->getCPBody() : nullptr;
    if (!body) {
        // A missing sprite or body still leaves a mark, so it doesn't vanish from the digest.
        h->i32(-1);
        return;
    }
    h->vect(cpBodyGetPosition(body));
    h->vect(cpBodyGetVelocity(body));
}

void hashSet(Hasher* h, const GPCPolygonSet* set) {
    if (!set) {
        h->i32(-1);
        return;
    }
    const int contours = set->count();
    // An empty set gives 0 here, a missing one -1 above, so the two stay apart.
    h->i32(contours);
    for (int i = 0; i < contours; ++i) {
        // The contour is owned here and freed at the end of each round.
        const std::unique_ptr<GPCPolygon> contour(set->polygonAtIndex(i));
        const int n = contour ? contour->count() : 0;
        h->i32(n);
        for (int k = 0; k < n; ++k) h->point(contour->pointAtIndex(k));
    }
}

// Reads a playfield that init() has set up: its field, lists and runner are all there.
void hashPlayfield(Hasher* h, const PlayfieldView& view) {
    hashSet(h, &view.field());
    // A monster that holds the field is in both lists and is hashed twice; each list's count keeps
    // the two apart.
    for (const tern::Array* list : {&view.fieldBalls(), &view.monsters()}) {
        h->u64(list->count());
        for (const tern::Ref* ref : *list) hashBody(h, static_cast<const tern::PhysicsSprite*>(ref));
    }
    hashBody(h, &view.runner());
    h->f32(view.runner().getRotation());

    const std::vector<tern::Vec2>& points = view.pathPoints().getControlPoints();
    h->u64(points.size());
    for (const tern::Vec2& p : points) h->point(p);
    const std::vector<Direction> directions = view.pathDirections();
    h->u64(directions.size());
    for (Direction d : directions) h->i32(code(d));
    h->i32(view.pathSegmentCount());
    h->i32(view.cutArmed());
    h->i32(code(view.armedDirection()));
    h->point(view.armedAt());

    // A finger still down may yet make a swipe.
    h->i32(view.touchActive());
    h->point(view.touchStart());
    h->point(view.touchCurrent());

    h->f32(view.startingArea());
    h->f32(view.leftPercent());
    h->i32(view.won());
    h->i32(view.over());
}

}  // namespace

MainGameLayer* GameDigest::findPlayfield() {
    tern::Scene* scene = tern::Director::getInstance()->getRunningScene();
    // During a fade the running scene is the transition itself, so the scene coming in is looked
    // at instead. A null scene passes through both casts and ends as a null playfield.
    if (auto* fade = dynamic_cast<tern::TransitionFade*>(scene)) scene = fade->getInScene();
    auto* game = dynamic_cast<MainScene*>(scene);
    return game ? game->getGameLayer() : nullptr;
}

uint64_t GameDigest::ofRunningGame() {
    Hasher h;
    const MainGameLayer* layer = findPlayfield();
    // Records whether there is a playfield; without one the digest still covers the level numbers
    // and stored values.
    h.i32(layer != nullptr);
    if (layer) hashPlayfield(&h, layer->view());
    GameManager* game = GameManager::getInstance();
    h.i32(game->getLevel());
    h.i32(game->getHighestLevel());
    for (const auto& [key, value] : tern::UserDefault::getInstance()->getAllValues()) {
        h.text(key);
        h.text(value);
    }
    return h.value();
}

std::string GameDigest::hex(uint64_t digest) {
    // Sixteen digits and the closing zero. Small values are padded, so 255 gives 00000000000000ff
    // and every result has the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}
