#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/base/value.h"

namespace qh {

/// The start-up settings: typed defaults, overridden once on first use and never changed after that.
class GameSettings {
public:
    /// The names are those of "GameConfig.txt".
    enum class GameSetting {
        release_channel,
        render_scale,
        render_buffer_size,
        render_framerate,
        render_multires,
        cam_floor_tracking,
        cam_height,
        room_depth,
        room_width,
        log_verbose,
        log_actionflow,
        net_update_hz,
        net_rpc_update_hz,
        net_server_port,
        net_server_host,
        net_local_server,
        sys_cpu_level,
        sys_gpu_level,
        loop_amb_in_round,
        input_hand_angle,
        spectator_mode,
        show_all_ghosts,
        command_overrides,
        demo_timeout,
        auto_play,
        enable_locomotion,
        enable_touchpad,
        skip_intro,
        num_players,
        round_start_delay,
        fast_path,
        open_house,
        show_bounds,
        player_name,
        native_ombrel,
        allow_debug_info,
        disable_afk,
    };
    using enum GameSetting;

    enum class TargetPlatform { Tethered, Phone, Standalone, Portable };

    /// Each getter gives its type's zero for a key of another type.
    static bool GetBool(GameSetting key) { return GetValue<bool>(key); }
    static int GetInt(GameSetting key) { return GetValue<int>(key); }
    static float GetFloat(GameSetting key) { return GetValue<float>(key); }
    static std::string GetString(GameSetting key) { return GetValue<std::string>(key); }
    static const std::type_info& GetType(GameSetting key);

    /// `render_multires` as a level from 0 to 3.
    static int GetFixedFoveatedResLevel();

    /// The file that was read; empty when the settings came from system properties.
    static const std::string& UserConfigFile();

    /// A stand-alone headset has no file to edit, and keeps its settings in system properties. Its start-up code
    /// hands over their reader, which gives empty text for an unset name, before the settings are first used.
    using PropertySource = std::function<std::string(const std::string& name)>;
    static void UseSystemProperties(PropertySource source);
    /// Whether that has been done.
    static bool IsStandaloneHeadset();

private:
    static const Value& Slot(GameSetting key);

    template <class T>
    static T GetValue(GameSetting key) {
        return FromValue<T>(Slot(key)).value_or(T{});
    }
};

}  // namespace qh
