#include "screens/WelcomScene.h"

#include "PRKit/PRFilledPolygon.h"
#include "app/AdmobHelper.h"
#include "app/AssetFiles.h"
#include "app/GameCenterHelper.h"
#include "app/GameManager.h"
#include "app/SaveNotice.h"
#include "app/SoundManager.h"
#include "app/TextStyle.h"
#include "field/BackgroundOutsideField.h"
#include "field/FieldModel.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "screens/LevelScene.h"
#include "screens/SoundButton.h"
#include "screens/VisibleWelcomLayer.h"

using namespace tern;

namespace {

// Above everything else on the title screen: the cut-off pieces fly over the panel and buttons.
constexpr float kRemovedPiecesGlobalZ = 1999;
const char* const kTitleFont = AssetFiles::kPlayFont;

Texture2D* texture(const char* file) { return Director::getInstance()->getTextureCache()->addImage(file); }

}  // namespace

WelcomScene::WelcomScene() = default;

WelcomScene* WelcomScene::create() { return tern::createAutoreleased<WelcomScene>(); }

// These four are held as references rather than as children of the scene, so the scene has to give
// them up itself.
WelcomScene::~WelcomScene() {
    TERN_SAFE_RELEASE_NULL(guidePathPoints);
    TERN_SAFE_RELEASE_NULL(guideSteps);
    TERN_SAFE_RELEASE_NULL(fillNodes);
    TERN_SAFE_RELEASE_NULL(guideBalls);
}

bool WelcomScene::init() {
    if (!BaseScene::init()) return false;
    startPressed = false;

    const Size visible = Director::getInstance()->getVisibleSize();
    const int W = static_cast<int>(visible.width);
    const int H = static_cast<int>(visible.height);
    // Whole points, as the title has always been laid out.
    const int w2 = W / 2;
    const int h2 = H / 2;

    // The still parts (background, panel, cloud, title, awning, the buttons' plate and buttons)
    // are drawn into one picture, shown as one opaque quad under the tutorial; they come first
    // or lie where nothing drawn before them in the scene's order ever goes.
    baked = BakedLayer::create();
    addChild(baked, 0);
    auto bake = [this](Node* node) {
        if (node) baked->addMember(node);
    };

    background = BackgroundOutsideField::create(Size(W, H), texture(AssetFiles::kBackgroundPattern));
    if (background) addChild(background, 0);
    bake(background);
    // The panel's lower edge is fixed; the tutorial plays in the strip below it.
    Vector2dVector panelPoints = {Vector2d(32, H - 32), Vector2d(W - 32, H - 32), Vector2d(W - 32, 350),
                                  Vector2d(32, 350)};
    if (auto* panel = PRFilledPolygon::filledPolygonWithPointsAndTexture(panelPoints, texture("fill_pattern1.png"))) {
        addChild(panel, 0);
        bake(panel);
        if (BackgroundOutsideField::hides(panel) && background) {
            // The tutorial's field is drawn over the picture, which keeps the background under it.
            const std::unique_ptr<GPCPolygon> outline = BackgroundOutsideField::outlineOf(panelPoints);
            GPCPolygonSet covered;
            covered.addPolygon(outline.get());
            background->leaveOut(&covered);
        }
    }

    Sprite* barrier = Sprite::create("img_barrier.png");
    if (barrier) {
        barrier->setPosition(w2, H - 30);
        addChild(barrier, 2000);
    }
    const Vec2 splashAt(w2, h2 + 150);
    if (Sprite* splash = Sprite::create("img_splash_bg_item.png")) {
        splash->setPosition(splashAt);
        addChild(splash, 0);
        bake(splash);
    }

    LabelTTF* title =
        LabelTTF::create("Quillane", kTitleFont, 88, Size(W, 50), TextHAlignment::CENTER, TextVAlignment::TOP);
    title->setPosition(w2, splashAt.y + 156);
    title->setColor(Color3B(255, 255, 0));
    title->setOpacity(180);
    TextStyle::addRim(title, 88);
    addChild(title, 0);
    bake(title);
    // In the picture's order: the awning is drawn over the title's layer.
    bake(barrier);

    indicatorAnchor = Vec2(280, splashAt.y + 216);

    LabelTTF* comeIn =
        LabelTTF::create(tr("Come in..."), kTitleFont, 40, Size(w2, 20), TextHAlignment::RIGHT, TextVAlignment::CENTER);
    comeIn->setPosition(indicatorAnchor + Vec2(0, bandHeight / 2 - 10));
    addChild(comeIn, 2, TitleTag::ComeInCaption);
    comeIn->setColor(Color3B(156, 69, 69));
    comeIn->setOpacity(0);
    TextStyle::addRim(comeIn, 40);

    setupMenu();
    initMyLocationIndicator();
    setupFillMoveTexture();
    AdmobHelper::showAd();
    if (VisibleWelcomLayer* keys = VisibleWelcomLayer::create()) addChild(keys, 0);
    initMyLocation();
    setupGuideLayer();
    scheduleUpdate();
    // A settings file this run could not read (or a save that failed) is told here, once.
    SaveNotice::postPending(this);
    return true;
}

