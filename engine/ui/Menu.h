// A menu of items. It claims a touch that begins over an enabled item, shows that item pressed,
// activates it when the touch ends over it and cancels without activating. Its opacity cascades
// to its items. In flexible mode it selects on begin without claiming the touch and accepts an
// end or cancel handed to it by another handler.
#pragma once
#include <vector>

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

protected:
    Menu();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    MenuItem* itemForTouch(Touch* touch) const;
    MenuItem* selectedItem_ = nullptr;
    State state_ = State::WAITING;
    Touch* trackedTouch_ = nullptr;
    bool enabled_ = true;
    bool flexible_ = false;

private:
    /// Switches the pressed item (null: none). The menu holds a reference to it meanwhile, so
    /// a list rebuilt under a held touch leaves nothing dangling.
    void setSelectedItem(MenuItem* item);
    /// Back to waiting: nothing pressed, no touch followed.
    void resetTracking();
};

}  // namespace tern
