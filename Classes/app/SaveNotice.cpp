/*
 * Shows a short message near the top of the screen when progress cannot be saved, then fades it
 * out and removes it. postPendingSoon() waits on a timer for a suitable scene and calls
 * postPending(), which takes the text from GameManager and adds the notice. The label is a child
 * node, while the dark backdrop is drawn by the notice itself.
 */
#include "app/SaveNotice.h"

#include "app/AssetFiles.h"
#include "app/GameManager.h"
#include "app/TextStyle.h"

using namespace tern;

namespace {

constexpr float kWidth = 600.f;
constexpr float kHeight = 84.f;
constexpr float kTopMargin = 112.f;
constexpr float kFadeSeconds = 0.6f;
// Over everything a screen draws, the flying pieces of the title included.
constexpr int kZ = 5000;
constexpr float kGlobalZ = 2500.f;
const char* const kFont = AssetFiles::kPlayFont;

}  // namespace

SaveNotice* SaveNotice::create(const std::string& text) {
    return tern::createAutoreleased<SaveNotice>(&SaveNotice::initWithText, text);
}

bool SaveNotice::initWithText(const std::string& text) {
    if (!Node::init()) return false;
    message = text;
    size = Size(kWidth, kHeight);
    setName("save-notice");
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    // Passes the notice's fade on to the label; the backdrop follows it by reading the displayed
    // opacity in draw().
    setCascadeOpacityEnabled(true);
    if (LabelTTF* label = LabelTTF::create(text, kFont, 21, Size(kWidth - 24, kHeight), TextHAlignment::CENTER,
                                           TextVAlignment::CENTER)) {
        label->setPosition(kWidth / 2, kHeight / 2);
        label->setColor(Color3B(255, 236, 160));
        label->setGlobalZOrder(kGlobalZ);
        TextStyle::addRim(label, 21);
        addChild(label);
    }
    runAction(Sequence::create(DelayTime::create(kShownSeconds), FadeOut::create(kFadeSeconds),
                               CallFunc::create([this] { removeFromParentAndCleanup(true); }), nullptr));
    return true;
}

SaveNotice* SaveNotice::postPending(Node* parent) {
    // Checked before takeSaveNotice(), which gives its text only once per run: a call without a
    // parent must not use it up.
    if (!parent) return nullptr;
    const std::string text = GameManager::getInstance()->takeSaveNotice();
    if (text.empty()) return nullptr;
    SaveNotice* notice = create(text);
    if (!notice) return nullptr;
    const Size visible = Director::getInstance()->getVisibleSize();
    notice->setPosition(visible.width / 2, visible.height - kTopMargin);
    parent->addChild(notice, kZ, kTag);
    return notice;
}

void SaveNotice::postPendingSoon() {
    // Only its address matters, as the timer's identity in the scheduler. It is static so that
    // every call finds the same timer, and several failed saves share one wait.
    static int timerTarget;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler->isScheduled(&timerTarget, "save-notice")) return;
    scheduler->schedule(
        [scheduler](float) {
            Scene* scene = Director::getInstance()->getRunningScene();
            // A fading transition is thrown away when it ends, and the notice with it.
            if (!scene || dynamic_cast<TransitionFade*>(scene)) return;
            // The timer ends after this call even when no notice was due.
            postPending(scene);
            scheduler->unschedule(&timerTarget, "save-notice");
        },
        &timerTarget, 0.f, -1, 0.f, "save-notice");
}

void SaveNotice::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    backdrop.init(kGlobalZ, transform);
    backdrop.func = [this] {
        const Vec2 corners[] = {Vec2(0, 0), Vec2(size.width, 0), Vec2(size.width, size.height), Vec2(0, size.height)};
        // The fade scales the backdrop's 0.7 alpha: a displayed opacity of 255 gives 0.7, and 51
        // gives 0.14.
        DrawPrimitives::drawSolidPoly(corners, 4, Color4F(0.f, 0.f, 0.f, 0.7f * getDisplayedOpacity() / 255.f));
    };
    // The fingerprint holds the values the backdrop is drawn from, so anything new that changes
    // its look belongs here too.
    backdrop.setDamage(Rect(0, 0, size.width, size.height),
                       Fingerprint().add(size.width).add(size.height).add(getDisplayedOpacity()).value());
    // The renderer receives the address of a member, not of a local that would end with this call.
    renderer->addCommand(&backdrop);
}
