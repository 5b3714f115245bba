// A fingerprint of the state that decides how a game goes on: the field's contours, every
// ball's position and velocity, the runner, the path being cut, the score and the saved
// progress. Two runs that print the same digests, frame for frame, played the same game.
#pragma once
#include <cstdint>
#include <string>

class MainGameLayer;

class GameDigest {
public:
    /// The game as it stands: the playfield on screen (if any), the level and the saved settings.
    static uint64_t ofRunningGame();
    /// The playfield being shown or coming in (through a scene change), else null.
    static MainGameLayer* findPlayfield();
    /// Sixteen lower-case hexadecimal digits.
    static std::string hex(uint64_t digest);
};
