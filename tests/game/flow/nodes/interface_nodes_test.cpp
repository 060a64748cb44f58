/*
 * Checks interface nodes by what they leave behind: how often panels were hidden or shown, a
 * gauge's value, and the text of a count. The panel fixture builds one flow for each step of a
 * menu's life, and a test starts them by name in a meaningful order. Registrations and run counts
 * build up within a test, so each expected list includes the effects of the steps before it. The
 * gauge test uses a stage of its own, and the text test a room of three clients.
 */
#include "engine/graph/blackboard.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_manager.h"
#include "game/flow/action_flow.h"
#include "game/ui/menus/ui_radial_gauge.h"
#include "support/room.h"

namespace qh {
namespace {

using testing::ElementsAre;

/// A panel: its "show" and "hide" flows, each of which only counts that it ran.
constexpr char kPanel[] = R"({{"name": "{0}",
    "ActionFlow#show": {{"actionName": "show", "nodes": [{{"IncrementInt": {{"variable": "$shown"}}}}]}},
    "ActionFlow#hide": {{"actionName": "hide", "nodes": [{{"IncrementInt": {{"variable": "$hidden"}}}}]}},
    "Blackboard": {{"variables": {{"int": {{"shown": 0, "hidden": 0}}}}}}}})";

constexpr const char* kPanels[] = {"low", "high", "pause", "menu"};

