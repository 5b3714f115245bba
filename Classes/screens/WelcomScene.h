// The title screen: title, pattern panel, the high score / start / rate buttons and the start
// animation that hands over to level selection. Below the panel it plays an endless tutorial
// of cuts on small scripted maps (WelcomSceneTutorial.cpp).
#pragma once
#include <memory>

#include "app/BaseScene.h"
#include "tern.h"

class BackgroundOutsideField;
class GPCPolygon;
class GPCPolygonSet;
class PRFilledPolygon;

/// Tags by which the title screen finds its children again.
namespace TitleTag {
constexpr int ComeInCaption = 100;
constexpr int RunnerBatch = 1000000;
}  // namespace TitleTag

class WelcomScene : public BaseScene {
public:
    static WelcomScene* create();
    bool init() override;
    ~WelcomScene() override;

    void setupMenu();
    void initMyLocationIndicator();
    void initAniFrameSheet();
    void setupFillMoveTexture();
    void initMyLocation();
    /// Rebuilds the fill nodes from the tutorial's field.
    void setUpFillTexture();

    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;
    void customDrawMethod();
    void update(float dt) override;
    void onVisibleSizeChanged(const tern::Size& visible) override;

    /// The menu of the speaker and the note (named so), where the speaker sits from the top
    /// right corner, and the note to its left.
    static constexpr const char* kSoundMenu = "sound";
    static constexpr float kSoundInsetX = 76.f;
    static constexpr float kSoundInsetY = 110.f;
    static constexpr float kSwitchGap = 76.f;

    void onHighScoreMenu(tern::Ref* sender);
    void onRateMenu(tern::Ref* sender);
    void onNextMenu(tern::Ref* sender);
    void willShowTextIn();
    void willCloseWelcomePage();

    // Tutorial.
    void setupGuideLayer();
    void resetGuideMap();
    void loadGuideMapType1();
    void loadGuideMapType2();
    void loadGuideMapType3();
    void loadGuideMapType4();
    void startRunGuideLayer();
    void stopGuideStep();
    /// The four corners of the 40-wide band from b to a, in a new autoreleased list.
    static tern::PointArray* makeRectFromStartPoint(tern::Vec2 a, tern::Vec2 b);

    bool isStartPressed() const { return startPressed; }
    tern::Vec2 getIndicatorAnchor() const { return indicatorAnchor; }
    tern::Node* getIndicatorSprite() const { return indicatorSprite; }
    tern::Node* getGuideRunner() const { return guideRunner; }
    tern::Node* getGuideHand() const { return guideHand; }
    PRFilledPolygon* getStartPathNode() const { return startPathNode; }
    PRFilledPolygon* getGuidePathNode() const { return guidePathNode; }
    const GPCPolygonSet* getFieldSet() const { return fieldSet.get(); }
    BackgroundOutsideField* getBackground() const { return background; }
    tern::BakedLayer* getBakedLayer() const { return baked; }
    const GPCPolygonSet* getRemovedSet() const { return removedSet.get(); }
    tern::Color4F getRemovalColor() const { return removalColor; }
    tern::Array* getFillNodes() const { return fillNodes; }
    tern::Array* getGuideBalls() const { return guideBalls; }
    tern::PointArray* getGuidePathPoints() const { return guidePathPoints; }
    tern::PointArray* getGuideSteps() const { return guideSteps; }
    int getGuideMapIndex() const { return guideMapIndex; }
    int getGuideStepCount() const { return guideStepCount; }

protected:
    WelcomScene();
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);

private:
    struct GuideMap;
    void loadGuideMap(const GuideMap& map);
    /// A node of the runner sheet; a hidden stand-in in the scene when the sheet is unusable,
    /// so that the actions moving it still run.
    tern::Node* makeRunnerNode(const char* frameName);

    bool startPressed = false;
    tern::ParticleSystem* startParticles = nullptr;
    tern::Vec2 indicatorAnchor;
    PRFilledPolygon* startPathNode = nullptr;
    tern::Node* indicatorSprite = nullptr;
    float bandHeight = 60;
    tern::Node* guideRunner = nullptr;
    PRFilledPolygon* guidePathNode = nullptr;
    tern::BakedLayer* baked = nullptr;
    BackgroundOutsideField* background = nullptr;  // a child of the scene, under the panel and the field
    std::unique_ptr<GPCPolygonSet> fieldSet;
    tern::Array* fillNodes = nullptr;
    std::unique_ptr<GPCPolygonSet> removedSet;
    tern::Color4F removalColor{0, 0, 0, 0};
    tern::CustomCommand drawCommand;

    tern::Array* guideBalls = nullptr;
    tern::PointArray* guidePathPoints = nullptr;
    tern::PointArray* guideSteps = nullptr;
    int guideMapIndex = 0;
    tern::Node* guideHand = nullptr;
    int guideStepCount = 0;
};
