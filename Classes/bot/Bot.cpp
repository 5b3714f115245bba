#include "bot/Bot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/GameManager.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldView.h"
#include "screens/GameOverLayer.h"

namespace {

// Where the bot's finger goes down for a swipe: open field, clear of the quit button.
const tern::Vec2 kSwipeFrom(320, 400);
constexpr float kSwipeLength = 80.f;
// The result overlay's buttons have flown in and faded up well within this.
constexpr long kOverlayFrames = 150;
constexpr long kLevelArrivalFrames = 300;
// How often to look again while no move is safe.
constexpr long kReplanFrames = 4;
// While a cut is open, the balls are forecast again from the live game this often, this far.
constexpr long kCheckFrames = 3;
constexpr int kCheckForecastFrames = 150;
constexpr long kCheckSlackFrames = 30;
// The room a ball must leave the open path then, and more the further ahead.
constexpr float kCheckMargin = 4.f;
constexpr float kCheckMarginPerFrame = 0.05f;

bool atRest(const PlayfieldView& view) {
    const cpVect v = view.runnerVelocity();
    // A runner stopped against a frame wall can be left creeping by the contact (the wall
    // pushes it out by a hair each step): anything this slow has stopped. A cut armed by a run
    // too short to reach the field stays armed; the next swipe clears it.
    return cpvlength(v) < 1.0 && !view.cutting();
}

}  // namespace

std::string Bot::Result::line() const {
    char text[160];
    std::snprintf(text, sizeof text, "level %d %s %.1f%% %d stars %d cuts %ld frames", level,
                  won         ? "won"
                  : outOfTime ? "out-of-time"
                              : "lost",
                  static_cast<double>(cleared), stars, cuts, frames);
    return text;
}

Bot::Bot(int levels, long frameLimit) : levelsToPlay(levels < 1 ? 1 : levels), levelFrameLimit(frameLimit) {}

MainGameLayer* Bot::activeLayer() {
    auto* scene = dynamic_cast<MainScene*>(tern::Director::getInstance()->getRunningScene());
    return scene ? scene->getGameLayer() : nullptr;
}

void Bot::swipe(Direction direction, std::vector<tern::InputEvent>* out) {
    using Kind = tern::InputEvent::Kind;
    touchAt = kSwipeFrom + unit(direction) * kSwipeLength;
    out->push_back(tern::InputEvent::touch(Kind::TouchBegan, 0, kSwipeFrom));
    out->push_back(tern::InputEvent::touch(Kind::TouchMoved, 0, touchAt));
    touchDown = true;
}

void Bot::tap(tern::Vec2 at, std::vector<tern::InputEvent>* out) {
    out->push_back(tern::InputEvent::touch(tern::InputEvent::Kind::TouchBegan, 0, at));
    touchAt = at;
    touchDown = true;
}

void Bot::finish(long frame, long linger) {
    state = State::Done;
    end = frame + linger;
}

void Bot::eventsForFrame(long frame, std::vector<tern::InputEvent>* out) {
    // A finger put down last frame comes up now: one swipe or tap per touch.
    if (touchDown) {
        out->push_back(tern::InputEvent::touch(tern::InputEvent::Kind::TouchEnded, 0, touchAt));
        touchDown = false;
    }
    MainGameLayer* layer = activeLayer();
    switch (state) {
        case State::Playing:
            if (!layer) {
                // The level is still coming in (or was left some other way).
                if (frame - levelStart > kLevelArrivalFrames && playedLayer) finish(frame, 0);
                return;
            }
            play(frame, layer, out);
            return;
        case State::Advancing:
            if (frame < tapAt) return;
            if (!layer || !layer->view().resultOverlay()) {
                finish(frame, 0);
                return;
            }
            tap(layer->view().resultOverlay()->nextButtonPlace(), out);
            state = State::WaitingForLevel;
            waitUntil = frame + kLevelArrivalFrames;
            return;
        case State::WaitingForLevel:
            if (layer && layer != playedLayer) {
                state = State::Playing;
                play(frame, layer, out);
            } else if (frame > waitUntil) {
                finish(frame, 0);
            }
            return;
        case State::Done:
            return;
    }
}

