/*
 * Holds the game manager's switches for scoring, casual mode and weapon power-ups, and registers
 * the console commands that change the game while it runs. A command handler parses its text,
 * finds the object it acts on, and returns false if either step fails. Handlers that need the game
 * mode look it up on each call, so they act on the mode present at that moment.
 */
#include "engine/xr/headset.h"
#include "game/ai/monsters/monster_base.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/avatar/auto_player.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/presentation/debug/locate_command.h"

namespace qh {
namespace {

// Text that does not parse leaves the setting as it was, and the result tells the console handler
// whether it was taken.
template <class T>
bool Assign(T& setting, std::optional<T> parsed) {
    if (parsed) setting = *parsed;
    return parsed.has_value();
}

bool CmdEnableAutoPlayer(std::string_view args) {
    const std::optional<bool> enable = Console::ParseSwitch(args);
    const Ref<Object> camera = Scenes::FindObject("DefaultPlayerCamera");
    // Checked before the component is added, so a bad argument or a missing camera changes
    // nothing. After that the component is added if it is missing, even to be switched off.
    if (!enable || !camera) return false;
    GameUtils::AddMissingComponent<AutoPlayer>(*camera).SetEnabled(*enable);
    return true;
}

bool CmdEnableChromaticAberrationCorrection(std::string_view args) {
    return Assign(Headset::Settings().chromaticAberrationCorrection, Console::ParseSwitch(args));
}

bool CmdEnableGameTimeout(std::string_view args) {
    if (const Ref<GameMode> mode = GameMode::Get()) return Assign(mode->enableGameTimeout, Console::ParseSwitch(args));
    Log::Error("[GameManager] Cannot enable game timeout because GameMode.Get() returned null.");
    return false;
}

/// The shared value is what the boards show and the next-map board publishes to the room, so it follows.
bool CmdDefaultRoundTimeoutSecs(std::string_view args) {
    if (const Ref<GameMode> mode = GameMode::Get()) {
        // The early return keeps a bad number from being published: "90" sets both values to 90,
        // while "abc" changes neither.
        if (!Assign(mode->defaultRoundTimeoutSecs, ParseFloat(args))) return false;
        GameVariablesManager::SetDefaultRoundTimeOut(mode->defaultRoundTimeoutSecs);
        return true;
    }
    Log::Error("[GameManager] Cannot set default round timeout because GameMode.Get() returned null.");
    return false;
}

/// What a private match chosen in the hub asks of the level's mode, as the host's switch in the lobby does.
bool CmdAllowBots(std::string_view args) {
    const std::optional<bool> allow = Console::ParseSwitch(args);
    const Ref<GameMode> mode = GameMode::Get();
    // Logged even when the argument is bad too, since both are checked before either is refused.
    if (!mode) Log::Error("[GameManager] Cannot allow or forbid bots because GameMode.Get() returned null.");
    if (!allow || !mode) return false;
    mode->SetAllowBots(*allow);
    return true;
}

}  // namespace

bool GameManager::EnableScoring() const {
    return enableScoring && GameMode::EnableScoring();
}

bool GameManager::EnableCasualMode() {
    // The console override needs a profile as well: without one the answer is false, forced or
    // not. While the override is on, SetEnableCasualMode changes the profile but not this answer.
    return UserProfile() && (cmdForceCasualMode.Get() || UserProfile()->enableCasualMode);
}

void GameManager::SetEnableCasualMode(bool enable) {
    if (UserProfile()) UserProfile()->enableCasualMode = enable;
}

// The first argument is not read. The other two are stored as given, so ending a power-up takes a
// call with false and the normal speed factor.
void GameManager::EnableWeaponPowerup(bool /*enabled*/, bool unlimitedAmmo, float bulletSpeedModifier) {
    UnlimitedAmmo = unlimitedAmmo;
    BulletSpeedMultiplier = bulletSpeedModifier;
}

void GameManager::RegisterConsoleCommands() {
    if (std::exchange(consoleCommandsRegistered, true)) return;
    AvatarPlayer::cmdInvulnerable.Register("invulnerable");
    cmdForceCasualMode.Register("force_casual_mode");
    MonsterBase::cmdAutoKillMonsters.Register("auto_kill_monsters");
    MonsterBase::cmdAutoKillMonsterRadius.Register("auto_kill_monster_radius");
    MonsterBase::cmdInvulnerableMonsters.Register("invulnerable_monsters");
    Console::Register("enable_auto_player", CmdEnableAutoPlayer);
    Console::Register("chromatic_aberration_correction", CmdEnableChromaticAberrationCorrection);
    Console::Register("enable_game_timeout", CmdEnableGameTimeout);
    Console::Register("default_round_timeout_secs", CmdDefaultRoundTimeoutSecs);
    Console::Register("allow_bots", CmdAllowBots);
    // Read during the one registration that runs, so turning the setting on later does not add the
    // command.
    if (GameSettings::GetBool(GameSettings::allow_debug_info)) RegisterLocateCommand();
}

}  // namespace qh
