/*
 * Builds a scene of two layers: a textured polygon covering the visible area and, above it, the
 * title. Each part is optional: when the texture or the font is missing, init() skips that part
 * and still succeeds.
 */
#include "app/PlaceholderScene.h"

#include <cmath>
#include <vector>

#include "PRKit/PRFilledPolygon.h"

namespace {
constexpr const char* BACKGROUND = "bg_pattern_1.png";
constexpr const char* FONT = "OptimaExtraBlack.ttf";
}  // namespace

PlaceholderScene* PlaceholderScene::create() {
    auto* scene = new PlaceholderScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    // Hands the creating reference to the autorelease pool, so the caller must run, add or retain
    // the scene to keep it.
    scene->autorelease();
    return scene;
}

bool PlaceholderScene::init() {
    if (!BaseScene::init()) return false;
    tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    // Whole units only: a visible width of 640.5 gives a polygon 640 wide.
    const float w = std::trunc(visible.width);
    const float h = std::trunc(visible.height);
    tern::Texture2D* texture = tern::Director::getInstance()->getTextureCache()->addImage(BACKGROUND);
    if (texture) {
        const std::vector<Vector2d> corners = {Vector2d(0, 0), Vector2d(w, 0), Vector2d(w, h), Vector2d(0, h)};
        if (PRFilledPolygon* background = PRFilledPolygon::filledPolygonWithPointsAndTexture(corners, texture))
            addChild(background);
    }
    if (tern::FileUtils::getInstance()->isFileExist(FONT)) {
        tern::LabelTTF* title = tern::LabelTTF::create("Quillane", FONT, 96.f);
        if (title) {
            title->setColor(tern::Color3B(70, 96, 150));
            title->setPosition(visible.width / 2, visible.height / 2);
            addChild(title, 1, TAG_TITLE);
        }
    }
    return true;
}