void Bot::play(long frame, MainGameLayer* layer, std::vector<tern::InputEvent>* out) {
    if (layer != playedLayer) {
        playedLayer = layer;
        levelStart = frame;
        cuts = 0;
        escapes = 0;
        nextCheck = 0;
        planningSeconds = 0;
        wasCutting = false;
        plan = CutPlan();
        nextSwipe = 0;
        nextPlan = frame;
        restingSince = -1;
    }
    if (layer->gameStopped()) {
        levelEnded(frame, layer);
        return;
    }
    if (frame - levelStart >= levelFrameLimit) {
        Result result;
        result.outOfTime = true;
        report(&result, frame, layer);
        finish(frame, 0);
        return;
    }

    const bool cutting = layer->view().cutting();
    if (cutting && !wasCutting) ++cuts;
    wasCutting = cutting;

    // The forecast the plan was made on drifts from the game: look again while the path is open.
    if (cutting && frame >= nextCheck) {
        nextCheck = frame + kCheckFrames;
        recheck(frame, layer);
    }

    // The turns of the plan under way, each on its frame.
    if (plan.valid && nextSwipe < plan.swipes.size()) {
        if (frame == planFrame + plan.swipes[nextSwipe].frame - 1) swipe(plan.swipes[nextSwipe++].direction, out);
        return;
    }
    if (!atRest(layer->view())) {
        restingSince = -1;
        return;
    }
    plan = CutPlan();
    if (restingSince < 0) restingSince = frame;
    if (frame < nextPlan) return;

    // The longer nothing is safe, the closer the bot lets the balls come.
    CutPlanner::Options options;
    const long waited = frame - restingSince;
    if (waited > 240)
        options.margin = 2.f;
    else if (waited > 90)
        options.margin = 6.f;
    const auto started = std::chrono::steady_clock::now();
    forecast.run(layer->view(), CutPlanner::kForecastFrames);
    plan = planner.plan(layer->view(), forecast, options);
    planningSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!plan.valid) {
        nextPlan = frame + kReplanFrames;
        return;
    }
    planFrame = frame;
    nextSwipe = 0;
    swipe(plan.swipes[nextSwipe++].direction, out);
}

void Bot::recheck(long frame, MainGameLayer* layer) {
    const auto started = std::chrono::steady_clock::now();
    // The swipes still to come, counted from this frame.
    std::vector<CutPlan::Swipe> rest;
    if (plan.valid)
        for (size_t i = nextSwipe; i < plan.swipes.size(); ++i)
            rest.push_back({static_cast<int>(planFrame + plan.swipes[i].frame - frame), plan.swipes[i].direction});
    // As far as the cut should still take, and some; all the way when looking for a way out.
    int horizon = kCheckForecastFrames;
    if (plan.valid && plan.cuts)
        horizon = static_cast<int>(std::clamp(planFrame + plan.frames - frame + kCheckSlackFrames,
                                              kCheckSlackFrames * 2, static_cast<long>(kCheckForecastFrames)));
    const PlayfieldView view = layer->view();
    forecast.run(view, horizon);
    CutPlanner::Options options;
    options.margin = kCheckMargin;
    options.marginPerFrame = kCheckMarginPerFrame;
    if (planner.check(view, forecast, rest, options) < 0.f) {
        if (horizon < kCheckForecastFrames) forecast.run(view, kCheckForecastFrames);
        const CutPlan way = planner.escape(view, forecast, rest, options);
        if (way.valid) {
            plan = way;
            planFrame = frame;
            nextSwipe = 0;
            ++escapes;
        }
    }
    planningSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void Bot::report(Result* result, long frame, MainGameLayer* layer) {
    result->level = GameManager::getInstance()->getLevel();
    result->cleared = 100.f - layer->view().leftPercent();
    result->cuts = cuts;
    result->frames = frame - levelStart;
    result->planningSeconds = planningSeconds;
    result->escapes = escapes;
    levelResults.push_back(*result);
    if (onResult) onResult(*result);
}

void Bot::levelEnded(long frame, MainGameLayer* layer) {
    GameManager* game = GameManager::getInstance();
    Result result;
    result.won = layer->view().won();
    result.stars = result.won ? game->makeStartFromCompleteRate(layer->view().leftPercent()) : 0;
    report(&result, frame, layer);

    if (static_cast<int>(levelResults.size()) >= levelsToPlay) {
        // Long enough for the result to be seen.
        finish(frame, kOverlayFrames);
        return;
    }
    // Next opens for a win, or for a level already passed before.
    if (!result.won && !game->passedCurrentLevel()) {
        finish(frame, kOverlayFrames);
        return;
    }
    state = State::Advancing;
    tapAt = frame + kOverlayFrames;
}
