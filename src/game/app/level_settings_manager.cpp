/*
 * Lays the start-up settings over the level's blackboard when the level starts. A setting that
 * counts as unset leaves the level's own value standing, and the results are logged after all six
 * are applied.
 */
#include "game/app/level_settings_manager.h"

#include "engine/base/text/format.h"
#include "engine/graph/blackboard.h"
#include "game/app/game_settings.h"

namespace qh {

void LevelSettingsManager::OnStart() {
    const Ref<Blackboard> bb = GetComponent<Blackboard>();
    if (!bb) return Log::Error("[LevelSettingsManager] Could not find level settings blackboard!");

    // T comes from the last argument, so its type must suit the blackboard variable: bool, int or
    // float here.
    const auto apply = [&]<class T>(std::string_view name, bool overridden, T setting) {
        bb->SetValue(name, overridden ? setting : bb->GetValue<T>(name));
    };
    const int skipIntro = GameSettings::GetInt(GameSettings::skip_intro);
    const int numPlayers = GameSettings::GetInt(GameSettings::num_players);
    const float delay = GameSettings::GetFloat(GameSettings::round_start_delay);
    // Three states: -1 keeps the level's value, 0 forces the intro on, and 1 skips it.
    apply("skipIntro", skipIntro != -1, skipIntro > 0);
    Log::Error("[LevelSettings] GameSettings numPlayers = {}", numPlayers);
    apply("numPlayers", numPlayers >= 1, numPlayers);
    apply("delayRoundStart", delay > 0.0f, delay);
    // These three can only switch a feature on; false keeps the level's value.
    apply("fastPath", GameSettings::GetBool(GameSettings::fast_path), true);
    apply("openHouse", GameSettings::GetBool(GameSettings::open_house), true);
    apply("showBounds", GameSettings::GetBool(GameSettings::show_bounds), true);

    for (const char* name : {"skipIntro", "numPlayers", "delayRoundStart", "fastPath", "openHouse", "showBounds"}) {
        Log::Error("[LevelSettings] Using {} = {}", name, ToText(bb->GetVariable(name)->GetValue()));
    }
}

}  // namespace qh
