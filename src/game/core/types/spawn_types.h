#pragma once

namespace qh {

/// A rule for choosing a spawn point. The values travel.
enum class SpawnGroup {
    Undefined = -1,
    All = 0,
    Lobby = 1,
    TeamLobby = 2,
    Team = 3,
    EndRound = 4,
    Intro = 5,
    Outro = 6,
    Spectator = 7,
    Tagged = 8,
    Deathmatch = 9,
};

/// Which way a connection between spawn points leads, for advancing through a level. The values travel.
enum class SpawnDirection { Forward = 0, Respawn = 1, Back = 2 };

}  // namespace qh
