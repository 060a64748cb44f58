/*
 * Builds a robbery panel from JSON in a bare stage, drives it through the same static entry points
 * the game uses, and reads back icon positions, texts and running flows. Two inputs meet in the
 * panel: the advance event decides the current and next zone, and the commands then play icon
 * flows for those zones. A command's effect therefore depends on the last event raised before it.
 * The local player's team is a third input, polled as the stage steps, and it reverses the zone
 * order.
 */
#include "game/ui/hud/ui_robbery_zones.h"

#include "engine/render/text/text_mesh.h"
#include "game/flow/action_flow.h"
#include "game/match/match_fixture.h"
#include "game/match/modes/robbery.h"
#include "support/hands.h"

namespace qh {
namespace {

using Command = UIRobberyZones::Command;

/// A flow that stays running once started.
constexpr std::string_view kIcon = R"({"children": [
    {"name": "icon", "children": [{"name": "zone_image", "MeshRenderer": {"mesh": [{"box": [0.5, 0.5, 0.01]}]}}]},
    {"name": "label", "TextMesh": {}}],
    "ActionFlow#highlight": {"actionName": "highlight", "nodes": [{"WaitForSeconds": {"seconds": 100}}]},
    "ActionFlow#unhighlight": {"actionName": "unhighlight", "nodes": [{"WaitForSeconds": {"seconds": 100}}]},
    "ActionFlow#reset": {"actionName": "reset", "nodes": [{"WaitForSeconds": {"seconds": 100}}]}})";

// Holds one stage and a reference to the newest panel. The helpers read through that reference, so
// a test must call Panel before IconsX, Names or Running.
class ZonesPanel : public testing::Test {
protected:
    ZonesPanel() {
        DefineMatch(stage);
        AddHands(stage);
        // The name must match the "@ZoneIcon" reference in the panel's JSON, and the template has
        // to exist before a panel is added.
        stage.DefineTemplate("ZoneIcon", kIcon);
        stage.Add(R"({"template": "Game/GameVariables"})");
        // Some tests instantiate a networked fighter as the local player, so the client goes
        // offline and then into a room before any test body runs.
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("heist");
    }
    Ref<UIRobberyZones> Panel(std::vector<std::string_view> zones) {
        std::string list;
        // The separator depends on whether the list is still empty: zones a and b give {"name":
        // "a"}, {"name": "b"}, and no zones give an empty array, which the last test relies on.
        // Doubled braces are fmt escapes for single ones.
        for (const std::string_view zone : zones)
            list += fmt::format(R"({}{{"name": "{}"}})", list.empty() ? "" : ", ", zone);
        panel = &stage.Add<UIRobberyZones>(fmt::format(R"({{"name": "Zones", "UIRobberyZones": {{
            "zoneIconPrefab": "@ZoneIcon", "timeBetweenTransitions": 1, "timerText": "/Timer", "directionText": "/Direction",
            "actionText": "/Action", "winLoseText": "/Result", "zoneList": [{}]}},
            "children": [{{"name": "Timer", "TextMesh": {{}}}}, {{"name": "Direction", "TextMesh": {{}}}},
              {{"name": "Action", "TextMesh": {{}}}}, {{"name": "Result", "TextMesh": {{}}}},
              {{"name": "zones", "children": [{{"name": "icons"}}, {{"name": "zone_defeat", "position": [0, 1, 2]}},
                                             {{"name": "zone_goal", "position": [0, 3, 4]}}]}}]}})",
                                                       list));
        return panel;
    }
    std::vector<float> IconsX() {
        std::vector<float> xs;
        for (const UIRobberyZones::Zone& zone : panel->zoneList) xs.push_back(zone.transform->LocalPosition().x);
        return xs;
    }
    std::string Names() {
        std::string names;
        for (const UIRobberyZones::Zone& zone : panel->zoneList) names += zone.name;
        return names;
    }
    // Works because the template's flows wait 100 seconds, far longer than a test runs: once
    // started, a flow stays running until something stops it. The index follows the list's current
    // order, which mirroring changes.
    bool Running(int zone, std::string_view flow) {
        return ActionFlow::Find(panel->zoneList[zone].transform, flow)->IsRunning();
    }
    // Searches by bare object name and not below the panel, so it suits tests that have added a
    // single panel.
    std::string Text(std::string_view name) { return Scenes::FindObject(name)->GetComponent<TextMesh>()->Text(); }

    // Declared before the panel reference, so it is destroyed after it.
    Stage stage;
    Ref<UIRobberyZones> panel;
};

