/*
 * Keeps one typed value per setting and lets texts from a config file or Android system properties
 * override it. The defaults come first, because each one fixes the type its setting keeps: both
 * readers pass their text to SetValueFromString, which parses it as the type already in the slot.
 * Bound then brings the new value within the limits of BoundsOf and reports whether it had to, so
 * that the reader can warn. Both readers write to the same slots, so the later call wins.
 */
#include "game/app/settings_table.h"

#include "engine/base/enum.h"
#include "engine/base/system/fault.h"
#include "engine/base/system/files.h"
#include "engine/base/text/format.h"
#include "engine/base/text/log.h"
#include "engine/base/text/text.h"
#include "game/core/types/game_types.h"

#include <algorithm>
#include <cmath>

namespace qh {
namespace {

// 1 and 0 stand for true and false, and the words match in either case. Anything else, such as
// "yes" or "2", gives no value, so the caller keeps the old setting instead of reading it as
// false.
std::optional<bool> ParseSwitch(std::string_view text) {
    if (EqualsIgnoreCase(text, "true") || ParseInt(text) == 1) return true;
    if (EqualsIgnoreCase(text, "false") || ParseInt(text) == 0) return false;
    return std::nullopt;
}

const char* TypeName(const Value& value) {
    return value.If<bool>() ? "bool" : value.If<int>() ? "int" : value.If<float>() ? "float" : "text";
}

}  // namespace

// Numbers fill lowest and highest, texts only longest; Bound picks the members by the type in the
// slot. A longest alone on a numeric key would clamp every value to 0.
std::optional<SettingsTable::Bounds> SettingsTable::BoundsOf(Key key) {
    using enum Key;
    // The server takes names of up to 256 bytes, and the game adds "_" and up to three digits. Texts are bounded in
    // bytes and cut between characters.
    constexpr size_t kLongestPlayerName = 252;
    constexpr size_t kLongestHostName = 253;
    switch (key) {
        case release_channel: return Bounds{.longest = 64};
        case render_scale: return Bounds{0.25, 3.0};
        case render_buffer_size: return Bounds{-1, 16384};
        case render_framerate: return Bounds{24, 240};  // 0 would draw without pause
        case cam_height: return Bounds{0, 2.5};         // 0 leaves the player's height to the game
        case room_depth:
        case room_width: return Bounds{0, 100};
        case net_update_hz:
        case net_rpc_update_hz: return Bounds{1, 240};
        case net_server_port: return Bounds{1, 65535};
        case net_server_host: return Bounds{.longest = kLongestHostName};
        case sys_cpu_level:
        case sys_gpu_level: return Bounds{-1, 4};
        case input_hand_angle: return Bounds{-180, 180};
        case demo_timeout:
        case round_start_delay: return Bounds{0, 3600};
        case num_players: return Bounds{0, kMostPlayers};
        case player_name: return Bounds{.longest = kLongestPlayerName};
        default: return std::nullopt;
    }
}

const Value& SettingsTable::operator[](Key key) const {
    return At(slots, key);
}

// The type of each literal matters, as it later decides how the setting's text is parsed: a
// round_start_delay written as 0 instead of 0.0f would send "2.5" to ParseInt.
void SettingsTable::LoadDefaultSettings() {
    using enum Key;
    const std::pair<Key, Value> defaults[] = {
        {release_channel, ""},     {render_scale, 1.0f},       {render_buffer_size, -1},
        {render_framerate, 72},    {render_multires, "high"},  {cam_floor_tracking, false},
        {cam_height, 1.78f},       {room_depth, 4.8768f},      {room_width, 4.8768f},
        {log_verbose, false},      {log_actionflow, false},    {net_update_hz, 30},
        {net_rpc_update_hz, 45},   {net_server_port, 5055},    {net_server_host, "127.0.0.1"},
        {net_local_server, false}, {sys_cpu_level, 3},         {sys_gpu_level, 3},
        {loop_amb_in_round, true}, {input_hand_angle, 20.0f},  {spectator_mode, false},
        {show_all_ghosts, false},  {command_overrides, ""},    {demo_timeout, 0.0f},
        {auto_play, false},        {enable_locomotion, false}, {enable_touchpad, false},
        {skip_intro, -1},          {num_players, 0},           {round_start_delay, 0.0f},
        {fast_path, false},        {open_house, false},        {show_bounds, false},
        {player_name, ""},         {native_ombrel, true},      {allow_debug_info, false},
        {disable_afk, false},
    };
    // One slot per entry, indexed by key, so the list needs an entry for each key; WriteToLog
    // relies on slot i belonging to the key of value i.
    slots.resize(std::size(defaults));
    for (const auto& [key, value] : defaults) At(slots, key) = value;
}

// An empty path or an absent file leaves the settings alone without a log entry; a file that
// exists but cannot be read is an error. The path also serves as the source named in warnings.
void SettingsTable::LoadConfigFileOverrideSettings(const std::string& path) {
    if (path.empty() || !Files::Exists(path)) return;
    if (const std::optional<std::string> text = Files::Read(path)) return ParseConfigString(*text, path);
    Log::Error("[GameSettings] Failed to load config file '{}' - {}.", path, "it is not a readable file");
}

void SettingsTable::LoadAndroidSystemPropertyOverrideSettings(const GameSettings::PropertySource& source) {
    constexpr size_t kLongestName = 31;
    if (!source) return Log::Error("[GameSettings] Could not instantiate 'android.os.SystemProperties'.");
    for (const EnumMember& key : EnumMembers<Key>()) {
        const std::string name = fmt::format("persist.zqv.{}", key.name);
        // The prefix takes 12 of the 31 characters, which leaves 19 for a key:
        // "render_buffer_size" has 18 and makes a name of 30.
        if (name.size() > kLongestName) {
            Log::Error("[GameSettings] {} must have less than 32 characters", name);
        } else if (const std::string text = source(name); !text.empty()) {
            const Key setting = static_cast<Key>(key.value);
            if (SetValueFromString(setting, text) && !Bound(setting)) {
                Log::Warning("[GameSettings] {} is beyond its bounds; it is {}", name, ToText(At(slots, setting)));
            }
        }
    }
}

void SettingsTable::ParseConfigString(std::string_view text, std::string_view source) {
    const std::vector<std::string> pieces = Split(text, '\n');
    for (size_t number = 1; number <= pieces.size(); ++number) {
        const std::string line = Trim(pieces[number - 1]);
        // The shortest useful line is a one-digit key number, a space and one character, as in "5
        // 1", so two characters or fewer cannot hold a setting.
        if (line.size() <= 2 || line.starts_with("//") || line.starts_with(';')) continue;
        const size_t gap = line.find_first_of(kWhiteSpace);
        const std::string name = line.substr(0, gap);
        // A key may be given by name or by number; -1 stands for neither and is turned away by the
        // member test below.
        const Key key = ParseEnum<Key>(name).value_or(static_cast<Key>(ParseInt(name).value_or(-1)));
        if (!IsEnumMember(key)) {
            Log::Warning("[GameSettings] {}:{}: there is no setting '{}'; the line is ignored", source, number, name);
            continue;
        }
        const std::string keyName = EnumName(key);
        // Only the first gap separates, so a value may hold spaces: "player_name Big Jim" gives
        // "Big Jim".
        const std::string value = gap == std::string::npos ? "" : Trim(line.substr(gap));
        if (value.empty()) {
            Log::Warning("[GameSettings] {}:{}: {} has no value; it stays {}", source, number, keyName,
                         ToText(At(slots, key)));
        } else if (!SetValueFromString(key, value)) {
            Log::Warning("[GameSettings] {}:{}: {} takes a {}, not '{}'; it stays {}", source, number, keyName,
                         TypeName(At(slots, key)), value, ToText(At(slots, key)));
        } else if (!Bound(key)) {
            const Bounds bounds = *BoundsOf(key);
            const std::string within = bounds.longest > 0 ? fmt::format("at most {} bytes", bounds.longest)
                                                          : fmt::format("{} to {}", bounds.lowest, bounds.highest);
            Log::Warning("[GameSettings] {}:{}: {} {} is beyond its bounds ({}); it is {}", source, number, keyName,
                         value.size() > 40 ? Utf8LeftBytes(value, 40) + "..." : value, within, ToText(At(slots, key)));
        }
    }
}

bool SettingsTable::Bound(Key key) {
    Value& slot = At(slots, key);
    const std::optional<Bounds> bounds = BoundsOf(key);
    if (!bounds) return true;
    if (const int* number = slot.If<int>()) {
        // Both ends lose their fraction as ints, so an int setting needs whole bounds.
        const int bounded = std::clamp(*number, int(bounds->lowest), int(bounds->highest));
        // The exchange stores the clamped value and hands back the old one: a render_framerate of
        // 500 becomes 240, and comparing 500 with 240 gives false.
        return std::exchange(slot, Value(bounded)) == Value(bounded);
    }
    if (const float* number = slot.If<float>()) {
        const float bounded = std::clamp(*number, float(bounds->lowest), float(bounds->highest));
        return std::exchange(slot, Value(bounded)) == Value(bounded);
    }
    if (const std::string* text = slot.If<std::string>();
        text && bounds->longest > 0 && text->size() > bounds->longest) {
        slot = Value(Utf8LeftBytes(*text, bounds->longest));
        return false;
    }
    return true;
}

bool SettingsTable::SetValueFromString(Key key, std::string_view text) {
    Value& slot = At(slots, key);
    const auto take = [&](const auto& parsed) {
        if (parsed) slot = *parsed;
        return parsed.has_value();
    };
    if (slot.If<int>()) return take(ParseInt(Trim(text)));
    if (slot.If<float>()) {
        const std::optional<float> number = ParseFloat(Trim(text));
        // Infinity and NaN are refused, as a key without bounds would keep them and std::clamp
        // returns NaN unchanged.
        return take(number && std::isfinite(*number) ? number : std::nullopt);
    }
    if (slot.If<bool>()) return take(ParseSwitch(Trim(text)));
    return take(std::optional(text));
}

void SettingsTable::WriteToLog() const {
    constexpr size_t kLongestEntry = 512;  // a headset's log cuts long entries
    std::string text = "[GameSettings]:\n";
    for (size_t i = 0; i < slots.size(); ++i) {
        // The length is tested before a line is added, so an entry can pass the limit by the line
        // that crossed it. If that happens before slot 10 of 37, the entry closes with "+27 more"
        // and the next opens with "10 previous".
        if (text.size() > kLongestEntry) {
            Log::Info("{}  ... (+{} more)\n", text, slots.size() - i);
            text = fmt::format("[GameSettings] (continued):\n  ... ({} previous)\n", i);
        }
        text += fmt::format("  {} = {} ({})\n", EnumName(static_cast<Key>(i)), ToText(slots[i]), TypeName(slots[i]));
    }
    Log::Info("{}", text);
}

}  // namespace qh
