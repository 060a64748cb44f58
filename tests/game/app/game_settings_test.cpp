#include "engine/base/system/files.h"
#include "game/app/settings_table.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum GameSettings::GameSetting;

TEST(GameSettings, TakesOnlyTheLinesThatParse) {
    const std::tuple<const char*, SettingsTable::Key, Value> cases[] = {
        {"render_scale 1.4\r\n  // render_scale 2\r\nrender_scale 1.25\r\n;render_scale 3", render_scale, 1.25f},
        {"player_name  Lone  Rider \nplayer_name", player_name, "Lone  Rider"},
        {"render_framerate 60.5\nrender_framerate 99999999999", render_framerate, 72},
        {"cam_floor_tracking 1\ncam_floor_tracking no\ncam_floor_tracking 2", cam_floor_tracking, true},
        {"1 2\nRender_Scale 3\n37 1\n-1 1\nrender_scale 1.2 // comment", render_scale, 2.0f},
    };
    for (const auto& [text, key, expected] : cases) {
        SettingsTable table;
        table.ParseConfigString(text);
        EXPECT_TRUE(table[key] == expected) << text;
    }
}

TEST(GameSettings, ComeFromTheDataFolder) {
    Stage stage;
    Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path TRUE\nrender_multires High");
    EXPECT_TRUE(GameSettings::GetBool(fast_path));
    EXPECT_EQ(GameSettings::GetFixedFoveatedResLevel(), 0);
    EXPECT_EQ(GameSettings::GetInt(render_scale), 0);
}

TEST(GameSettings, ComeFromSystemPropertiesOnAHeadset) {
    GameSettings::UseSystemProperties(
        [](const std::string& name) { return name == "persist.zqv.num_players" ? "6" : ""; });
    EXPECT_EQ(GameSettings::GetInt(num_players), 6);
    EXPECT_EQ(GameSettings::GetString(render_multires), "high");
    EXPECT_EQ(GameSettings::UserConfigFile(), "");
}

}  // namespace
}  // namespace qh