TEST_F(ZonesPanel, LaysTheIconsOutCentredAndStartsAtTheMiddleZone) {
    Panel({"a", "b", "c", "d", "e"});
    // Icons stand 0.8 apart around zero with the first at the greatest x. Five zones start at 2 *
    // 0.8 = 1.6 and end at -1.6.
    EXPECT_EQ(IconsX(), (std::vector<float>{1.6f, 0.8f, 0.0f, -0.8f, -1.6f}));
    EXPECT_EQ(panel->CachedZone(), 2);
    // The end markers take x from the first and last icon but keep their own y and z from the
    // JSON: (0, 1, 2) becomes (1.6, 1, 2).
    EXPECT_EQ(Scenes::FindObject("zone_defeat")->Position(), Vec3(1.6f, 1.0f, 2.0f));
    EXPECT_EQ(Scenes::FindObject("zone_goal")->Position(), Vec3(-1.6f, 3.0f, 4.0f));
    EXPECT_EQ(panel->zoneList[0].transform->GetComponentInChildren<TextMesh>()->Text(), "a")
        << "a zone without a term shows its name";
    EXPECT_TRUE(stage.log.Contains("was unable to find localized term 'a'"));
    Panel({"a", "b", "c", "d"});
    // The start index is the count halved: 5 / 2 and 4 / 2 both give 2.
    EXPECT_EQ(panel->CachedZone(), 2) << "the later of the two middle ones";
}

TEST_F(ZonesPanel, TellsTheLocalPlayerOfEachAdvanceAndHoldsTheNextZoneAtTheEnds) {
    Panel({"street", "bank", "jail"});
    Robbery::OnAdvanceLocalPlayer.Raise(true, Team::Red, "BANK");
    EXPECT_EQ(panel->CachedZone(), 1) << "ignoring case";
    EXPECT_EQ(panel->CachedNextZone(), 2);
    EXPECT_TRUE(panel->RedTeamAdvancing());
    EXPECT_EQ(Text("Direction"), "moving up in...");
    EXPECT_EQ(Text("Action"), "ADVANCE");
    EXPECT_EQ(Text("Result"), "Battle Won!");
    // Jail is the last of three zones, so the next index is held at 2 instead of becoming 3. The
    // street case below holds it at 0 in the other direction.
    Robbery::OnAdvanceLocalPlayer.Raise(true, Team::Red, "jail");
    EXPECT_EQ(panel->CachedNextZone(), 2);
    Robbery::OnAdvanceLocalPlayer.Raise(false, Team::Blue, "street");
    EXPECT_EQ(panel->CachedNextZone(), 0);
    EXPECT_EQ(Text("Result"), "Battle Lost!");
    EXPECT_EQ(Text("Action"), "FALLBACK");

    // An unknown zone name clears the cached zone to -1 and logs, yet leaves the texts alone and
    // raises no fault.
    Robbery::OnAdvanceLocalPlayer.Raise(true, Team::Red, "nowhere");
    EXPECT_TRUE(stage.log.Contains("[FindZone] couldn't find 'nowhere'"));
    EXPECT_TRUE(stage.log.Contains("[UIRobberyZone] ERROR - current zone or next zone were null!"));
    EXPECT_EQ(panel->CachedZone(), -1);
    EXPECT_EQ(Text("Result"), "Battle Lost!") << "the texts keep what they had";
    stage.ExpectFaults(0);
}

