#include "engine/base/text/format.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/flow/action_node.h"
#include "game/flow/nodes/registration.h"
#include "game/ui/hud/ui_invite_notification.h"
#include "game/ui/hud/ui_player_level.h"
#include "game/ui/menus/ui_radial_gauge.h"

namespace qh::ActionFlowData {
namespace {

/// A panel is known to the game manager by the flow that hides it.
struct PanelNode : ActionNode {
    static void Describe(Type<PanelNode>& type) { QH_FIELDS(type.Base<ActionNode>(), uiName, hideActions); }

    std::string uiName = "unnamed";
    Ref<ActionFlow> hideActions;
};

struct RegisterUI : PanelNode {
    static void Describe(Type<RegisterUI>& type) {
        QH_FIELDS(type.Base<PanelNode>(), hideOthers, hidePauseMenu, neverReshow, priority);
    }

    Status OnExecute() override {
        if (const Ref<GameManager> manager = GameManager::Instance()) {
            manager->RegisterUI({uiName, hideActions, priority}, hideOthers, hidePauseMenu, neverReshow);
        }
        return MarkCompleted();
    }

    bool hideOthers = true;
    bool hidePauseMenu = false;
    bool neverReshow = false;
    int priority = 1;
};

struct UnregisterUI : PanelNode {
    static void Describe(Type<UnregisterUI>& type) { QH_FIELDS(type.Base<PanelNode>(), autoReshowLastHiddenUI); }

    Status OnExecute() override {
        if (const Ref<GameManager> manager = GameManager::Instance()) manager->UnregisterUI(hideActions);
        return MarkCompleted();
    }

    bool autoReshowLastHiddenUI = false;  ///< has no effect: only ReshowHiddenUI brings a panel back
};

struct ReshowHiddenUI : ActionNode {
    Status OnExecute() override {
        if (const Ref<GameManager> manager = GameManager::Instance()) manager->ReshowHiddenUI();
        return MarkCompleted();
    }
};

/// Writes one of the networking service's counts into a text.
struct SetInfoText : ActionNode {
    enum class NetworkStats {
        TotalPlayerCount = 0,
        TotalRoomCount = 1,
        PlayersInRoomCount = 2,
        PlayersInLobbyCount = 3
    };

    static void Describe(Type<SetInfoText>& type) { QH_FIELDS(type.Base<ActionNode>(), info, textMesh, format); }

    Status OnExecute() override {
        const Ref<TextMesh> text = textMesh.Get();
        if (!text) return FailWith("[SetInfoText] Error - the text object is not assigned on {}", Agent().Name());
        if (const std::optional<std::string> shown = TryFormat(format, Count())) {
            text->SetText(*shown);
        } else {
            Log::Error("[SetInfoText] Invalid format '{}' on {}", format, GetActionName());
        }
        return MarkCompleted();
    }

    int Count() const {
        const protocol::Census& counts = Network::Client().Counts();
        switch (info) {
            case NetworkStats::TotalPlayerCount: return counts.players;
            case NetworkStats::TotalRoomCount: return counts.rooms;
            case NetworkStats::PlayersInRoomCount: return counts.playersInRooms;
            case NetworkStats::PlayersInLobbyCount: return counts.PlayersOutsideRooms();
        }
        return 0;
    }

    NetworkStats info = NetworkStats::TotalPlayerCount;
    Bindable<Ref<TextMesh>> textMesh;
    std::string format = "{0}";
};

/// Without a gauge the flow stops, since nothing it shows would be right.
struct SetRadialGaugeValue : ActionNode {
    static void Describe(Type<SetRadialGaugeValue>& type) { QH_FIELDS(type.Base<ActionNode>(), gauge, percent); }

    Status OnExecute() override {
        const Ref<UIRadialGauge> shown = gauge.Get();
        if (!shown) return MarkError();
        shown->SetCurrentValue(percent.Get());
        return MarkCompleted();
    }

    Bindable<Ref<UIRadialGauge>> gauge;
    Bindable<float> percent{0.0f};
};

/// Gives a level display the experience it starts from and fills up to; its own methods then show and fill it.
struct SetPlayerLevelXP : ActionNode {
    static void Describe(Type<SetPlayerLevelXP>& type) {
        QH_FIELDS(type.Base<ActionNode>(), playerLevel, startingXP, endingXP);
    }

    Status OnExecute() override {
        const Ref<UIPlayerLevel> shown = playerLevel.Get();
        if (!shown) return MarkError();
        shown->SetStartingXP(startingXP.Get());
        shown->SetEndingXP(endingXP.Get());
        return MarkCompleted();
    }

    Bindable<Ref<UIPlayerLevel>> playerLevel;
    Bindable<int> startingXP{0};
    Bindable<int> endingXP{0};
};

// Kept so that old flows still load: the radial menu and the holsters show themselves.

struct ShowRadialMenu : ActionNode {
    static void Describe(Type<ShowRadialMenu>& type) { QH_FIELDS(type.Base<ActionNode>(), menuName); }

    std::string menuName = "unnamed";
};

struct HideRadialMenu : ActionNode {};

struct ShowWeaponsAndHolsters : ActionNode {
    static void Describe(Type<ShowWeaponsAndHolsters>& type) {
        QH_FIELDS(type.Base<ActionNode>(), show, destroyGuns, dropItemsOnShow);
    }

    bool show = true;
    bool destroyGuns = false;
    bool dropItemsOnShow = false;
};

/// Says why a way into a game failed, before the player's eyes, when the game variable RoomJoinError says so.
struct ShowJoinError : ActionNode {
    Status OnExecute() override {
        UIInviteNotification::ShowJoinError();
        return MarkCompleted();
    }
};

}  // namespace

void RegisterInterfaceNodes() {
    RegisterNodes<RegisterUI, UnregisterUI, ReshowHiddenUI, ShowJoinError, SetInfoText, SetRadialGaugeValue,
                  SetPlayerLevelXP, ShowRadialMenu, HideRadialMenu, ShowWeaponsAndHolsters>();
}

}  // namespace qh::ActionFlowData
