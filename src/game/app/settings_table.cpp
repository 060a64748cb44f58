#include "game/app/settings_table.h"

#include "engine/base/enum.h"
#include "engine/base/system/fault.h"
#include "engine/base/system/files.h"
#include "engine/base/text/format.h"
#include "engine/base/text/log.h"
#include "engine/base/text/text.h"

namespace qh {
namespace {

std::optional<bool> ParseSwitch(std::string_view text) {
    if (EqualsIgnoreCase(text, "true") || ParseInt(text) == 1) return true;
    if (EqualsIgnoreCase(text, "false") || ParseInt(text) == 0) return false;
    return std::nullopt;
}

const char* TypeName(const Value& value) {
    return value.If<bool>() ? "bool" : value.If<int>() ? "int" : value.If<float>() ? "float" : "text";
}

}  // namespace

const Value& SettingsTable::operator[](Key key) const {
    return At(slots, key);
}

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
    slots.resize(std::size(defaults));
    for (const auto& [key, value] : defaults) At(slots, key) = value;
}

void SettingsTable::LoadConfigFileOverrideSettings(const std::string& path) {
    if (path.empty() || !Files::Exists(path)) return;
    if (const std::optional<std::string> text = Files::Read(path)) return ParseConfigString(*text);
    Log::Error("[GameSettings] Failed to load config file '{}' - {}.", path, "it is not a readable file");
}

void SettingsTable::LoadAndroidSystemPropertyOverrideSettings(const GameSettings::PropertySource& source) {
    constexpr size_t kLongestName = 31;
    if (!source) return Log::Error("[GameSettings] Could not instantiate 'android.os.SystemProperties'.");
    for (const EnumMember& key : EnumMembers<Key>()) {
        const std::string name = fmt::format("persist.zqv.{}", key.name);
        if (name.size() > kLongestName) {
            Log::Error("[GameSettings] {} must have less than 32 characters", name);
        } else if (const std::string text = source(name); !text.empty()) {
            SetValueFromString(static_cast<Key>(key.value), text);
        }
    }
}

void SettingsTable::ParseConfigString(std::string_view text) {
    for (const std::string& piece : Split(text, '\n')) {
        const std::string line = Trim(piece);
        const size_t gap = line.find_first_of(kWhiteSpace);
        if (line.size() <= 2 || line.starts_with("//") || line.starts_with(';') || gap == std::string::npos) continue;

        const std::string name = line.substr(0, gap);
        const Key key = ParseEnum<Key>(name).value_or(static_cast<Key>(ParseInt(name).value_or(-1)));
        if (IsEnumMember(key)) SetValueFromString(key, Trim(line.substr(gap)));
    }
}

bool SettingsTable::SetValueFromString(Key key, std::string_view text) {
    Value& slot = At(slots, key);
    const auto take = [&](const auto& parsed) {
        if (parsed) slot = *parsed;
        return parsed.has_value();
    };
    if (slot.If<int>()) return take(ParseInt(Trim(text)));
    if (slot.If<float>()) return take(ParseFloat(Trim(text)));
    if (slot.If<bool>()) return take(ParseSwitch(Trim(text)));
    return take(std::optional(text));
}

void SettingsTable::WriteToLog() const {
    constexpr size_t kLongestEntry = 512;  // a headset's log cuts long entries
    std::string text = "[GameSettings]:\n";
    for (size_t i = 0; i < slots.size(); ++i) {
        if (text.size() > kLongestEntry) {
            Log::Info("{}  ... (+{} more)\n", text, slots.size() - i);
            text = fmt::format("[GameSettings] (continued):\n  ... ({} previous)\n", i);
        }
        text += fmt::format("  {} = {} ({})\n", EnumName(static_cast<Key>(i)), ToText(slots[i]), TypeName(slots[i]));
    }
    Log::Info("{}", text);
}

}  // namespace qh