/// Four panels, and the steps of a menu's life as flows named for them.
class InterfaceNodes : public testing::Test {
protected:
    InterfaceNodes() {
        // Register calls that leave out hideOthers do hide other panels. "reshow" runs its node
        // twice, and "pauseOnly" registers the menu twice, to show that repeating either has no
        // further effect.
        const std::pair<const char*, std::string> steps[] = {
            {"open", Register("low", R"("priority": 1, "hideOthers": false)") + "," +
                         Register("high", R"("priority": 2, "hideOthers": false)") + "," +
                         Register("pause", R"("priority": 9, "hideOthers": false)")},
            {"menu", Register("menu", R"("priority": 1)")},
            {"reshow", R"("ReshowHiddenUI", "ReshowHiddenUI")"},
            {"pauseOnly", Register("menu", R"("priority": 1, "hideOthers": false, "hidePauseMenu": true)") + "," +
                              Register("menu", R"("priority": 1)")},
            {"neverReshow", Register("low", R"("priority": 5, "neverReshow": true)")},
            {"closeLow", R"({"UnregisterUI": {"hideActions": "/low#hide"}},)" + Register("high", R"("priority": 5)")},
        };
        std::string children;
        for (const char* name : kPanels) children += fmt::format(kPanel, name) + ",";
        for (const auto& [name, nodes] : steps) {
            children += fmt::format(R"({{"ActionFlow": {{"actionName": "{}", "nodes": [{}]}}}},)", name, nodes);
        }
        // Every child was added with a comma after it, and the last one must go before the list is
        // closed.
        children.pop_back();
        stage.Add(R"({"NetView": {}, "GameManager": {}})");
        root = &stage.Add(R"({"name": "ui", "children": [)" + children + "]}");
        stage.Step();
    }

    static std::string Register(const char* panel, const char* fields) {
        // The fields are spliced in after a comma as raw JSON, so they must not be empty. For
        // "low" the action becomes "/low#hide", the flow on that panel whose actionName is "hide".
        return fmt::format(R"({{"RegisterUI": {{"uiName": "{0}", "hideActions": "/{0}#hide", {1}}}}})", panel, fields);
    }
    void Start(const char* step) {
        const Ref<ActionFlow> flow = ActionFlow::Find(root, step);
        flow->StartActions();
        stage.Step(2);
        // A node that fails and tries again would keep the flow running, so this also catches a
        // step that never succeeded.
        EXPECT_FALSE(flow->IsRunning()) << step;
    }
    /// How often each panel's flow has run, in the order of kPanels.
    std::vector<int> Count(const char* flow, const char* variable) const {
        std::vector<int> counts;
        for (const char* name : kPanels) {
            // Both flows of a panel share its one blackboard, so the variable has to be the one
            // that the named flow increments.
            counts.push_back(ActionFlow::Find(root->Find(name), flow)->GetBlackboard()->GetValue<int>(variable));
        }
        return counts;
    }
    std::vector<int> Hidden() const { return Count("hide", "hidden"); }
    std::vector<int> Shown() const { return Count("show", "shown"); }

    Stage stage;
    Ref<Object> root;
};

TEST_F(InterfaceNodes, AMenuHidesThoseItOutranksAndOneComesBack) {
    Start("open");
    EXPECT_THAT(Hidden(), ElementsAre(0, 0, 0, 0)) << "nothing hides with hideOthers at false";

    // The menu enters with priority 1: low has 1 and is hidden, while high has 2 and pause has 9,
    // so both stay.
    Start("menu");
    EXPECT_THAT(Hidden(), ElementsAre(1, 0, 0, 0)) << "the same priority yields, a higher one stays";
    // The first of the two nodes brings low back, and the second finds nothing more to show.
    Start("reshow");
    EXPECT_THAT(Shown(), ElementsAre(1, 0, 0, 0)) << "once";

    // Pause is hidden despite its priority of 9. Low was shown again and ties with the menu, yet
    // its count stays at 1, because the menu was already registered.
    Start("pauseOnly");
    EXPECT_THAT(Hidden(), ElementsAre(1, 0, 1, 0)) << "the pause menu goes whatever its priority";

    // Low returns with priority 5 and hides high at 2 and the menu at 1. Pause was hidden before
    // and is not counted again.
    Start("neverReshow");
    EXPECT_THAT(Hidden(), ElementsAre(1, 1, 1, 1)) << "the menu was registered once, and is hidden once";
    // The panels hidden by low stay hidden because it registered with neverReshow, so the counts
    // do not move.
    Start("reshow");
    EXPECT_THAT(Shown(), ElementsAre(1, 0, 0, 0));

    // Low is unregistered before high arrives with priority 5. Still open, low would tie at 5 and
    // its count would rise to 2.
    Start("closeLow");
    EXPECT_THAT(Hidden(), ElementsAre(1, 1, 1, 1)) << "no longer open";
}

TEST(InterfaceGauge, AGaugeIsSetAndAMissingOneStopsTheFlow) {
    Stage stage;
    ActionFlow& flow =
        stage.Add<ActionFlow>(R"({"children": [{"name": "gauge", "MeshRenderer": {}, "UIRadialGauge": {}}],
        "ActionFlow": {"nodes": [{"SetRadialGaugeValue": {"gauge": "/gauge", "percent": 40}}, "ShowRadialMenu",
            "HideRadialMenu", {"ShowWeaponsAndHolsters": {"show": false, "destroyGuns": true}},
            {"SetRadialGaugeValue": {}}, {"SetRadialGaugeValue": {"gauge": "/gauge", "percent": 10}}]}})");
    const Ref<UIRadialGauge> gauge = flow.GetObject().GetComponentInChildren<UIRadialGauge>();
    flow.StartActions();
    stage.Step(3);
    // The node without a gauge sets the error. Those between the two gauge nodes pass even on this
    // nearly empty stage.
    EXPECT_TRUE(flow.HasErrors());
    EXPECT_EQ(gauge->CurrentValue(), 40.0f) << "the flow stopped before the last node";
    EXPECT_EQ(gauge->ShownSegments(), 20);
}

TEST(InterfaceRoom, TheServiceCountsArriveInAText) {
    Room room(3);
    room.Join(0);
    room.Join(1);
    // Client 2 connects but joins no room, which gives each count its own value: 3 players, 2 of
    // them in a room and 1 in the lobby.
    room.On(2, [](Stage& stage) {
        Network::Client().Connect();
        EXPECT_TRUE(stage.RunUntil([] { return Network::Client().IsConnectedAndReady(); }));
    });
    room.Run(3.0f);  // for a ping's answer
    const auto show = [&](const char* info, const char* format) {
        return room.On(2, [&](Stage& stage) {
            // The format is passed to fmt as an argument, so its "{0}" is not expanded here and
            // reaches the node intact.
            ActionFlow& flow =
                stage.Add<ActionFlow>(fmt::format(R"({{"children": [{{"name": "count", "TextMesh": {{}}}}],
                "ActionFlow": {{"nodes": [{{"SetInfoText": {{"info": "{}", "textMesh": "/count", "format": "{}"}}}}]}}}})",
                                                  info, format));
            const Ref<TextMesh> text = flow.GetObject().GetComponentInChildren<TextMesh>();
            flow.StartActions();
            stage.Step();
            return text->Text();
        });
    };
    EXPECT_EQ(show("TotalPlayerCount", "{0}"), "3");
    EXPECT_EQ(show("TotalRoomCount", "rooms: {0}"), "rooms: 1");
    EXPECT_EQ(show("PlayersInRoomCount", "{0}"), "2");
    EXPECT_EQ(show("PlayersInLobbyCount", "{0}"), "1");
    EXPECT_EQ(show("TotalPlayerCount", "Players"), "Players") << "a format without a place for the count";

    room.On(2, [](Stage& stage) {
        ActionFlow& flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [{"SetInfoText": {}}]}})");
        flow.StartActions();
        stage.Step(2);
        EXPECT_TRUE(flow.IsRunning()) << "it tries again";
        // Two steps and at least two messages mean that the node fails once per frame instead of
        // ending the flow.
        EXPECT_GE(stage.log.Count("[SetInfoText] Error - the text object is not assigned"), 2);
    });
}

}  // namespace
}  // namespace qh
