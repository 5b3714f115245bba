// What the playfield shows: the starting field and its decoration, the fill of the field and the
// background outside it, the path node, the cut particles, and the removed pieces sliding away
// as they fade.
#include <cmath>
#include <memory>

#include "PRKit/PRFilledPolygon.h"
#include "app/AssetFiles.h"
#include "app/GameManager.h"
#include "field/BackgroundOutsideField.h"
#include "field/FieldModel.h"
#include "field/Rules.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PathEdge.h"
#include "playfield/PlayfieldTypes.h"

using rules::kFieldMargin;

// Builds the starting field as one rectangle, inset by kFieldMargin on all four sides. The height
// is truncated first, so a visible height of 1136.5 puts the top edge at 1136 - kFieldMargin.
// fieldSet must be filled before setUpFillTexture runs, because the fill is rebuilt from it.
void MainGameLayer::createMainFrameBorder() {
    const float h = std::trunc(visibleHeight);
    const float w = visibleWidth;
    tern::PointArray* corners = tern::PointArray::create(4);
    corners->addControlPoint(tern::Vec2(kFieldMargin, h - kFieldMargin));
    corners->addControlPoint(tern::Vec2(w - kFieldMargin, h - kFieldMargin));
    corners->addControlPoint(tern::Vec2(w - kFieldMargin, kFieldMargin));
    corners->addControlPoint(tern::Vec2(kFieldMargin, kFieldMargin));
    const GPCPolygon rectangle(corners);
    fieldSet = std::make_unique<GPCPolygonSet>(&rectangle);
    initDecorRectAtPoint(tern::Vec2(centerX, visibleHeight - 30), 2);
    // Set only after the call above, which returns at once when the flag is true; from then on a
    // rebuilt field gets no second flower or text.
    decorPlaced = true;
    setUpFillTexture();
}

// The second argument is ignored. A flower that fails to load is skipped and the text is still
// tried.
void MainGameLayer::initDecorRectAtPoint(tern::Vec2 point, int) {
    if (decorPlaced) return;
    if (tern::Sprite* flower = tern::Sprite::create("img_center_flower_bg.png")) {
        flower->setPosition(point);
        addChild(flower, PlayfieldZ::Flower);
    }
    tern::Sprite* text = tern::Sprite::create("btn_menu_text.png");
    if (!text) return;
    text->setPosition(point);
    addChild(text, PlayfieldZ::MenuText);
    text->setRotation(-10);
    // Drifts 20 right and up in 2 seconds, then jumps back in 0.01. The sway also returns to its
    // starting angle, so each repeat begins from the same pose and the text never wanders off.
    auto* drift = tern::Sequence::create(tern::MoveBy::create(2.0f, tern::Vec2(20, 20)),
                                         tern::MoveBy::create(0.01f, tern::Vec2(-20, -20)), nullptr);
    auto* sway = tern::Sequence::create(tern::RotateBy::create(1.0f, 20), tern::RotateBy::create(1.0f, -20), nullptr);
    text->runAction(tern::RepeatForever::create(tern::Spawn::create(drift, sway, nullptr)));
}

const char* MainGameLayer::fillTextureForSubLevel(int subLevel) {
    static const char* const textures[5] = {"fill_pattern5.png", "fill_pattern1.png", "fill_pattern2.png",
                                            "fill_pattern3.png", "fill_pattern4.png"};
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 4, then 4. Sub-level 5 gives 0 and so fill_pattern5, and 7 gives 2.
    return textures[((subLevel % 5) + 5) % 5];
}

// Must run after every change to fieldSet, as processCuttingRect does after a cut. The result of
// rebuildFill decides whether the background is handed the field to leave out or null.
void MainGameLayer::setUpFillTexture() {
    tern::Texture2D* texture = tern::Director::getInstance()->getTextureCache()->addImage(
        fillTextureForSubLevel(GameManager::getInstance()->getSubLevel()));
    const bool fieldHidden = FieldModel::rebuildFill(this, fillNodes, fieldSet.get(), texture, PlayfieldZ::FieldFill);
    if (background) background->leaveOut(fieldHidden ? fieldSet.get() : nullptr);
}

// The node's triangle reservation is read from the capacity of pathTriangles, so that vector has
// to be reserved before this runs.
void MainGameLayer::setupFillMoveTexture() {
    const std::vector<Vector2d> square = {Vector2d(0, 0), Vector2d(10, 0), Vector2d(10, 10), Vector2d(0, 10)};
    pathFillNode = PRFilledPolygon::filledPolygonWithPointsAndTexture(
        square, tern::Director::getInstance()->getTextureCache()->addImage(AssetFiles::kBackgroundPattern));
    // As much as the path's own triangle tables hold, so that a turn does not grow it.
    pathFillNode->reserveTriangles(static_cast<int32_t>(pathTriangles.capacity()));
    // Added first at the same depth, so the band's fill is drawn over the edge's inner half.
    pathEdge = PathEdge::create();
    addChild(pathEdge, PlayfieldZ::PathFill);
    pathEdge->setVisible(false);
    addChild(pathFillNode, PlayfieldZ::PathFill);
    pathFillNode->setVisible(true);
}

void MainGameLayer::initAniFrameSheet() {
    cutParticles = tern::ParticleFlower::createWithTotalParticles(1000);
    cutParticles->setTexture(tern::Director::getInstance()->getTextureCache()->addImage("item_particle.png"));
    cutParticles->setPosition(100, 100);
    addChild(cutParticles, PlayfieldZ::CutParticles);
    cutParticles->setContentSize(tern::Size(50, 50));
    cutParticles->setBlendAdditive(false);
    cutParticles->setVisible(false);
    // At speed 100 this short life carries a particle about 8 units, which keeps the spray close
    // to its source.
    cutParticles->setLife(0.08f);
    cutParticles->setSpeed(100);
    cutParticles->setStartSize(6);
    cutParticles->setStartSizeVar(6);
    cutParticles->setEndSize(6);
    cutParticles->setEndSizeVar(6);
    cutParticles->setEndColor(tern::Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    cutParticles->setEndColorVar(tern::Color4F(0, 0, 0, 0));
    // Stopped and hidden until beginClipingRect shows and resets the system.
    cutParticles->stopSystem();
}

void MainGameLayer::draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) {
    BaseLayer::draw(renderer, transform, flags);
    if (paused) {
        // The pieces hang where they are until the level resumes.
        if (removedSet && removedSet->count() > 0 && removalColor.a > 0) {
            drawCommand.init(getGlobalZOrder(), transform);
            drawCommand.func = [this] { customDrawMethod(); };
            // The alpha is passed by value here, while queueFadingPieces below gets a pointer to
            // the colour; pausing therefore leaves the fade where it stands.
            FieldModel::setFadingDamage(removedSet.get(), removalColor.a, &drawCommand);
            renderer->addCommand(&drawCommand);
        }
        return;
    }
    FieldModel::queueFadingPieces(renderer, transform, getGlobalZOrder(), removedSet.get(), &removalColor, &drawCommand,
                                  [this] { customDrawMethod(); });
}

// Runs when the renderer executes the queued command, after draw has returned, so it uses the
// alpha of that moment.
void MainGameLayer::customDrawMethod() { FieldModel::drawFadingPieces(removedSet.get(), removalColor.a); }
