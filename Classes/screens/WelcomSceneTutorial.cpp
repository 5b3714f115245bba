// The title screen's tutorial: four scripted maps, played in a loop, where the runner moves in
// straight steps and every step cuts its band out of the field.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PRKit/PRFilledPolygon.h"
#include "field/Direction.h"
#include "field/FieldModel.h"
#include "field/Rules.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

// Points covered in half a second, so a step's duration is its length * 0.5 / 200: a 188-point
// step takes 0.47 s.
constexpr float kRunnerPointsPerHalfSecond = 200;
constexpr float kWaitAfterLoad = 0.5f;
constexpr float kWaitAfterStep = 0.2f;
constexpr float kHintDistance = 100;
// Where a piece goes when its centre lies in none of the field's former contours.
const Vec2 kFallbackRemoval(-60, 0);

}  // namespace

// One scripted map. Field corners and runnerStart are absolute positions, ball offsets are added
// to the field polygon's centre, and each move is relative to where the previous one ended, with
// exactly one non-zero axis.
struct WelcomScene::GuideMap {
    struct Ball {
        const char* image;
        Vec2 offsetFromCentre;
    };
    std::vector<Vec2> field;
    Vec2 runnerStart;
    std::vector<Ball> balls;
    std::vector<Vec2> moves;
};

// Prepares the lists that the later timed callbacks share, then loads the first map and schedules
// the first step. The lists must exist before loadGuideMapType1, which clears and refills them,
// and guideRunner must already be set because loading positions it.
void WelcomScene::setupGuideLayer() {
    guideBalls = Array::createWithCapacity(8);
    guideBalls->retain();
    fillNodes = Array::createWithCapacity(8);
    fillNodes->retain();
    guidePathPoints = PointArray::create(8);
    guidePathPoints->retain();
    guideSteps = PointArray::create(8);
    guideSteps->retain();
    removedSet = std::make_unique<GPCPolygonSet>();
    fieldSet.reset();
    guideMapIndex = 0;

    loadGuideMapType1();
    runAction(Sequence::create(DelayTime::create(kWaitAfterLoad), CallFunc::create([this] { startRunGuideLayer(); }),
                               nullptr));

    LabelBMFont* caption = LabelBMFont::create(tr("SWIPE TO RUN"), "defaultfont.fnt");
    caption->setPosition(Director::getInstance()->getVisibleSize().width / 2, 50);
    caption->setScale(0.8f);
    addChild(caption, 2000);

    Sprite* hand = Sprite::create("img_point_to_guide_home.png");
    // An empty node stands in for a missing picture, because startRunGuideLayer uses guideHand
    // without a null check.
    guideHand = hand ? static_cast<Node*>(hand) : Node::create();
    addChild(guideHand, 2000);
}

// Balls leave their parent before the array drops them, since the array is how they are found.
// Zeroing guideStepCount lets the next map show its swipe hints again.
void WelcomScene::resetGuideMap() {
    guideStepCount = 0;
    guideSteps->removeAll();
    for (Ref* ball : *guideBalls) static_cast<Node*>(ball)->removeFromParent();
    guideBalls->removeAllObjects();
    fieldSet.reset();
}

// The reset has to come first: it empties the same guideSteps, guideBalls and fieldSet that are
// filled below.
void WelcomScene::loadGuideMap(const GuideMap& map) {
    resetGuideMap();
    for (const Vec2& move : map.moves) guideSteps->addControlPoint(move);
    guideRunner->setPosition(map.runnerStart);

    PointArray* points = PointArray::create(map.field.size());
    for (const Vec2& p : map.field) points->addControlPoint(p);
    GPCPolygon polygon(points);
    fieldSet = std::make_unique<GPCPolygonSet>(&polygon);

    const Vec2 centre = polygon.centralPoint();
    for (const GuideMap::Ball& spec : map.balls) {
        Sprite* sprite = Sprite::create(spec.image);
        Node* ball = sprite ? static_cast<Node*>(sprite) : Node::create();
        ball->setPosition(centre + spec.offsetFromCentre);
        addChild(ball, 5);
        ball->setScale(0.5f);
        guideBalls->addObject(ball);
    }
    setUpFillTexture();
}

// From (32, 130) the runner goes to (232, 130), (232, 318), (432, 318) and (432, 130). The
// vertical moves are 188 because the field spans y 130 to 318.
void WelcomScene::loadGuideMapType1() {
    loadGuideMap({{{32, 318}, {608, 318}, {608, 130}, {32, 130}},
                  {32, 130},
                  {{"ball2.png", {0, 0}}},
                  {{200, 0}, {0, 188}, {200, 0}, {0, -188}}});
}

void WelcomScene::loadGuideMapType2() {
    loadGuideMap({{{32, 318}, {608, 318}, {608, 130}, {32, 130}},
                  {32, 130},
                  {{"ball2.png", {50, 0}}, {"ball3.png", {-100, 0}}},
                  {{100, 0}, {0, 188}, {300, 0}, {0, -188}, {-120, 0}, {0, 188}}});
}

