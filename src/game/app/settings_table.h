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
    /// One "key value" a line. A line of an unknown key, or whose value does not parse, is dropped; a value beyond
    /// its key's bounds is taken at the nearest bound. Each such line gets a warning naming `source`, the line and the
    /// key, with the value that stays in force.
    void ParseConfigString(std::string_view text, std::string_view source = "GameConfig.txt");

    /// The bounds of a number, or the longest text; one that holds neither has none.
    struct Bounds {
        double lowest = 0;
        double highest = 0;
        size_t longest = 0;
    };
    static std::optional<Bounds> BoundsOf(Key key);

    void WriteToLog() const;

private:
    void LoadDefaultSettings();
    bool SetValueFromString(Key key, std::string_view text);
    /// Brings a value that was just set within its bounds; false if it had to.
    bool Bound(Key key);

    std::vector<Value> slots;
};

}  // namespace qh
