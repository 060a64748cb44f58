/*
 * Runs a room of two clients with network delay and checks that the choice of the next level is
 * made by the master and reaches both. A step is an action flow started on one client; the panel
 * there works out the new choice and sends it, and each client then updates its texts and its
 * GameVariablesManager. The tests compare what both clients show after the messages have had time
 * to arrive, with client 0 as the master.
 */
#include "game/ui/match/ui_next_map.h"

#include "engine/graph/blackboard.h"
#include "engine/render/text/text_mesh.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "support/room.h"

namespace qh {
namespace {

using testing::ElementsAre;

/// A Shootout match on the saloon, with the panel and a flow for each of its steps.
constexpr char kEndOfMatch[] = R"({
    "ActionFlow#map": {"actionName": "map", "nodes": [{"CycleNextMap": {"nextMap": "/Panel"}}]},
    "ActionFlow#mode": {"actionName": "mode", "nodes": [{"CycleNextMode": {"nextMap": "/Panel"}}]},
    "ActionFlow#random": {"actionName": "random", "nodes": [
        {"RandomizeNextMap": {"nextMap": "/Panel", "randomizeGameMode": false}}]},
    "ActionFlow#enable": {"actionName": "enable", "nodes": [{"EnableNextMap": {"nextMapUI": "/Panel"}}]},
    "children": [
        {"name": "Mode", "NetView": {}, "GameMode": {"currentType": "Shootout"}},
        {"name": "Panel", "NetView": {}, "UINextMap": {
            "gameModeText": "/Panel/ModeText", "mapNameText": "/Panel/MapText",
            "shootoutMaps": ["Alpine", "Saloon", "Train Depot"],
            "shootoutMapNames": ["alpine_shootout", "Saloon", "traindepot"],
            "hordeMaps": ["Courthouse"], "hordeMapNames": ["Courthouse_Horde"],
            "deathmatchMaps": ["Alpine"], "deathmatchMapNames": ["alpine_dm"],
            "survivalMaps": ["Fort"], "survivalMapNames": ["fort_survival"]},
         "children": [{"name": "ModeText", "TextMesh": {}}, {"name": "MapText", "TextMesh": {}}]}]})";

// Both clients build the same scene before they join the room, so the panel and its NetView exist
// on each side when the first call arrives.
class NextMap : public testing::Test {
protected:
    NextMap() {
        room.Each([&](Stage& stage) {
            // The blackboard names the level being played, the point from which the cycle starts.
            // It is written in lower case while the list has "Saloon", so the match ignores case.
            stage.Add(
                R"({"GameVariablesManager": {}, "Blackboard": {"variables": {"text": {"LevelNameShort": "saloon"}}}})");
            match = &stage.Add(kEndOfMatch);
        });
        room.Join();
    }

    // Starts the named flow on one client, then runs the whole room. 0.3 seconds is ample for the
    // 40 ms delay set on the room.
    void Run(int client, std::string_view step) {
        room.On(client, [&] { ActionFlow::Find(match, step)->StartActions(); });
        room.Run(0.3f);
    }
    /// What each client shows.
    std::vector<std::string> Shown() {
        // Gives one string per client: mode text, map title and level name, joined by spaces. The
        // first two come from the panel and the third from the variables the next match will use,
        // so a mismatch between display and choice shows up too.
        return room.Each([&] {
            const auto text = [&](std::string_view path) {
                return match->Find(path)->GetComponent<TextMesh>()->Text();
            };
            return text("Panel/ModeText") + " " + text("Panel/MapText") + " " + GameVariablesManager::NextLevelName();
        });
    }

    Room room{2, {.delayMs = 40}};
    Ref<Object> match;
};

TEST_F(NextMap, TheMasterStepsThroughLevelsAndModesForEveryone) {
    // Titles and level names are parallel lists read at one index. From the saloon at 1 the first
    // step goes to 2, the train depot, and the second wraps to 0, Alpine.
    Run(0, "map");
    EXPECT_THAT(Shown(), ElementsAre("SHOOTOUT TRAIN DEPOT traindepot", "SHOOTOUT TRAIN DEPOT traindepot"));
    Run(0, "map");
    EXPECT_THAT(Shown(), ElementsAre("SHOOTOUT ALPINE alpine_shootout", "SHOOTOUT ALPINE alpine_shootout"));

    // The same flows on the other client must change nothing on either side.
    Run(1, "map");
    Run(1, "mode");
    EXPECT_THAT(Shown(), ElementsAre("SHOOTOUT ALPINE alpine_shootout", "SHOOTOUT ALPINE alpine_shootout"))
        << "only the master chooses";

    // The mode still moves on to Robbery although nothing new is shown, which is why the next step
    // reaches Horde and not Robbery again.
    Run(0, "mode");
    EXPECT_THAT(Shown(), ElementsAre("SHOOTOUT ALPINE alpine_shootout", "SHOOTOUT ALPINE alpine_shootout"))
        << "Robbery has no levels here";
    // Four more steps go through the remaining modes and back to Shootout, each landing on its
    // mode's first level.
    for (const char* expected : {"HORDE COURTHOUSE Courthouse_Horde", "DEATHMATCH ALPINE alpine_dm",
                                 "SURVIVAL FORT fort_survival", "SHOOTOUT ALPINE alpine_shootout"}) {
        Run(0, "mode");
        EXPECT_THAT(Shown(), ElementsAre(expected, expected));
    }
    EXPECT_THAT(room.Each([] { return GameVariablesManager::NextGameMode(); }),
                ElementsAre(GameModeType::Shootout, GameModeType::Shootout));

    // The flow sets randomizeGameMode to false, so the mode is certain and the level is not. The
    // test checks that both clients got the same draw, which would fail if each drew for itself.
    Run(0, "random");
    const std::vector<std::string> drawn = Shown();
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_THAT(drawn[0], testing::StartsWith("SHOOTOUT "));
}

// Both calls come only from the master: another client's word changes nothing, not even on that client.
TEST_F(NextMap, OnlyTheMastersChoiceCounts) {
    // Skips the flows and sends the calls straight from client 1 to all, itself included, so the
    // receiving side has to turn them down.
    room.On(1, [&] {
        const Ref<NetView> view = match->Find("Panel")->GetComponent<NetView>();
        view->CallByName("OnEnableNextMap", To::All, {Value(true)});
        // The mode travels as a 32-bit integer, followed by the title and the level name.
        view->CallByName("OnNextMapRandomized", To::All,
                         {static_cast<int32_t>(GameModeType::Survival), "Fort", "fort_survival"});
    });
    room.Run(0.5f);
    EXPECT_THAT(room.Each([] { return GameVariablesManager::EnableNextMap(); }), ElementsAre(false, false));
    // Two spaces alone: both texts and the level name are still empty, and the spaces are the
    // separators.
    EXPECT_THAT(Shown(), ElementsAre("  ", "  "));

    Run(0, "enable");
    EXPECT_THAT(room.Each([] { return GameVariablesManager::EnableNextMap(); }), ElementsAre(true, true));
    room.On(0, [&](Stage& stage) {
        // Counted in the master's log after both attempts: one line for turning down client 1's
        // call and one for its own accepted call.
        EXPECT_EQ(stage.log.Count("OnEnableNextMap"), 2) << "the refusal and the master's own";
    });
}

}  // namespace
}  // namespace qh
