/*
 * Declares one function for each family of flow nodes, so that the node types can stay local to
 * their source files: RegisterRespawnNodes, for example, hands RegisterNodes a list of structs
 * that sit in an unnamed namespace.
 */
#pragma once

/// The nodes that drive the game's own systems, by family.
namespace qh::ActionFlowData {

void RegisterSceneNodes();
void RegisterTargetNodes();
void RegisterEnvironmentNodes();
void RegisterTerrainNodes();
void RegisterInterfaceNodes();
void RegisterGameModeNodes();
void RegisterRoomNodes();
void RegisterConnectionNodes();
void RegisterQuickMatchNodes();
void RegisterGameInfoNodes();
void RegisterRoomMonitorNodes();
void RegisterProfileNodes();
void RegisterSpawningNodes();
void RegisterRespawnNodes();
void RegisterRuleNodes();
void RegisterCameraNodes();
void RegisterRoundStatsNodes();
void RegisterPlacementNodes();
void RegisterLeaderboardNodes();
void RegisterCharacterNodes();
void RegisterAudioNodes();
void RegisterTutorialNodes();

}  // namespace qh::ActionFlowData
