/*
 * Fixes, mode by mode, how much experience or score each deed is worth, as compile-time constants
 * that any source file can include without a clash of definitions.
 */
#pragma once

/// The experience that a deed earns; the names that end in Points are score instead.
namespace qh::XP {

constexpr int ShootoutKill = 10;
constexpr int ShootoutTeamWin = 150;
constexpr int ShootoutHighScore = 100;
constexpr int ShootoutCompleted = 75;

constexpr int DeathmatchKill = 10;
constexpr int DeathmatchFirstPlace = 250;
constexpr int DeathmatchSecondPlace = 150;
constexpr int DeathmatchThirdPlace = 50;
constexpr int DeathmatchCompleted = 75;

constexpr int RobberyZone = 50;
constexpr int RobberyKill = 10;
constexpr int RobberyWinBig = 350;
constexpr int RobberyWinLittle = 200;
constexpr int RobberyLoss = 100;
constexpr int RobberyStalemate = 80;

// The one fractional rate among whole amounts: 200 points come to about 10 experience, and the
// product is a float until it is converted.
constexpr float TargetRangeMultiplier = 0.05f;  ///< for each point scored

constexpr int QuickDrawKillPoints = 100;
constexpr int QuickDrawKill = 30;
constexpr int QuickDrawWin = 200;

constexpr int HordeKill = 1;
// The same kill has two values, 1 in experience above and 100 in score here, so the two must not
// be interchanged.
constexpr int HordeKillPoints = 100;
constexpr int HordeHeadshot = 2;
constexpr int HordeHeadshotPoints = 100;
constexpr int HordeWaveCompleted = 40;
constexpr int HordeWin = 100;

constexpr int SurvivalKill = 1;
constexpr int SurvivalHeadshot = 2;
constexpr int SurvivalWaveCompleted = 40;
constexpr int SurvivalWin = 100;

constexpr int PlayerHeadshot = 10;

}  // namespace qh::XP