void WelcomScene::setupMenu() {
    const int c = static_cast<int>(Director::getInstance()->getVisibleSize().width / 2.0);
    const float rowY = indicatorAnchor.y - 470;
    if (Sprite* plate = Sprite::create("gameover_button_bg.png")) {
        plate->setPosition(c, rowY);
        plate->setScaleY(0.7f);
        addChild(plate, 2000);
        baked->addMember(plate);
    }
    auto* highScore = MenuItemImage::create("btn_hight_score_big.png", "btn_hight_score_big.png",
                                            [this](Ref* sender) { onHighScoreMenu(sender); });
    highScore->setPosition(c - 140, rowY);
    auto* start =
        MenuItemImage::create("btn_next.png", "btn_next_disable.png", [this](Ref* sender) { onNextMenu(sender); });
    start->setPosition(c + 140, rowY);
    auto* rate = MenuItemImage::create("btn_rate.png", "btn_rate.png", [this](Ref* sender) { onRateMenu(sender); });
    rate->setPosition(c, rowY);

    Menu* menu = Menu::createWithItems({highScore, start, rate});
    menu->setPosition(0, 0);
    addChild(menu, 2000, "menu");
    baked->addMember(menu);
    menu->setKeyNavigation(true, start);

    // The speaker and the note, in the panel's top right corner; a menu of their own, so that
    // the arrows stay on the plate's buttons (M and N are their keys).
    SoundButton* sound = SoundButton::create(SoundButton::Switch::Sound);
    SoundButton* music = SoundButton::create(SoundButton::Switch::Music);
    if (sound && music) {
        const Size visible = Director::getInstance()->getVisibleSize();
        sound->setPosition(visible.width - kSoundInsetX, visible.height - kSoundInsetY);
        music->setPosition(visible.width - kSoundInsetX - kSwitchGap, visible.height - kSoundInsetY);
        Menu* soundMenu = Menu::createWithItems({music, sound});
        soundMenu->setPosition(0, 0);
        addChild(soundMenu, 2000, kSoundMenu);
        baked->addMember(soundMenu);
    }
}

// Returns a sprite inside the shared batch or, when there is no batch or frame, an invisible plain
// node. Callers can therefore move it, read its position and run actions on it either way; the
// whole start sequence hangs on such a node.
Node* WelcomScene::makeRunnerNode(const char* frameName) {
    // The cast relies on this tag being given to nothing but the sprite batch.
    auto* batch = static_cast<SpriteBatchNode*>(getChildByTag(TitleTag::RunnerBatch));
    Sprite* sprite = batch ? Sprite::createWithSpriteFrameName(frameName) : nullptr;
    if (sprite) {
        batch->addChild(sprite);
        return sprite;
    }
    Node* standIn = Node::create();
    standIn->setVisible(false);
    addChild(standIn, 3);
    return standIn;
}