// The last move runs from (462, 130) to (612, 130), across the top of the lower right leg and just
// past the field's edge at x = 608.
void WelcomScene::loadGuideMapType3() {
    loadGuideMap({{{32, 318}, {608, 318}, {608, 30}, {500, 30}, {500, 130}, {32, 130}},
                  {32, 318},
                  {{"ball2.png", {220, 0}}, {"ball3.png", {-100, 0}}},
                  {{100, 0}, {0, -188}, {200, 0}, {0, 188}, {130, 0}, {0, -188}, {150, 0}}});
}

// The first move ends at x = 610 and the last at x = 20, both just outside the field's 32 to 608,
// so each crosses the full width of a lower leg.
void WelcomScene::loadGuideMapType4() {
    loadGuideMap(
        {{{32, 318}, {608, 318}, {608, 30}, {500, 30}, {500, 130}, {200, 130}, {200, 30}, {32, 30}},
         {500, 130},
         {{"ball2.png", {220, 30}}, {"ball3.png", {-200, 20}}, {"ball1.png", {0, 0}}},
         {{110, 0}, {-130, 0}, {0, 188}, {-100, 0}, {0, -188}, {-120, 0}, {0, 188}, {-60, 0}, {0, -188}, {-180, 0}}});
}

// Plays one step, or loads the next map when no steps are left. Each step's action ends in
// stopGuideStep, which schedules this method again, so the loop keeps itself going.
void WelcomScene::startRunGuideLayer() {
    if (guideSteps->count() == 0) {
        // Index 0 is the map setupGuideLayer loaded, so the first increment selects type 2; after
        // 3 it wraps to 0, the default case.
        guideMapIndex += 1;
        if (guideMapIndex > 3) guideMapIndex = 0;
        log("load step guide %d", guideMapIndex);
        switch (guideMapIndex) {
            case 1:
                loadGuideMapType2();
                break;
            case 2:
                loadGuideMapType3();
                break;
            case 3:
                loadGuideMapType4();
                break;
            default:
                loadGuideMapType1();
                break;
        }
        runAction(Sequence::create(DelayTime::create(kWaitAfterLoad),
                                   CallFunc::create([this] { startRunGuideLayer(); }), nullptr));
        // Without this return a step would start at once, and the scheduled call would start a
        // second chain beside it.
        return;
    }

    guideStepCount += 1;
    const Vec2 v = guideSteps->getControlPointAtIndex(0);
    // Every step runs along one axis, as the runner does in play.
    const Direction heading =
        v.x != 0 ? (v.x < 0 ? Direction::Left : Direction::Right) : (v.y > 0 ? Direction::Up : Direction::Down);
    const float length = isHorizontal(heading) ? std::fabs(v.x) : std::fabs(v.y);
    guideRunner->setRotation(facing(heading));
    const Vec2 hint = unit(heading) * kHintDistance;
    // Only the first and third step of a map show the swipe.
    if (guideStepCount % 2 == 1 && guideStepCount <= 3) {
        // The previous hint left the hand moved and faded out, so position and opacity are both
        // restored before it runs again.
        guideHand->setPosition(guideRunner->getPosition());
        guideHand->setOpacity(255);
        guideHand->runAction(Spawn::create(MoveBy::create(0.2f, hint), FadeOut::create(0.4f), nullptr));
    }
    const float duration = length * 0.5f / kRunnerPointsPerHalfSecond;
    // Steps are consumed from the front; an empty list is what makes startRunGuideLayer change
    // maps. The move stays usable because v is a copy.
    guideSteps->removeControlPointAtIndex(0);
    guideRunner->runAction(
        Sequence::create(MoveBy::create(duration, v), CallFunc::create([this] { stopGuideStep(); }), nullptr));
    // Records where the step starts, which stopGuideStep reads as one end of the band. It relies
    // on the action just started not having moved the runner yet.
    guidePathPoints->addControlPoint(guideRunner->getPosition());
}

// Runs when the runner's move ends: cuts the band between the recorded start and the current
// position out of fieldSet, then refreshes the fill from the changed field.
void WelcomScene::stopGuideStep() {
    if (guidePathPoints->count() > 0 && fieldSet) {
        const Vec2 runnerAt = guideRunner->getPosition();
        const Vec2 stepStart = guidePathPoints->getControlPointAtIndex(guidePathPoints->count() - 1);
        const GPCPolygon step(makeRectFromStartPoint(runnerAt, stepStart));
        const GPCPolygonSet band(&step);
        FieldModel::cutBand(fieldSet.get(), &band, guideBalls, removedSet.get(), &removalColor, kFallbackRemoval);
        setUpFillTexture();
    }
    // Clearing and rescheduling sit outside the condition, so the tutorial goes on even when
    // nothing was cut, and the next step finds only its own start point.
    guidePathPoints->removeAll();
    runAction(Sequence::create(DelayTime::create(kWaitAfterStep), CallFunc::create([this] { startRunGuideLayer(); }),
                               nullptr));
}

PointArray* WelcomScene::makeRectFromStartPoint(Vec2 a, Vec2 b) {
    return FieldModel::bandCorners(a, b, rules::kBandWidth);
}