TEST_F(ZonesPanel, TheHighlightMovesOnAfterAPauseUnlessTheHideCommandStopsIt) {
    Panel({"street", "bank", "jail"});
    // Sets zone 1 as current and 2 as next, the pair that the commands below act on.
    Robbery::OnAdvanceLocalPlayer.Raise(true, Team::Red, "bank");
    UIRobberyZones::StartCommand(Command::ResetIcons);
    EXPECT_TRUE(Running(1, "highlight"));
    EXPECT_TRUE(Running(0, "reset"));
    UIRobberyZones::StartCommand(Command::AdvanceIcons);
    // timeBetweenTransitions is 1 second, so 1.3 seconds carries the panel past the pause and into
    // the next zone's highlight.
    stage.Run(1.3f);
    EXPECT_TRUE(Running(1, "unhighlight"));
    EXPECT_TRUE(Running(2, "highlight"));

    // The flow would otherwise still be running from the first advance, and the final check could
    // not tell whether it had been started again.
    ActionFlow::Find(panel->zoneList[2].transform, "highlight")->StopActions();
    UIRobberyZones::StartCommand(Command::AdvanceIcons);
    // Hide arrives half a second into the one-second pause. The further 1.5 seconds go well beyond
    // the moment at which the highlight would have started.
    stage.Run(0.5f);
    UIRobberyZones::StartCommand(Command::Hide);
    stage.Run(1.5f);
    EXPECT_FALSE(Running(2, "highlight")) << "the hide command stopped the transition";
}

TEST_F(ZonesPanel, StaysMirroredExactlyWhileTheLocalPlayerIsBlue) {
    Panel({"a", "b", "c", "d"});
    const Ref<AvatarBase> local = Network::Instantiate("Fighter", kZero, kIdentity)->GetComponent<AvatarBase>();
    stage.Step(2);
    EXPECT_EQ(Names(), "abcd") << "no team yet";
    // The team is set after the panel is already up, so the panel has to notice the change while
    // stepping.
    local->SetPlayerTeam(Team::Blue);
    stage.Step();
    EXPECT_EQ(Names(), "dcba");
    // The positions read the same by index as before the swap: d, now first in the list, stands at
    // 1.2 where a stood. The transforms moved along with the list entries.
    EXPECT_THAT(IconsX(), testing::Pointwise(testing::FloatNear(1e-5f), std::vector<float>{1.2f, 0.4f, -0.4f, -1.2f}))
        << "each zone took the other's place";
    EXPECT_EQ(panel->zoneList[0].transform->Name(), "d");
    // The cached index is mirrored too: zone c was at 2 of four, and 3 - 2 = 1.
    EXPECT_EQ(panel->CachedZone(), 1) << "still zone c";
    stage.Step(3);
    EXPECT_EQ(Names(), "dcba") << "a second look keeps it";
    local->SetPlayerTeam(Team::Red);
    stage.Step();
    EXPECT_EQ(Names(), "abcd");
}

TEST_F(ZonesPanel, NoPanelAndNoZonesAreHarmless) {
    // Commands are static and may come before any panel exists, so they have to cope with finding
    // none.
    for (const Command command : {Command::Show, Command::Hide, Command::ResetIcons, Command::AdvanceIcons}) {
        UIRobberyZones::StartCommand(command);
    }
    Panel({});
    const Ref<AvatarBase> local = Network::Instantiate("Fighter", kZero, kIdentity)->GetComponent<AvatarBase>();
    local->SetPlayerTeam(Team::Blue);
    for (const Command command : {Command::Show, Command::ResetIcons, Command::AdvanceIcons, Command::Hide}) {
        UIRobberyZones::StartCommand(command);
    }
    // With an empty list no zone can match, so this takes the not-found path. The run after it
    // gives any pending transition time to act on missing zones.
    Robbery::OnAdvanceLocalPlayer.Raise(true, Team::Red, "bank");
    stage.Run(2.0f);
    stage.ExpectFaults(0);
    Destroy(&panel->GetObject());
    // Steps once so that the destruction has taken effect before the last command looks for a
    // panel.
    stage.Step();
    UIRobberyZones::StartCommand(Command::Show);
}

}  // namespace
}  // namespace qh