void WelcomScene::initMyLocationIndicator() {
    initAniFrameSheet();
    // The frames must be in the cache before makeRunnerNode() asks for one by name.
    const bool sheetLoaded = SpriteFrameCache::getInstance()->addSpriteFramesWithFile("my_pointer_frame_sheet.plist");
    SpriteBatchNode* batch = SpriteBatchNode::create("my_pointer_frame_sheet.png", 29);
    if (!sheetLoaded || !batch || !batch->getTexture()) {
        log("Your device memory can not render animation graphic.");
    } else {
        addChild(batch, 3, TitleTag::RunnerBatch);
    }
    indicatorSprite = makeRunnerNode("frame0");
    indicatorSprite->setScale(0.7f);
    indicatorSprite->setRotation(90);
    indicatorSprite->setPosition(indicatorAnchor);
}

void WelcomScene::initAniFrameSheet() {
    // The sizes follow the screen's scale factor as it was when the title first showed.
    static const float particleSize = 5.5f * GameManager::getInstance()->getScaleFactor();
    // Prepared here but hidden and stopped; onNextMenu() shows and restarts it.
    startParticles = ParticleFlower::createWithTotalParticles(2200);
    startParticles->setTexture(texture("item_particle.png"));
    startParticles->setPosition(100, 100);
    addChild(startParticles, 2);
    startParticles->setContentSize(Size(50, 50));
    startParticles->setBlendAdditive(false);
    startParticles->setVisible(false);
    startParticles->setLife(0.2f);
    startParticles->setSpeed(100);
    // Start size, end size and both variances share one value: a scale factor of 2 gives 5.5 * 2 =
    // 11 for all four.
    startParticles->setStartSize(particleSize);
    startParticles->setStartSizeVar(particleSize);
    startParticles->setEndSize(particleSize);
    startParticles->setEndSizeVar(particleSize);
    startParticles->setEndColor(Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    startParticles->setEndColorVar(Color4F(0, 0, 0, 0));
    startParticles->stopSystem();
}

void WelcomScene::setupFillMoveTexture() {
    Texture2D* pattern = texture(AssetFiles::kBackgroundPattern);
    // Nothing to draw until the start animation gives it a band.
    startPathNode =
        PRFilledPolygon::filledPolygonWithPointsAndTexture({Vector2d(0, 0), Vector2d(0, 0), Vector2d(0, 0)}, pattern);
    addChild(startPathNode, 1);
    startPathNode->setVisible(true);
    guidePathNode = PRFilledPolygon::filledPolygonWithPointsAndTexture(
        {Vector2d(0, 0), Vector2d(10, 0), Vector2d(10, 10), Vector2d(0, 10)}, pattern);
    addChild(guidePathNode, 1);
    guidePathNode->setVisible(true);
}

void WelcomScene::initMyLocation() {
    guideRunner = makeRunnerNode("frame1");
    guideRunner->setScale(0.5f);
}

void WelcomScene::setUpFillTexture() {
    if (!fillNodes) return;
    FieldModel::rebuildFill(this, fillNodes, fieldSet.get(), texture("fill_pattern1.png"), 0);
}

void WelcomScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    BaseScene::draw(renderer, transform, flags);
    // The pieces go through a callback that ends in customDrawMethod(), which checks removedSet
    // again and takes its opacity from the alpha of removalColor.
    FieldModel::queueFadingPieces(renderer, transform, kRemovedPiecesGlobalZ, removedSet.get(), &removalColor,
                                  &drawCommand, [this] { customDrawMethod(); });
}

void WelcomScene::customDrawMethod() {
    if (removedSet) FieldModel::drawFadingPieces(removedSet.get(), removalColor.a);
}

