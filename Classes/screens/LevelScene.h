// Level selection: every level reached so far, grouped by round, in a vertically scrolling list.
// A tap on a level pushes a game scene over this one; quitting goes back to a new title scene.
#pragma once
#include <string>

#include "app/BaseScene.h"
#include "tern.h"

class LevelScene : public BaseScene {
public:
    static LevelScene* create();
    bool init() override;
    ~LevelScene() override;

    /// Throws the list away and builds it again from the saved progress, keeping the scroll offset.
    void reloadLevelList();

    static std::string roundNameForIndex(int round);
    float calculateMenuContentHieghtForLevel(int highest);
    /// Adds the round labels to listContainer and returns the level items in level order.
    tern::Array* makeLevelItemInfoForLevel(int highest);
    tern::MenuItem* createItemAtPosition(tern::Vec2 position, bool passed, int level);

    void setUpCmdMenu();
    /// The keys' focus moves from the list's top row to the quit button, and back.
    void focusQuitButton();
    void focusList();
    tern::Menu* getQuitMenu() const { return quitMenu; }
    void setupGesture();
    /// Page Up / Page Down and the mouse wheel scroll the list.
    void setupKeys();

    /// Builds the screen for the visible size, keeping how far the list is scrolled and the
    /// focused level.
    void layOut();
    void onVisibleSizeChanged(const tern::Size& visible) override;
    /// Moves the list by a distance in design units (positive shows rows further down), kept
    /// within its ends.
    void scrollBy(float distance);
    void setListOffset(float offset);
    /// The furthest the list scrolls: its last row whole at the screen's bottom (or its top,
    /// when it all fits).
    float listEndOffset() const;
    /// Scrolls just enough to show the item whole below the title band.
    void scrollToShow(tern::MenuItem* item);

    bool onTouchBegan(tern::Touch* touch, tern::Event* event);
    void onTouchMoved(tern::Touch* touch, tern::Event* event);
    void onTouchEnded(tern::Touch* touch, tern::Event* event);
    void onTouchCancelled(tern::Touch* touch, tern::Event* event);

    void Menu_Handler(tern::Ref* sender);
    void onQuitButton(tern::Ref* sender);

    tern::Layer* getListContainer() const { return listContainer; }
    tern::ScrollView* getListScroller() const { return listScroller; }
    tern::Menu* getLevelMenu() const { return levelMenu; }

protected:
    LevelScene();
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);

private:
    tern::Vec2 touchStartPoint;
    tern::Layer* listContainer = nullptr;
    tern::ScrollView* listScroller = nullptr;
    tern::Menu* levelMenu = nullptr;
    tern::Menu* quitMenu = nullptr;
    int levelBeforeQuit = 0;  // the level the focus was on when it went up to the quit button
    bool touchMoved = false;
};
