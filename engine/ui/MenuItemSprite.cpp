#include "ui/MenuItemSprite.h"

namespace tern {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return createAutoreleased<MenuItemSprite>(&MenuItemSprite::initWithNormalSprite, normal, selected, disabled,
                                              std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

namespace {

// Swaps one of the item's pictures. The picture keeps its position but is anchored at its
// lower-left corner, so a picture at (0, 0) fills the item exactly. One node may serve in
// several slots: it is added once and removed only when no slot holds it any more.
void replaceImage(Node* item, Node*& slot, Node* image, Node* otherA, Node* otherB) {
    if (image == slot) return;
    Node* old = slot;
    slot = image;
    if (old && old != otherA && old != otherB && old->getParent() == item) item->removeChild(old, true);
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        if (image->getParent() != item) {
            image->retain();
            if (image->getParent()) image->removeFromParentAndCleanup(false);
            item->addChild(image);
            image->release();
        }
    }
}

}  // namespace

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(this, normal_, image, selected_, disabled_);
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(this, selected_, image, normal_, disabled_);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(this, disabled_, image, normal_, selected_);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // The same node may fill several slots; decide what to show first, then apply it once.
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && isSelected())
        shown = selected_;
    for (Node* n : {normal_, selected_, disabled_})
        if (n) n->setVisible(false);
    if (shown) shown->setVisible(true);
}

}  // namespace tern
