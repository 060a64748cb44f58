#pragma once

namespace qh {

/// The members' names are those that the online service knows.
enum class Leaderboard { none, zqv_xp, zqv_shootout_kills, zqv_deathmatch_kills };

enum class Achievement {
    Undefined = -1,
    zqv_maverick,
    zqv_hospitable,
    zqv_mostwanted,
    zqv_sheriff,
    zqv_bulletproof,
    zqv_toppedoff,
    zqv_deadeye,
    zqv_explosive,
    zqv_gunslinger,
    zqv_marksman,
    zqv_duelist,
    zqv_witchhunter,
    zqv_patron,
    zqv_revelations,
    zqv_monsterhunter,
    zqv_bullseye,
};

}  // namespace qh
