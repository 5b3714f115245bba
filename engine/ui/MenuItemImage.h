// A menu item from image files; the same file may serve for two states.
#pragma once
#include <string>

#include "ui/MenuItemSprite.h"

namespace tern {

class MenuItemImage : public MenuItemSprite {
public:
    /// A missing image is one log line; the item then has an empty picture but still works.
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback callback);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 Callback callback);
    bool initWithFiles(const std::string& normal, const std::string& selected, const std::string& disabled,
                       Callback callback);
};

}  // namespace tern
