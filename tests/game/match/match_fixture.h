#pragma once

#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "support/stage.h"

namespace qh {

/// A race to the kill count, which tells what it is asked to do with bots.
struct KillRace : GameMode {
    bool CheckEndRound() override {
        return Network::IsMasterClient() && TotalKills() >= GameVariablesManager::KillCount();
    }
    Ref<AvatarBase> SpawnBot(Ref<Object> botPrefab, Team team) override {
        spawned.push_back(team);
        return recordOnly ? nullptr : GameMode::SpawnBot(botPrefab, team);
    }
    void OnAllPlayersReady() override {
        ++allReady;
        GameMode::OnAllPlayersReady();
    }
    using GameMode::data;
    using GameMode::maxTotalAvatars;
    using GameMode::respawnMode;

    std::vector<Team> spawned;
    bool recordOnly = true;
    int allReady = 0;
};

inline void DefineMatch(Stage& stage) {
    Types::Register<KillRace>();
    NetworkTypes::RegisterNetworkType<GameMode::GameModeData>(65, "GameMode.GameModeData");
    // A player and a bot of the least that the match needs of them: no body, no figure, no guns.
    stage.DefineTemplate("Fighter", R"({"layer": "Player", "SphereCollider": {"radius": 0.3}, "NetView": {},
        "AvatarPlayer": {"entType": "Player"}})");
    stage.DefineTemplate("FighterBot", R"({"NetView": {}, "AvatarBot": {}})");
}

/// This client alone in an offline room, and so its master, with the shared game variables.
inline void JoinOfflineRoom(Stage& stage) {
    stage.Add(R"({"template": "Game/GameVariables"})");
    Network::Client().SetOffline(true);
    Network::Client().CreateRoom("match");
}

/// The mode, written as a scene writes it, switched on and past its first moments.
template <class Mode>
Mode& StartMode(Stage& stage, std::string_view json) {
    Mode& mode = stage.Add<Mode>(json);
    mode.ActivateGameMode();
    stage.Run(0.6f);
    return mode;
}

/// On a client that has just come into the room: its player's avatar from that template, the mode switched on and
/// a goal of three kills. Gives the avatar's view id.
inline int ArriveForThreeKills(GameMode& mode, std::string_view avatarTemplate) {
    const Ref<Object> avatar = Network::Instantiate(avatarTemplate, kZero, kIdentity);
    mode.ActivateGameMode();
    GameVariablesManager::SetKillCount(3);
    return avatar->GetComponent<AvatarBase>()->ViewID();
}

/// A free-for-all of up to four, with bots to fill it and a limit of 30 s.
constexpr std::string_view kKillRace = R"({"name": "Match", "NetView": {}, "KillRace": {
    "currentType": "Deathmatch", "numPlayersAndBots": 4, "allowBots": true, "botFillMode": "FillRoom",
    "botPrefabs": ["@FighterBot"], "defaultRoundTimeoutSecs": 30, "delayBeforeStartSecs": 5,
    "delayToShowScoresSecs": 5}})";

}  // namespace qh
