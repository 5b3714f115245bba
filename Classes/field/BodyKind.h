// The kinds of the playfield's bodies and, in one table, what each kind is: the picture a ball
// of that kind shows, the kinds it bounces off, and whether it holds the field (a piece with
// such a ball in it stays when a cut closes it off).
#pragma once
#include <cstdint>

/// The value each kind carries on its body; each is one bit.
enum class BodyKind : uint8_t {
    Unset = 0,  // what a body without a record reads as
    Runner = 1,
    Ball = 2,        // normal balls and the plain monsters
    HeavyBall = 4,   // bounces off its own kind
    LineBody = 8,    // carries the border lines and the path segments
    Frame = 16,      // the space's static body, carrying the frame walls
    GhostBall = 32,  // passes through everything but the frame walls and holds no field
};

struct BodyKindRow {
    BodyKind kind;
    const char* picture;  // balls only
    unsigned respondsTo;  // the kinds it bounces off, as bits (bodyKindBit)
    bool holdsField;
};

/// A kind as one bit of a responds-to set; Unset has a bit of its own.
constexpr unsigned bodyKindBit(BodyKind kind) { return kind == BodyKind::Unset ? 64u : static_cast<unsigned>(kind); }

/// The row of a kind (Unset's for a value that is no kind).
const BodyKindRow& bodyKindRow(BodyKind kind);
/// Whether bodies of these kinds push each other apart (the contact is detected either way).
bool kindsRespond(BodyKind a, BodyKind b);
