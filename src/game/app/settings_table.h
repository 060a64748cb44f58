#pragma once

#include "game/app/game_settings.h"

namespace qh {

/// One typed value for each key of GameSettings, and the readers that override them.
class SettingsTable {
public:
    using Key = GameSettings::GameSetting;

    SettingsTable() { LoadDefaultSettings(); }

    const Value& operator[](Key key) const;

    void LoadConfigFileOverrideSettings(const std::string& path);
    void LoadAndroidSystemPropertyOverrideSettings(const GameSettings::PropertySource& source);
    /// One "key value" a line. What does not parse is dropped without a word.
    void ParseConfigString(std::string_view text);

    void WriteToLog() const;

private:
    void LoadDefaultSettings();
    bool SetValueFromString(Key key, std::string_view text);

    std::vector<Value> slots;
};

}  // namespace qh
