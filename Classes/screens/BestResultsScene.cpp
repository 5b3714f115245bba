/*
 * Shows the saved results as a scrolling list. resultRows() turns the saved progress into typed
 * rows, which layOut() draws as labels and star pictures and resultLines() writes as plain text,
 * so both show the same content. layOut() rebuilds the whole scene at the start and on each size
 * change, keeping the distance scrolled from the top. Keys and wheel arrive through a child layer
 * that calls scrollBy() and close() on the scene.
 */
#include "screens/BestResultsScene.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "PRKit/PRFilledPolygon.h"
#include "app/AssetFiles.h"
#include "app/BaseLayer.h"
#include "app/GameManager.h"
#include "app/SoundManager.h"
#include "app/TextStyle.h"
#include "screens/LevelScene.h"

using namespace tern;

namespace {

const char* const kFont = AssetFiles::kPlayFont;
constexpr float kLineHeight = 44.f;
constexpr float kFontSize = 30.f;
constexpr float kHeaderSize = 34.f;
constexpr float kTitleBand = 100.f;
// One wheel step moves three rows, 132 units.
constexpr float kWheelStep = 3 * kLineHeight;
constexpr float kMargin = 24.f;
constexpr float kStarSize = 34.f;
constexpr float kDetailSize = 24.f;

// Takes tenths of a percent in whole numbers: 874 becomes "87.4%". It expects a value that is not
// negative, and its caller clamps to 0..1000.
std::string percent(int tenths) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d%%", tenths / 10, tenths % 10);
    return text;
}

// The back key and the scrolling keys of the list.
class ResultsKeys : public BaseLayer {
public:
    static ResultsKeys* create(BestResultsScene* owner) {
        ResultsKeys* keys = createAutoreleased<ResultsKeys>();
        // The pointer back to the scene is plain and not owning; the layer is a child of that
        // scene and is replaced whenever layOut() runs.
        if (keys) keys->scene = owner;
        return keys;
    }
    void onBackmenuButton() override { scene->close(); }
    void onKeyPressed(KeyCode code, Event*) override {
        // With a layer as tall as the screen, the list's view is one title band shorter and a page
        // two, so 100 units, a little over two rows, stay in sight after a page step.
        const float page = getContentSize().height - 2 * kTitleBand;
        switch (code) {
            case KeyCode::KEY_PAGE_UP:
                scene->scrollBy(-page);
                break;
            case KeyCode::KEY_PAGE_DOWN:
            case KeyCode::KEY_SPACE:
                scene->scrollBy(page);
                break;
            case KeyCode::KEY_UP_ARROW:
                scene->scrollBy(-kLineHeight);
                break;
            case KeyCode::KEY_DOWN_ARROW:
                scene->scrollBy(kLineHeight);
                break;
            case KeyCode::KEY_ENTER:
                scene->close();
                break;
            default:
                break;
        }
    }
    // Positive steps mean towards the top of the list, while scrollBy() takes positive distances
    // as downwards, hence the minus sign.
    void onScroll(float steps, Event*) override { scene->scrollBy(-steps * kWheelStep); }

private:
    ResultsKeys() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    BestResultsScene* scene = nullptr;
};

}  // namespace

BestResultsScene* BestResultsScene::create() { return createAutoreleased<BestResultsScene>(); }

bool BestResultsScene::init() {
    if (!BaseScene::init()) return false;
    layOut();
    return true;
}

// Walks levels 1 to the highest open one and cuts them into runs that share a round. Two summary
// lines come first, then for each round a gap, a heading and its level rows.
std::vector<BestResultsScene::Row> BestResultsScene::resultRows() {
    GameManager* manager = GameManager::getInstance();
    const int highest = manager->getHighestLevel();
    // Every level below the highest open one has been won; the highest may have been too.
    const int reached = highest;
    int allStars = 0;
    for (int level = 1; level <= reached; ++level) allStars += manager->starScoreFromLevel(level);
    std::vector<Row> rows;
    rows.push_back({Row::Kind::Text, trFormat("Highest level: {0}", {std::to_string(highest)}), "", 0});
    rows.push_back({Row::Kind::Text,
                    trFormat("Stars in all: {0} of {1}", {std::to_string(allStars), std::to_string(3 * reached)}), "",
                    0});
    int level = 1;
    while (level <= reached) {
        // Finds the last reached level of this round. If levels 1 to 5 form a round and 7 is the
        // highest, the first pass covers 1..5 with 15 possible stars and the second 6..7 with 6,
        // so a round in progress is counted by its open levels alone.
        const int round = manager->getMasterLevelFromLevel(level);
        int last = level;
        while (last + 1 <= reached && manager->getMasterLevelFromLevel(last + 1) == round) ++last;
        int roundStars = 0;
        for (int n = level; n <= last; ++n) roundStars += manager->starScoreFromLevel(n);
        rows.push_back({Row::Kind::Gap, "", "", 0});
        rows.push_back(
            {Row::Kind::Heading, LevelScene::roundNameForIndex(round),
             trFormat("{0} of {1} stars", {std::to_string(roundStars), std::to_string(3 * (last - level + 1))}), 0});
        for (int n = level; n <= last; ++n) {
            // A hand-edited file may hold any number: the row is drawn from 0..3 stars and a share
            // of at most the whole field, whatever the store hands back.
            const int stars = std::clamp(manager->starScoreFromLevel(n), 0, 3);
            const int best = std::clamp(manager->bestClearedTenthsForLevel(n), 0, 1000);
            // No stars wins over any stored share and reads "not won yet". A won level with no
            // stored share gets an empty detail, which both the drawing and the text output leave
            // out.
            std::string detail = stars == 0 ? tr("not won yet")
                                 : best > 0 ? trFormat("best {0} cleared", {percent(best)})
                                            : "";
            rows.push_back({Row::Kind::Level, trFormat("Level {0}", {std::to_string(n)}), std::move(detail), stars});
        }
        // Moves past the round just listed; last is at least level, so the loop always advances.
        level = last + 1;
    }
    return rows;
}

