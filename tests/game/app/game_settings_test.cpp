/*
 * Checks how lines of configuration text become typed settings, and what is logged about the lines
 * that don't. Most tests feed text straight to a fresh SettingsTable and compare the value in
 * force with the warnings captured during parsing. The last two go through GameSettings instead,
 * first with a file in the data folder and then with a lookup function for system properties.
 */
#include "engine/base/system/files.h"
#include "engine/base/text/log.h"
#include "engine/base/text/text.h"
#include "game/app/settings_table.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum GameSettings::GameSetting;

TEST(GameSettings, TakesOnlyTheLinesThatParse) {
    // The last valid line for a key wins, so the first case ends at 1.25. Text keeps its inner
    // spaces but not those around it. For whole numbers, 60.5 and a number too large to hold are
    // both dropped, leaving 72. In the last case the key "1" stands for render_scale and gives 2:
    // the capitalised name, the numbers 37 and -1, and a value with a comment after it are all
    // passed over.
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

// Each line that is dropped or bounded gets one warning with the file, the line, the key and the value in force.
TEST(GameSettings, WarnOnceOfEachLineTheyDropOrBound) {
    // Names are limited to 252 bytes. With 251 letters in front, a two-byte character would end at
    // byte 253, so it is left out whole and 251 bytes remain. In the emoji case 38 + 4 + 210 =
    // 252. The warning's own quotation is shortened too, and stops before the emoji instead of
    // splitting it.
    const std::string longName(300, 'x');
    const std::tuple<std::string, SettingsTable::Key, Value, std::string> cases[] = {
        {"fast_pathh true", fast_path, false, "GameConfig.txt:1: there is no setting 'fast_pathh'"},
        {"render_scale 1.5\nrender_scale banana", render_scale, 1.5f,
         "GameConfig.txt:2: render_scale takes a float, not 'banana'; it stays 1.5"},
        {"render_scale nan", render_scale, 1.0f, "render_scale takes a float, not 'nan'"},
        {"render_scale -inf", render_scale, 1.0f, "render_scale takes a float, not '-inf'"},
        {"// frame rate\nrender_framerate 0", render_framerate, 24,
         "GameConfig.txt:2: render_framerate 0 is beyond its bounds (24 to 240); it is 24"},
        {"num_players 100000", num_players, 32, "num_players 100000 is beyond its bounds (0 to 32); it is 32"},
        {"player_name " + longName, player_name, longName.substr(0, 252), "GameConfig.txt:1: player_name xxxx"},
        // cut between characters: the "ñ" at bytes 252 and 253 goes whole
        {"player_name " + std::string(251, 'x') + "ñ", player_name, std::string(251, 'x'), "(at most 252 bytes)"},
        {"player_name " + std::string(38, 'x') + "😀" + longName, player_name,
         std::string(38, 'x') + "😀" + longName.substr(0, 210),
         "player_name " + std::string(38, 'x') + "... is beyond"},
        {"\n\nrender_framerate", render_framerate, 72, "GameConfig.txt:3: render_framerate has no value; it stays 72"},
        {"cam_floor_tracking yes", cam_floor_tracking, false, "cam_floor_tracking takes a bool, not 'yes'; it stays"},
    };
    for (const auto& [text, key, expected, warning] : cases) {
        // A new capture and a new table for every case keep the count of one warning, and the
        // default values, free of what other cases did.
        Log::Capture log;
        SettingsTable table;
        table.ParseConfigString(text);
        EXPECT_TRUE(table[key] == expected) << text;
        EXPECT_EQ(log.Lines(Log::Level::Warning).size(), 1) << text;
        EXPECT_TRUE(log.Contains(warning)) << text << "\n" << Join(log.Lines(), "\n");
    }
}

TEST(GameSettings, SayNothingOfValidLinesCommentsAndBlanks) {
    Log::Capture log;
    // The bare word "ab" names no setting and passes in silence, whereas a known key without a
    // value is warned about. The line "1 2" addresses render_scale by number and overrides the
    // earlier 1.4, hence the 2.
    SettingsTable table;
    // skip_intro -2 switches the intro off, unlike -1; cam_height 0 leaves the player's height to the level
    table.ParseConfigString(
        "render_scale 1.4\r\n\n  // render_scale 2\n;x 1\nab\nplayer_name  Lone  Rider \n1 2\nskip_intro -2\n"
        "cam_height 0\n");
    EXPECT_TRUE(log.Lines(Log::Level::Warning).empty()) << Join(log.Lines(), "\n");
    EXPECT_TRUE(table[render_scale] == Value(2.0f));
    EXPECT_TRUE(table[player_name] == Value("Lone  Rider"));
    EXPECT_TRUE(table[skip_intro] == Value(-2));
    EXPECT_TRUE(table[cam_height] == Value(0.0f));
}

TEST(GameSettings, ComeFromTheDataFolder) {
    Stage stage;
    Log::Capture log;
    const std::string path = Files::DataDir() / "GameConfig.txt";
    // The file must be in place before the first setting is asked for. Capitals are accepted in
    // the value TRUE, and the warning gives the full path with the line number.
    Files::Write(path, "fast_path TRUE\nrender_multires High\nfast_pathh true");
    EXPECT_TRUE(GameSettings::GetBool(fast_path));
    EXPECT_TRUE(log.Contains(path + ":3: there is no setting 'fast_pathh'")) << Join(log.Lines(), "\n");
    EXPECT_EQ(GameSettings::GetFixedFoveatedResLevel(), 0);
    // Asking for a float setting as an int gives 0, not the converted value.
    EXPECT_EQ(GameSettings::GetInt(render_scale), 0);
}

TEST(GameSettings, ComeFromSystemPropertiesOnAHeadset) {
    // The lookup is given the setting's name with a prefix and answers with text, which is parsed
    // like a value from a file: "6" becomes 6.
    GameSettings::UseSystemProperties(
        [](const std::string& name) { return name == "persist.zqv.num_players" ? "6" : ""; });
    EXPECT_EQ(GameSettings::GetInt(num_players), 6);
    EXPECT_EQ(GameSettings::GetString(render_multires), "high");
    EXPECT_EQ(GameSettings::UserConfigFile(), "");
}

}  // namespace
}  // namespace qh
