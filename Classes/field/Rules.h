// Every rule value of play, named once: the playfield, the bot's planner and the title's
// tutorial read them here, so a rule changed here changes for all of them.
//
// Naming, across Classes/: a constant is kCamelCase (kRunnerSpeed, AppDelegate::kDesignWidth), at
// namespace scope or as a static constexpr member; a code is an enum class whose values are
// UpperCamel (Direction::Left, BodyKind::GhostBall) and carry the number the game stores or
// compares; named numbers that only make sense as a group (tags, drawing orders, collision
// types) are UpperCamel in a namespace named for the group (PlayfieldTag::ScoreLabel). A member
// is one plain camelCase word or phrase with no mark before or after it (levelResults, goButton);
// where its plain word is already an accessor's, a parameter's or a local's, the member takes a
// more telling name (framesAhead beside frames(), playedLayer beside a `layer` parameter), never
// a prefix or an underscore. Accessors follow their folder: getX()/isX() as the engine has them,
// and plain nouns in bot/ and replay/ and on the playfield's view. The lint step fails a member
// in Classes/ that is not camelCase (Classes/.clang-tidy); the engine keeps its own trailing
// underscore.
#pragma once

namespace rules {

// The runner.
inline constexpr float kRunnerSpeed = 500.f;  // design units a second, along an axis
inline constexpr float kRunnerRadius = 1.f;
inline constexpr float kRunnerStartY = 100.f;
// The runner starts a hair right of the centre line.
inline constexpr float kRunnerStartOffset = 0.73337f;
// No turn towards a screen edge the runner is closer to than this.
inline constexpr float kEdgeMargin = 16.f;
// A finger travel of this share of the visible width is a swipe.
inline constexpr float kSwipeShare = 0.05f;

// Starting a cut: a swipe made off the field arms it; it begins once the runner is this far from
// where it was armed and inside the field, and lapses when it is this far and still outside.
inline constexpr float kCutStartDistance = 24.f;
inline constexpr float kCutLapseDistance = 28.f;
// The inside test while a cut is armed probes this far to both sides of the runner's travel.
inline constexpr float kProbeOffset = 14.f;
// The cut's first point lies this far behind where it was armed.
inline constexpr float kCutStartPullBack = 1.f;
// The first leg's physics segment begins this far into the cut.
inline constexpr float kFirstSegmentOffset = 30.f;
// The cut's last point lies this far behind the runner where it touched the border.
inline constexpr float kRunnerPullBack = 15.f;

// The path.
inline constexpr float kPathRadius = 1.2f;    // a finished leg's physics segment
inline constexpr float kLiveLegRadius = 1.f;  // the live leg's segment, from the last turn to the runner
inline constexpr float kBandWidth = 40.f;     // the band a path cuts out of the field
inline constexpr float kLegExtension = 20.f;  // each leg's band reaches this far past its end point

// The balls.
inline constexpr float kBallRadius = 24.f;

// The field and its border.
inline constexpr float kFieldMargin = 32.f;   // the starting field's distance from the screen's edges
inline constexpr float kBorderOffset = 20.f;  // border lines stand this far outside the field
inline constexpr float kBorderRadius = 1.2f;

// Score: shares of the starting area left in the field, in per cent.
inline constexpr float kWinShare = 20.f;        // a level is won at this or less
inline constexpr float kTwoStarShare = 16.f;    // a win at this or less earns two stars
inline constexpr float kThreeStarShare = 12.f;  // and at this or less three

/// The share of the starting area still in the field, in per cent.
inline float leftPercent(float fieldArea, float startingArea) {
    return static_cast<float>(static_cast<double>(fieldArea) * 100.0 / static_cast<double>(startingArea));
}
/// Whether a field with this share left wins the level.
inline bool wins(float percentLeft) { return percentLeft <= kWinShare; }

}  // namespace rules
