#include "screens/LevelScene.h"

#include <algorithm>
#include <cstdio>

#include "PRKit/PRFilledPolygon.h"
#include "app/AdmobHelper.h"
#include "app/AssetFiles.h"
#include "app/GameManager.h"
#include "app/SoundManager.h"
#include "field/BackgroundOutsideField.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainScene.h"
#include "screens/VisibleLevelLayer.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

constexpr int kFirstColumnX = 120;
constexpr int kColumnPitch = 200;
constexpr int kRowPitch = 140;
constexpr int kRoundGap = 220;
constexpr int kLabelOffset = 80;
constexpr int kLabelX = 10;
constexpr int kTopMargin = 220;
constexpr float kTapSlop = 10.f;
constexpr float kWheelStep = 140.f;  // one row a wheel step
constexpr float kPageKeep = 200.f;   // a page key keeps this much of the last page on screen
constexpr float kTitleBand = 100.f;  // the band over the list's top
constexpr float kFocusMargin = 10.f;
const char* const kFont = "defaultfont.fnt";
const char* const kPattern = AssetFiles::kBackgroundPattern;

Vector2dVector cornersOf(float left, float bottom, float right, float top) {
    return {Vector2d(left, bottom), Vector2d(right, bottom), Vector2d(right, top), Vector2d(left, top)};
}

PRFilledPolygon* patternRect(float left, float bottom, float right, float top) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(kPattern);
    return PRFilledPolygon::filledPolygonWithPointsAndTexture(cornersOf(left, bottom, right, top), texture);
}

}  // namespace

LevelScene::LevelScene() = default;

LevelScene* LevelScene::create() { return tern::createAutoreleased<LevelScene>(); }

LevelScene::~LevelScene() {
    // The playfield's quit action refreshes the recorded scene; it must not outlive us.
    GameManager* manager = GameManager::getInstance();
    if (manager->getLevelScene() == this) manager->setLevelScene(nullptr);
}

