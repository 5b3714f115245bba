// A menu item drawn with a normal, a pressed and a disabled node (any may be the same picture).
#pragma once
#include "ui/MenuItem.h"

namespace tern {

class MenuItemSprite : public MenuItem {
public:
    /// selected and disabled may be null (the normal image is shown instead).
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    void updateImagesVisibility();
    Node* normal_ = nullptr;
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
};

}  // namespace tern