// A gap becomes an empty line. A level with two stars and a best of 874 tenths reads "Level 4
// **-   best 87.4% cleared".
std::vector<std::string> BestResultsScene::resultLines() {
    std::vector<std::string> lines;
    for (const Row& row : resultRows()) {
        switch (row.kind) {
            case Row::Kind::Gap:
                lines.emplace_back();
                break;
            case Row::Kind::Text:
                lines.push_back(row.text);
                break;
            case Row::Kind::Heading:
                lines.push_back("#" + row.text + ": " + row.detail);
                break;
            case Row::Kind::Level: {
                std::string line = row.text + "   ";
                if (row.stars == 0) {
                    line += row.detail;
                } else {
                    // The marks always add up to three; the clamp in resultRows() keeps 3 - stars
                    // from going negative, which would become a huge length in size_t.
                    line += std::string(static_cast<size_t>(row.stars), '*') +
                            std::string(static_cast<size_t>(3 - row.stars), '-');
                    if (!row.detail.empty()) line += "   " + row.detail;
                }
                lines.push_back(std::move(line));
                break;
            }
        }
    }
    return lines;
}

void BestResultsScene::layOut() {
    // Has to be read before the children are removed, as the old scroller and list go with them.
    // The list's top corresponds to offset view height minus list height: with a view of 540 and a
    // list of 1000 that is -460, so an offset of -300 is 160 below the top. On the first call
    // there is no scroller and the result is 0.
    const float offsetFromTop = [this] {
        if (!scroller || !list) return 0.f;
        return scroller->getContentOffset().y - (scroller->getViewSize().height - list->getContentSize().height);
    }();
    removeAllChildrenWithCleanup(true);
    const Size visible = Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    const float W = visible.width, H = visible.height;
    Texture2D* pattern = Director::getInstance()->getTextureCache()->addImage(AssetFiles::kBackgroundPattern);
    const Vector2dVector screen = {Vector2d(0, 0), Vector2d(W, 0), Vector2d(W, H), Vector2d(0, H)};
    if (auto* background = PRFilledPolygon::filledPolygonWithPointsAndTexture(screen, pattern)) addChild(background, 0);
    const Vector2dVector band = {Vector2d(0, H - kTitleBand), Vector2d(W, H - kTitleBand), Vector2d(W, H),
                                 Vector2d(0, H)};
    // The band is drawn at 2, above the scroller at 1, so rows that scroll up pass behind it;
    // title and menu sit at 3 on top of the band.
    if (auto* top = PRFilledPolygon::filledPolygonWithPointsAndTexture(band, pattern)) addChild(top, 2);

    LabelTTF* title =
        LabelTTF::create(tr("Best results"), kFont, 44, Size(W, 60), TextHAlignment::CENTER, TextVAlignment::CENTER);
    title->setPosition(W / 2, H - 50);
    title->setColor(Color3B(255, 255, 0));
    TextStyle::addRim(title, 44);
    addChild(title, 3);
    auto* back = MenuItemImage::create("btn_quit.png", "btn_quit.png", [this](Ref*) { close(); });
    Menu* menu = Menu::createWithItems({back});
    menu->setPosition(60, H - 50);
    addChild(menu, 3, "menu");
    if (ResultsKeys* keys = ResultsKeys::create(this)) addChild(keys, 0);

    const std::vector<Row> rows = resultRows();
    // Never shorter than the view, so a short list still starts at the top instead of at the
    // bottom. Twenty rows need 20 * 44 + 48 = 928 units.
    const float listHeight = std::max(H - kTitleBand, kLineHeight * static_cast<float>(rows.size()) + 2 * kMargin);
    list = Node::create();
    list->setContentSize(Size(W, listHeight));
    // Columns: the level's number, its three stars as pictures, its best share at the right
    // edge; a heading's star count at the right edge too, so nothing wraps.
    const float numberX = 2 * kMargin, starsX = 230, starPitch = 40, detailRight = W - kMargin;
    // Puts one label on the list; x is its left edge and y the middle of its row, because of the
    // anchor set below.
    auto text = [&](const std::string& s, float size, float x, float y, float width, TextHAlignment align,
                    Color3B colour) {
        LabelTTF* label = LabelTTF::create(s, kFont, size, Size(width, kLineHeight), align, TextVAlignment::CENTER);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(x, y);
        label->setColor(colour);
        list->addChild(label);
    };
    const Color3B ink(34, 34, 68), heading(69, 20, 69);
    // Coordinates grow upwards, so the first row is near the list's full height: 928 - 24 - 22 =
    // 882. Each later row is 44 lower.
    float y = listHeight - kMargin - kLineHeight / 2;
    for (const Row& row : rows) {
        switch (row.kind) {
            case Row::Kind::Gap:
                // Draws nothing, but the step after the switch still leaves one row's height free.
                break;
            case Row::Kind::Text:
                text(row.text, kFontSize, numberX, y, W - numberX - kMargin, TextHAlignment::LEFT, ink);
                break;
            case Row::Kind::Heading:
                text(row.text, kHeaderSize, kMargin, y, W / 2, TextHAlignment::LEFT, heading);
                text(row.detail, kFontSize, W / 2, y, detailRight - W / 2, TextHAlignment::RIGHT, heading);
                break;
            case Row::Kind::Level:
                text(row.text, kFontSize, numberX, y, starsX - numberX - 24, TextHAlignment::LEFT, ink);
                if (row.stars == 0) {
                    // The wording takes the place of the stars and may use the full width to the
                    // right edge.
                    text(row.detail, kFontSize, starsX - 16, y, detailRight - starsX + 16, TextHAlignment::LEFT, ink);
                    break;
                }
                // All three places are filled, dim pictures standing for stars not earned. A
                // picture that cannot be created is skipped.
                for (int i = 0; i < 3; ++i) {
                    if (Sprite* star = Sprite::create(i < row.stars ? "start_small.png" : "start_small_dim.png")) {
                        // Scaled by its height, so star pictures of any size come out 34 units
                        // high.
                        star->setScale(kStarSize / star->getContentSize().height);
                        star->setPosition(starsX + starPitch * static_cast<float>(i), y);
                        star->setName("star");
                        list->addChild(star);
                    }
                }
                if (!row.detail.empty()) {
                    // The third star is centred at 230 + 80 = 310, so the share's text begins at
                    // 342, clear of it.
                    const float left = starsX + 2 * starPitch + 32;
                    text(row.detail, kDetailSize, left, y, detailRight - left, TextHAlignment::RIGHT, ink);
                }
                break;
        }
        // Runs for each row, so the row count used for listHeight matches the space taken.
        y -= kLineHeight;
    }
    scroller = ScrollView::create(Size(W, H - kTitleBand), list);
    scroller->setDirection(ScrollView::Direction::VERTICAL);
    scroller->setPosition(0, 0);
    addChild(scroller, 1);
    // Opens at the top of the list.
    scroller->setContentOffset(Vec2(0, (H - kTitleBand) - listHeight + offsetFromTop), false);
    // A zero step moves nothing by itself but applies the limits, in case the kept distance no
    // longer fits the new size.
    scrollBy(0);
}

void BestResultsScene::onVisibleSizeChanged(const Size&) { layOut(); }

// Positive distances move towards the end of the list. Offsets run from top, the first row in
// view, to 0, the last: with a view of 540 and a list of 928, top is -388, and a page of 440 from
// there would give 52 and is held at 0.
void BestResultsScene::scrollBy(float distance) {
    if (!scroller || !list) return;
    const float top = std::min(0.f, scroller->getViewSize().height - list->getContentSize().height);
    const float offset = std::clamp(scroller->getContentOffset().y + distance, top, 0.f);
    scroller->setContentOffset(Vec2(0, offset), false);
}

void BestResultsScene::close() {
    // The button, the back key and Enter all lead here. A second call before the scene is gone
    // would pop the scene beneath it as well.
    if (closing) return;
    closing = true;
    SoundManager::getInstance()->tabSound();
    Director::getInstance()->popScene();
}

void BestResultsScene::show() {
    // A repeated request while the list is the running scene is ignored, so it is not stacked on
    // itself.
    if (dynamic_cast<BestResultsScene*>(Director::getInstance()->getRunningScene())) return;
    if (BestResultsScene* scene = create()) Director::getInstance()->pushScene(scene);
}