bool LevelScene::init() {
    if (!BaseScene::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("level_status_frame_sheet.plist");
    setupGesture();
    setupKeys();
    AdmobHelper::showAd();
    layOut();
    return true;
}

void LevelScene::layOut() {
    // Where the list was scrolled to, from its top, so that a new layout shows the same rows.
    float scrolledFromTop = -1.f;
    if (listScroller && listContainer) {
        const float top = listScroller->getViewSize().height - listContainer->getContentSize().height;
        scrolledFromTop = listScroller->getContentOffset().y - top;
    }
    const int focusedLevel = levelMenu && levelMenu->getFocusedItem() ? levelMenu->getFocusedItem()->getTag() : 0;
    removeAllChildrenWithCleanup(true);
    levelMenu = nullptr;
    quitMenu = nullptr;
    listContainer = nullptr;
    listScroller = nullptr;

    const Size visible = Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    const int W = static_cast<int>(visible.width);
    const int H = static_cast<int>(visible.height);

    BackgroundOutsideField* background =
        BackgroundOutsideField::create(Size(W, H), Director::getInstance()->getTextureCache()->addImage(kPattern));
    if (background) addChild(background, 0);
    // The band covers the top of the list so that the title stays readable over it; the
    // background under it is left out.
    if (PRFilledPolygon* band = patternRect(0, H - 100, W, H)) {
        addChild(band, 1);
        if (background && BackgroundOutsideField::hides(band)) {
            const GPCPolygonSet covered(BackgroundOutsideField::outlineOf(cornersOf(0, H - 100, W, H)).get());
            background->leaveOut(&covered);
        }
    }

    LabelBMFont* title = LabelBMFont::create(tr("Select Level"), kFont);
    title->setColor(Color3B(255, 255, 0));
    const int middle = W / 2;  // on a whole point, as the list below it
    title->setPosition(middle, H - 50);
    addChild(title, 1);

    setUpCmdMenu();
    if (VisibleLevelLayer* keys = VisibleLevelLayer::create()) {
        keys->setReplaceScene([this](tern::Scene* next) { replaceToNewScene(next); });
        addChild(keys, 0);
    }

    listScroller = ScrollView::create(visible, nullptr);
    addChild(listScroller, 0);

    reloadLevelList();
    if (scrolledFromTop >= 0.f) {
        const float top = visible.height - listContainer->getContentSize().height;
        setListOffset(top + scrolledFromTop);
    }
    if (focusedLevel > 0 && levelMenu)
        if (auto* item = dynamic_cast<MenuItem*>(levelMenu->getChildByTag(focusedLevel)))
            levelMenu->setFocusedItem(item);
}

void LevelScene::onVisibleSizeChanged(const Size&) { layOut(); }

void LevelScene::setupKeys() {
    // On the scene itself, like the gesture: after the list's own focus keys.
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](KeyCode code, Event*) {
        const float page = getContentSize().height - kPageKeep;
        if (code == KeyCode::KEY_PAGE_UP) scrollBy(-page);
        if (code == KeyCode::KEY_PAGE_DOWN) scrollBy(page);
    };
    // A wheel step away from the player shows the rows above.
    listener->onScroll = [this](float steps, Event*) { scrollBy(-steps * kWheelStep); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

float LevelScene::listEndOffset() const {
    if (!listScroller || !listContainer) return 0.f;
    const float top = std::min(0.f, listScroller->getViewSize().height - listContainer->getContentSize().height);
    // The content runs on in empty room below its last row; scrolling stops where that row
    // stands whole above the screen's bottom edge.
    float lowest = 0.f;
    bool any = false;
    if (levelMenu)
        for (Node* child : levelMenu->getChildren())
            if (auto* item = dynamic_cast<MenuItem*>(child)) {
                lowest = any ? std::min(lowest, item->rect().getMinY()) : item->rect().getMinY();
                any = true;
            }
    if (!any) return 0.f;
    return std::clamp(kFocusMargin - lowest, top, 0.f);
}

void LevelScene::setListOffset(float offset) {
    if (!listScroller || !listContainer) return;
    // From the list's top (the view's height less the list's) to its last row.
    const float top = std::min(0.f, listScroller->getViewSize().height - listContainer->getContentSize().height);
    listScroller->setContentOffset(Vec2(0, std::clamp(offset, top, listEndOffset())), false);
}

void LevelScene::scrollBy(float distance) {
    if (!listScroller) return;
    setListOffset(listScroller->getContentOffset().y + distance);
}

void LevelScene::scrollToShow(MenuItem* item) {
    if (!item || !listScroller) return;
    // The item's box on the screen: below the title band, above the bottom edge.
    const Rect box = item->rect();
    const float offset = listScroller->getContentOffset().y;
    const float screenTop = box.getMaxY() + offset, screenBottom = box.getMinY() + offset;
    const float ceiling = getContentSize().height - kTitleBand, floor = kFocusMargin;
    if (screenTop > ceiling)
        scrollBy(ceiling - screenTop);
    else if (screenBottom < floor)
        scrollBy(floor - screenBottom);
}

void LevelScene::setUpCmdMenu() {
    auto* quit = MenuItemImage::create("btn_quit.png", "btn_quit.png", [this](Ref* sender) { onQuitButton(sender); });
    quitMenu = Menu::createWithItems({quit});
    quitMenu->setPosition(60, Director::getInstance()->getVisibleSize().height - 50);
    addChild(quitMenu, 1);
    // The keys reach it from the list's top row, and go back down from it; one of the two
    // menus has the focus at a time.
    quitMenu->setEdgeCallback([this](int, int dy) {
        if (dy < 0) focusList();
    });
}

void LevelScene::focusQuitButton() {
    if (!quitMenu || quitMenu->getChildren().empty()) return;
    if (levelMenu) {
        if (MenuItem* item = levelMenu->getFocusedItem()) levelBeforeQuit = item->getTag();
        levelMenu->setKeyNavigation(false);
    }
    quitMenu->setKeyNavigation(true, static_cast<MenuItem*>(quitMenu->getChildren().at(0)));
}

void LevelScene::focusList() {
    if (!levelMenu) return;
    if (quitMenu) quitMenu->setKeyNavigation(false);
    auto* item = dynamic_cast<MenuItem*>(levelMenu->getChildByTag(levelBeforeQuit));
    levelMenu->setKeyNavigation(true, item);
    scrollToShow(levelMenu->getFocusedItem());
}

void LevelScene::setupGesture() {
    // Registered on the scene itself, so it comes after every menu and the scroll view (they sit
    // above the scene) and sees the touch whether or not a level item was under it.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void LevelScene::reloadLevelList() {
    bool keepOffset = false;
    float rememberedOffset = 0;
    const int focusedLevel = levelMenu && levelMenu->getFocusedItem() ? levelMenu->getFocusedItem()->getTag() : 0;
    if (levelMenu) {
        keepOffset = true;
        rememberedOffset = listScroller->getContentOffset().y;
        levelMenu->removeAllChildren();
        levelMenu->removeFromParent();
        levelMenu = nullptr;
        if (listContainer) {
            listContainer->removeAllChildren();
            // The scroll view holds the container: letting go of it there removes it from its
            // parent too.
            listScroller->setContainer(nullptr);
            listContainer = nullptr;
        }
    }

    listContainer = Layer::create();
    listContainer->setAnchorPoint(Vec2(0, 0));

    const int highest = GameManager::getInstance()->getHighestLevel();
    Array* items = makeLevelItemInfoForLevel(highest);

    levelMenu = Menu::createWithArray(items);
    levelMenu->setFlexibleMode(true);
    levelMenu->setPosition(0, 0);
    listContainer->addChild(levelMenu, 0);

    const Size visible = Director::getInstance()->getVisibleSize();
    const float contentHeight = calculateMenuContentHieghtForLevel(highest);
    listContainer->setPosition(0, 0);
    listContainer->setContentSize(Size(visible.width, contentHeight));

    listScroller->setContainer(listContainer);
    listScroller->setPosition(0, 0);
    listScroller->setDirection(ScrollView::Direction::VERTICAL);

    listScroller->setMaxContainerOffset(Vec2(0, listEndOffset()));
    const float offset = keepOffset ? std::min(rememberedOffset, listEndOffset()) : visible.height - contentHeight;
    listScroller->setContentOffset(Vec2(0, offset), false);

    // The keys start on the level they were on, else on the newest open level when the list
    // shows it, else on the first level: the focus starts on the screen, and the list where
    // it opens.
    MenuItem* start = focusedLevel > 0 ? dynamic_cast<MenuItem*>(levelMenu->getChildByTag(focusedLevel)) : nullptr;
    if (!start && items->count()) {
        auto* newest = static_cast<MenuItem*>(items->lastObject());
        const float bottom = newest->rect().getMinY() + offset;
        start = bottom >= kFocusMargin ? newest : static_cast<MenuItem*>(items->objectAtIndex(0));
    }
    levelMenu->setKeyNavigation(true, start);
    levelMenu->setFocusCallback([this](MenuItem* item) { scrollToShow(item); });
    levelMenu->setEdgeCallback([this](int, int dy) {
        if (dy > 0) focusQuitButton();
    });
    if (quitMenu) quitMenu->setKeyNavigation(false);
}

std::string LevelScene::roundNameForIndex(int round) {
    switch (round) {
        case 1:
            return tern::tr("Start");
        case 2:
            return tern::tr("Move");
        case 3:
            return tern::tr("Run");
        case 4:
            return tern::tr("Challenge");
        case 5:
            return tern::tr("Enhanced");
        case 6:
            return tern::tr("Extention");
        case 7:
            return tern::tr("Keep going");
        case 8:
            return tern::tr("Speed Up");
        case 9:
            return tern::tr("Enhanced Speed");
        default:
            return tern::tr("Most of there");
    }
}

float LevelScene::calculateMenuContentHieghtForLevel(int highest) {
    const int round = GameManager::getInstance()->getMasterLevelFromLevel(highest);
    // A complete round adds its two row pitches and the round gap, more than its rows take up:
    // the list ends in empty space that grows with the rounds.
    float height = 0;
    for (int r = 1; r < round; ++r) height += 2 * kRowPitch + kRoundGap;
    const int place = highest - 6 * (round - 1);
    for (int i = 1; i < place; ++i)
        if (i % 3 == 0) height += kRowPitch;
    const float visibleHeight = Director::getInstance()->getVisibleSize().height;
    if (height < visibleHeight + kRowPitch) height = visibleHeight + kRowPitch;
    if (highest > 11) height += kLabelOffset;
    return height;
}

Array* LevelScene::makeLevelItemInfoForLevel(int highest) {
    Array* items = Array::create();
    const int round = GameManager::getInstance()->getMasterLevelFromLevel(highest);
    const int place = highest - 6 * (round - 1);
    auto addLabel = [this](int r, int y) {
        LabelBMFont* label = LabelBMFont::create(roundNameForIndex(r), kFont, TextHAlignment::LEFT);
        label->setColor(Color3B(69, 20, 69));
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(kLabelX, y + kLabelOffset);
        listContainer->addChild(label);
    };

    int level = 0;
    int x = kFirstColumnX;
    int y = static_cast<int>(calculateMenuContentHieghtForLevel(highest) - kTopMargin);
    for (int r = 1; r < round; ++r) {
        addLabel(r, y);
        x = kFirstColumnX;
        for (int i = 1; i <= 6; ++i) {
            ++level;
            items->addObject(createItemAtPosition(Vec2(x, y), true, level));
            x += kColumnPitch;
            if (i == 3) {
                x = kFirstColumnX;
                y -= kRowPitch;
            }
        }
        y -= kRoundGap;
    }

    x = kFirstColumnX;
    addLabel(round, y);
    for (int i = 1; i < place; ++i) {
        ++level;
        items->addObject(createItemAtPosition(Vec2(x, y), true, level));
        x += kColumnPitch;
        if (i % 3 == 0) {
            x = kFirstColumnX;
            y -= kRowPitch;
        }
    }
    ++level;
    items->addObject(createItemAtPosition(Vec2(x, y), false, level));
    return items;
}

MenuItem* LevelScene::createItemAtPosition(Vec2 position, bool passed, int level) {
    const char* frame = "frame_level_0";
    if (passed) {
        const int stars = GameManager::getInstance()->starScoreFromLevel(level);
        frame = stars > 2 ? "frame_level_3" : stars > 1 ? "frame_level_2" : "frame_level_1";
    }
    // Without the sheet an item is still a working, if invisible, button.
    Node* picture = Sprite::createWithSpriteFrameName(frame);
    if (!picture) picture = Node::create();
    picture->setContentSize(Size(140, 128));
    // The item draws its picture from the lower-left corner; at (0, 0) the picture covers
    // exactly the item's tap area. Further in, it would hang over the next column (off the
    // screen for the third) and over the item above, whose level a tap there would start.
    picture->setPosition(0, 0);

    char number[16];
    std::snprintf(number, sizeof number, "%d", level);
    LabelBMFont* label = LabelBMFont::create(number, kFont, TextHAlignment::LEFT);
    // (0, 20) from the picture's centre, on the face the picture leaves for it; from the
    // picture's corner the number would hang off the tile's edge over its stars.
    const Size box = picture->getContentSize();
    label->setPosition(box.width / 2, box.height / 2 + 20);
    label->setColor(Color3B(255, 0, 0));
    label->setScale(0.9f);
    if (passed) picture->addChild(label);

    MenuItemSprite* item = MenuItemSprite::create(picture, nullptr, [this](Ref* sender) { Menu_Handler(sender); });
    item->setTag(level);
    item->setPosition(position);
    // The tile's rounded face inside the picture's margins: the focus ring lies on its edge,
    // clear of the round's name just above the first row.
    item->setFocusOutline(Rect(6, 11, 128, 112), 24);
    return item;
}

bool LevelScene::onTouchBegan(Touch* touch, Event* event) {
    touchMoved = false;
    if (levelMenu) levelMenu->onTouchBegan(touch, event);
    touchStartPoint = touch->getLocationInView();
    return true;
}

void LevelScene::onTouchMoved(Touch* touch, Event*) {
    if (touchStartPoint.distance(touch->getLocationInView()) > kTapSlop) touchMoved = true;
}

void LevelScene::onTouchEnded(Touch* touch, Event* event) {
    if (!levelMenu) return;
    // A tap activates the item chosen when the finger went down; a drag was a scroll.
    if (!touchMoved)
        levelMenu->onTouchEnded(touch, event);
    else
        levelMenu->onTouchCancelled(touch, event);
}

void LevelScene::onTouchCancelled(Touch* touch, Event* event) {
    if (levelMenu) levelMenu->onTouchCancelled(touch, event);
}

void LevelScene::Menu_Handler(Ref* sender) {
    auto* item = static_cast<Node*>(sender);
    SoundManager::getInstance()->tabSound();
    log("On menu button %d", item->getTag());
    GameManager* manager = GameManager::getInstance();
    manager->selectCurrentLevel(item->getTag());
    manager->setLevelScene(this);
    if (MainScene* game = MainScene::create()) moveToNewScene(game);
}

void LevelScene::onQuitButton(Ref*) {
    SoundManager::getInstance()->tabSound();
    log("on quit button");
    if (WelcomScene* title = WelcomScene::create()) replaceToNewScene(title);
}