void WelcomScene::update(float) {
    // Once start is pressed the guide trail is no longer updated here; the particles and the start
    // band follow the indicator instead.
    if (startPressed) {
        const Vec2 p = indicatorSprite->getPosition();
        const float half = bandHeight / 2;
        startParticles->setPosition(p);
        // The corners run round the band from the lower left. With the anchor at x 280 and the
        // indicator at 400, the band is 120 wide and bandHeight tall.
        startPathNode->setPoints({Vector2d(indicatorAnchor.x, indicatorAnchor.y - half),
                                  Vector2d(indicatorAnchor.x, indicatorAnchor.y + half), Vector2d(p.x, p.y + half),
                                  Vector2d(p.x, p.y - half)});
        return;
    }
    // Without a recorded path point the trail has no starting end, so it is hidden rather than
    // left at its old shape.
    if (!guidePathPoints || guidePathPoints->count() == 0) {
        guidePathNode->setVisible(false);
        return;
    }
    // The band joins the runner to the last recorded point only, so it covers the current leg and
    // not the whole path.
    PointArray* band = makeRectFromStartPoint(guideRunner->getPosition(),
                                              guidePathPoints->getControlPointAtIndex(guidePathPoints->count() - 1));
    guidePathNode->setPoints(FieldModel::toVertices(band));
    guidePathNode->setVisible(true);
}

void WelcomScene::onHighScoreMenu(Ref*) {
    log("onHighScoreMenu");
    GameCenterHelper::showLeaderBoard();
}

void WelcomScene::onRateMenu(Ref*) {
    log("onRateMenu");
    GameCenterHelper::openRatePage();
}

void WelcomScene::onNextMenu(Ref*) {
    log("onStart");
    // The flag is not cleared after a press, so further taps cannot start a second chain and a
    // second scene change.
    if (startPressed) return;
    SoundManager::getInstance()->tabSound();
    startPressed = true;
    indicatorSprite->setPosition(indicatorAnchor);
    startParticles->setVisible(true);
    startParticles->resetSystem();
    if (Node* comeIn = getChildByTag(TitleTag::ComeInCaption)) comeIn->setOpacity(0);
    // The move and the delayed callback run side by side. The caption starts at 0.2 s, when the
    // indicator is halfway, and takes 0.3 s to fade in and 0.4 s to hold, so level selection is
    // requested about 0.9 s after the tap.
    indicatorSprite->runAction(Spawn::create(
        MoveTo::create(0.4f, indicatorAnchor + Vec2(240, 0)),
        Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { willShowTextIn(); }), nullptr), nullptr));
}

void WelcomScene::willShowTextIn() {
    // The caption carries the rest of the chain as its own action, so it must remain a child under
    // this tag for the handover to happen.
    Node* comeIn = getChildByTag(TitleTag::ComeInCaption);
    if (!comeIn) return;
    comeIn->runAction(Sequence::create(FadeIn::create(0.3f), DelayTime::create(0.4f),
                                       CallFunc::create([this] { willCloseWelcomePage(); }), nullptr));
}

void WelcomScene::willCloseWelcomePage() {
    // Level selection shows pictures the title does not; in a browser they may still be arriving.
    if (FileUtils::getInstance()->filesOnTheirWay()) {
        scheduleOnce([this](float) { willCloseWelcomePage(); }, 0.1f, "wait for the files");
        return;
    }
    log("close welcome page");
    startParticles->stopSystem();
    if (LevelScene* selection = LevelScene::create()) replaceToNewScene(selection);
}

void WelcomScene::onVisibleSizeChanged(const Size&) {
    // The title keeps nothing a new one would not have: a fresh one is laid out for the new
    // size. One that is handing over to level selection, or fading in or out, goes as it is.
    Director* director = Director::getInstance();
    if (startPressed || director->getRunningScene() != this) return;
    // If no new title can be made, this one stays with its old layout.
    if (WelcomScene* fresh = WelcomScene::create()) director->replaceScene(fresh);
}
