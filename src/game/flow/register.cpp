/*
 * Makes action flows known to the engine. RegisterFlowTypes first registers ActionFlow and
 * ActionManager as types, then three game types that a blackboard may hold, and last calls one
 * function for each group of flow nodes. It keeps no state and returns nothing. InstallGame runs
 * it as one of its steps, so a new group of nodes needs its call in this list.
 */
#include "engine/graph/blackboard.h"
#include "game/core/types/game_types.h"
#include "game/flow/action_flow.h"
#include "game/flow/general/registration.h"
#include "game/flow/nodes/registration.h"
#include "game/platform/platform.h"
#include "game/registration.h"

namespace qh {

void RegisterFlowTypes() {
    Types::Register<ActionFlow, ActionManager>();
    Blackboard::RegisterType<GameModeType>();
    Blackboard::RegisterType<Team>();
    Blackboard::RegisterType<RoomPrivacy>();

    using namespace ActionFlowData;
    // The using directive above ends with this function, so the calls below can find names from
    // ActionFlowData without opening it to the rest of qh.
    RegisterBranchNodes();
    RegisterChoiceNodes();
    RegisterConsoleNodes();
    RegisterCountNodes();
    RegisterFadeNodes();
    RegisterInputNodes();
    RegisterLoopNodes();
    RegisterObjectNodes();
    RegisterServiceNodes();
    RegisterStartStopNodes();
    RegisterTextNodes();
    RegisterTransformNodes();
    RegisterVariableNodes();
    RegisterWaitNodes();
    RegisterWidgetNodes();

    RegisterSceneNodes();
    RegisterTargetNodes();
    RegisterEnvironmentNodes();
    RegisterTerrainNodes();
    RegisterInterfaceNodes();
    RegisterGameModeNodes();
    RegisterRoomNodes();
    RegisterConnectionNodes();
    RegisterQuickMatchNodes();
    RegisterGameInfoNodes();
    RegisterRoomMonitorNodes();
    RegisterProfileNodes();
    RegisterSpawningNodes();
    RegisterRespawnNodes();
    RegisterRuleNodes();
    RegisterCameraNodes();
    RegisterRoundStatsNodes();
    RegisterPlacementNodes();
    RegisterLeaderboardNodes();
    RegisterCharacterNodes();
    RegisterAudioNodes();
    RegisterTutorialNodes();
}

}  // namespace qh
