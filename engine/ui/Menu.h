// A menu of items. It claims a touch that begins over an enabled item, shows that item pressed,
// activates it when the touch ends over it and cancels without activating. Its opacity cascades
// to its items. In flexible mode it selects on begin without claiming the touch and accepts an
// end or cancel handed to it by another handler.
//
// With key navigation on, one item has the focus, drawn as a highlight around it: the arrow keys
// move it to the nearest enabled item in their direction, Enter and Space activate it.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "renderer/CustomCommand.h"

#include "scene/Layer.h"

namespace tern {

class Array;
class MenuItem;

class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    /// Null-terminated list of items.
    static Menu* create(MenuItem* item, ...);
    static Menu* create();
    static Menu* createWithArray(Array* items);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool initWithItems(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setFlexibleMode(bool flexible) { flexible_ = flexible; }
    bool isFlexibleMode() const { return flexible_; }
    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_; }

    /// The menu's own touch handling; in flexible mode other handlers call these directly.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void onEnter() override;
    void onExit() override;

    /// Key navigation; the focus starts on `initial` (the first item when null).
    void setKeyNavigation(bool enabled, MenuItem* initial = nullptr);
    bool hasKeyNavigation() const { return keyNavigation_; }
    MenuItem* getFocusedItem() const { return focusedItem_; }
    /// Moves the focus (to an item of this menu; null clears it).
    void setFocusedItem(MenuItem* item);
    /// Called after the focus moved, e.g. to scroll the item into view.
    void setFocusCallback(std::function<void(MenuItem*)> callback) { focusCallback_ = std::move(callback); }
    /// Called when an arrow finds no item further that way (dx, dy as for neighbour), e.g. to
    /// hand the focus to another menu.
    void setEdgeCallback(std::function<void(int dx, int dy)> callback) { edgeCallback_ = std::move(callback); }
    /// The focused item's neighbour in a direction (-1/0/1 on each axis), or null.
    MenuItem* neighbour(MenuItem* from, int dx, int dy) const;
    void onKeyPressed(KeyCode code, Event* event) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    /// Whether the focus is drawn now: key navigation on and the player steering by keys.
    bool focusShown() const;
    /// The focus ring of an item, as quadrilaterals in the menu's coordinates.
    using FocusQuad = std::array<Vec2, 4>;
    static std::vector<FocusQuad> focusRing(const MenuItem& item);
    /// The highlight's colour and how far it stands off the item.
    static const Color4F FOCUS_COLOR;
    static constexpr float FOCUS_MARGIN = 6.f;
    static constexpr float FOCUS_LINE = 5.f;

protected:
    Menu();
    ~Menu() override;
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    MenuItem* itemForTouch(Touch* touch) const;
    MenuItem* selectedItem_ = nullptr;
    State state_ = State::WAITING;
    Touch* trackedTouch_ = nullptr;
    bool enabled_ = true;
    bool flexible_ = false;
    bool keyNavigation_ = false;
    MenuItem* focusedItem_ = nullptr;  // one reference held
    std::function<void(MenuItem*)> focusCallback_;
    std::function<void(int, int)> edgeCallback_;
    CustomCommand focusCommand_;

private:
    /// Switches the pressed item (null: none). The menu holds a reference to it meanwhile, so
    /// a list rebuilt under a held touch leaves nothing dangling.
    void setSelectedItem(MenuItem* item);
    /// Back to waiting: nothing pressed, no touch followed.
    void resetTracking();
};

}  // namespace tern
