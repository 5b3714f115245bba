// The numbers the playfield gives a meaning to, each named once: the collision types of its
// shapes, the orientation codes of its border work, and the tags and drawing orders of the
// layer's children (the direction codes and body kinds are in field/, shared with the bot).
// Free of the layer itself, so screens and tests can include it.
#pragma once
#include <chipmunk/chipmunk.h>

#include "field/BodyKind.h"
#include "field/Direction.h"

/// Which way a field edge runs while the border lines are worked out (not a direction code).
namespace SegmentOrientation {
constexpr int Vertical = 0;
constexpr int Horizontal = 1;
}  // namespace SegmentOrientation

/// Which ends of a field edge sit at convex corners of its contour.
namespace ConvexEnds {
constexpr int Neither = 1;
constexpr int Low = 2;
constexpr int High = 4;
constexpr int Both = 8;
}  // namespace ConvexEnds

/// What a shape is, as the physics space's collision handlers see it.
namespace CollisionType {
constexpr cpCollisionType Runner = 1;
constexpr cpCollisionType Border = 2;   // the frame walls and every border line
constexpr cpCollisionType OldPath = 4;  // every finished leg of the cut but the newest: deadly to the runner
constexpr cpCollisionType Ball = 5;
constexpr cpCollisionType NewPath = 6;  // the newest finished leg and the live segment
}  // namespace CollisionType

/// Tags by which the playfield finds its children again.
namespace PlayfieldTag {
constexpr int LevelLabel = 1001;
constexpr int ScoreLabel = 1002;
constexpr int ResultOverlay = 1200;
constexpr int PauseOverlay = 1300;
constexpr int FirstRunGuide = 100019;
}  // namespace PlayfieldTag

/// Drawing orders of the playfield's children, back to front.
namespace PlayfieldZ {
constexpr int Background = -1;  // under the layer's own drawing too (the pieces flying away)
constexpr int FieldFill = 0;
constexpr int Runner = 0;  // inside the runner sheet, and again after a reset
constexpr int PathFill = 1;
constexpr int Flower = 4;
constexpr int Ball = 5;
constexpr int RunnerHalo = 999;  // over the balls and the path, under the runner
constexpr int MenuText = 1000;
constexpr int RunnerSheet = 1001;
constexpr int FirstRunGuide = 1002;
constexpr int Culprit = 1002;  // the ball or runner that ended the level, over the others
constexpr int ResultOverlay = 1003;
constexpr int CutParticles = 1003;
constexpr int Hud = 2000;
constexpr int PauseOverlay = 3000;  // over the head-up display too
}  // namespace PlayfieldZ
