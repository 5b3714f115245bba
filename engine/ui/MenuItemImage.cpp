#include "ui/MenuItemImage.h"

#include "scene/Sprite.h"

namespace tern {

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback callback) {
    return create(normal, selected, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    return createAutoreleased<MenuItemImage>(&MenuItemImage::initWithFiles, normal, selected, disabled,
                                             std::move(callback));
}

bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected, const std::string& disabled,
                                  Callback callback) {
    // Each distinct file is loaded once, so a missing picture used for two states is still
    // reported by one line only; a state without a picture of its own shows the normal one.
    Sprite* normalSprite = normal.empty() ? nullptr : Sprite::create(normal);
    auto load = [&](const std::string& file) -> Node* {
        if (file.empty() || file == normal) return nullptr;
        return Sprite::create(file);
    };
    Node* normalImage = normalSprite;
    if (!normalImage) normalImage = Node::create();  // an empty picture: the item still works
    return initWithNormalSprite(normalImage, load(selected), load(disabled), std::move(callback));
}

}  // namespace tern
