/*
 * Builds the settings table on first use, from system properties if a reader was handed over and
 * otherwise from a config file, and answers every lookup from it. UseSystemProperties must
 * therefore come before the first getter: a later call changes what IsStandaloneHeadset says but
 * not the table.
 */
#include "game/app/game_settings.h"

#include "engine/base/system/files.h"
#include "game/app/settings_table.h"

namespace qh {
namespace {

std::optional<GameSettings::PropertySource> systemProperties;
std::string userConfigFile;

SettingsTable ReloadSettings() {
    SettingsTable table;
    if (systemProperties) {
        table.LoadAndroidSystemPropertyOverrideSettings(*systemProperties);
    } else {
        userConfigFile = Files::DataDir() / "GameConfig.txt";
        table.LoadConfigFileOverrideSettings(userConfigFile);
    }
    table.WriteToLog();
    return table;
}

const SettingsTable& Table() {
    // A function's static is initialised once, even when several threads arrive together.
    static const SettingsTable table = ReloadSettings();
    return table;
}

}  // namespace

const std::type_info& GameSettings::GetType(GameSetting key) {
    // Gives the type that the slot holds at present.
    return std::visit([](const auto& value) -> const std::type_info& { return typeid(value); }, Slot(key).variant);
}

int GameSettings::GetFixedFoveatedResLevel() {
    const std::string level = GetString(render_multires);
    // The match is exact, so "High" or an unknown word gives 0, like an empty text.
    return level == "low" ? 1 : level == "medium" ? 2 : level == "high" ? 3 : 0;
}

bool GameSettings::IsStandaloneHeadset() {
    return systemProperties.has_value();
}

const std::string& GameSettings::UserConfigFile() {
    // Called for its side effect: loading the table is what fills in the path.
    Table();
    return userConfigFile;
}

void GameSettings::UseSystemProperties(PropertySource source) {
    systemProperties = std::move(source);
}

const Value& GameSettings::Slot(GameSetting key) {
    return Table()[key];
}

}  // namespace qh
