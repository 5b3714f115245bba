// The body-kind table (see BodyKind.h).
#include "field/BodyKind.h"

namespace {

constexpr unsigned bit(BodyKind kind) { return bodyKindBit(kind); }

constexpr unsigned kAnyKind = bit(BodyKind::Unset) | bit(BodyKind::Runner) | bit(BodyKind::Ball) |
                              bit(BodyKind::HeavyBall) | bit(BodyKind::LineBody) | bit(BodyKind::Frame) |
                              bit(BodyKind::GhostBall);

// Symmetric: a kind that bounces off another is bounced off by it. The runner passes through the
// balls and the lines it cuts; a ghost ball is held by the frame walls alone; of two bodies of one
// kind only heavy balls bounce off each other.
constexpr BodyKindRow kRows[] = {
    {BodyKind::Unset, nullptr, kAnyKind & ~bit(BodyKind::Unset), false},
    {BodyKind::Runner, nullptr, bit(BodyKind::Frame) | bit(BodyKind::Unset), false},
    {BodyKind::Ball, "ball1.png",
     bit(BodyKind::HeavyBall) | bit(BodyKind::LineBody) | bit(BodyKind::Frame) | bit(BodyKind::Unset), true},
    {BodyKind::HeavyBall, "ball2.png", kAnyKind & ~bit(BodyKind::Runner) & ~bit(BodyKind::GhostBall), true},
    {BodyKind::LineBody, nullptr,
     bit(BodyKind::Ball) | bit(BodyKind::HeavyBall) | bit(BodyKind::Frame) | bit(BodyKind::Unset), false},
    {BodyKind::Frame, nullptr, kAnyKind & ~bit(BodyKind::Frame), false},
    {BodyKind::GhostBall, "ball3.png", bit(BodyKind::Frame) | bit(BodyKind::Unset), false},
};

}  // namespace

const BodyKindRow& bodyKindRow(BodyKind kind) {
    for (const BodyKindRow& row : kRows)
        if (row.kind == kind) return row;
    return kRows[0];
}

bool kindsRespond(BodyKind a, BodyKind b) { return (bodyKindRow(a).respondsTo & bit(b)) != 0; }
