#pragma once

namespace qh {

/// The most players, humans and bots together, that a level is asked for, by a setting or by its content: bots fill the
/// places that humans leave.
constexpr int kMostPlayers = 32;

enum class Team { Undefined = 0, Blue = 1, Red = 2 };

enum class HandID { Undefined = -1, Left, Right };

enum class InputModel { Tracked, Remote, Standalone };

enum class GameModeType {
    Undefined = -1,
    Shootout = 2,
    Robbery = 3,
    QuickDraw = 4,
    TargetPractice = 5,
    Horde = 6,
    MiniDuel = 7,
    Deathmatch = 8,
    Survival = 9,
};

}  // namespace qh
