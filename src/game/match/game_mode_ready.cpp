// Who takes part in the match: the ready list on every client, the teams and
// the bots that the master fills in.

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/body/builders/character_builder.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {
namespace {

// Keeps the list of ready avatars alike on every client and lets the master shape the two teams
// from it. SetAvatarReady and OnLeaveGameMode are sent to all, and each client applies them to its
// own list, which CountTeams then tallies. On the master, ValidateTeams trims and fills sides with
// bots, while CheckTeamBalance shifts or drops a bot in the lobby. A spawned bot sits in
// pendingBots until its delayed ready call, so later counts still see it. While
// readyChangesSinceRequest holds a list, changes are also recorded there for
// ApplyReadyChangesSinceRequest to replay.
bool IsBotOf(const Ref<AvatarBase>& avatar, Team team) {
    return avatar && avatar->IsBot() && avatar->CurrentTeam() == team;
}

/// A player readies, unreadies and takes out only their own avatar; the master does so for anyone.
bool MaySpeakFor(const Ref<AvatarBase>& avatar, std::string_view call,
                 const CallInfo& sender = Network::CurrentCall()) {
    // An avatar without a net view can be spoken for by the master alone. The avatar itself is
    // dereferenced unchecked, so callers test it for null first.
    if (sender.wasMaster || (avatar->netView && avatar->netView->IsControlledBy(sender))) return true;
    Log::Warning("[GameMode] Dropped {} for {} from a client that does not run it", call, avatar->PlayerName());
    return false;
}

}  // namespace

bool GameMode::IsReady(Ref<AvatarBase> avatar) const {
    return data->readyPlayers.Contains(avatar);
}

bool GameMode::IsAvatarReady(Ref<AvatarBase> avatar) const {
    return avatar && IsReady(avatar);
}

FastList<Ref<AvatarBase>> GameMode::GetPlayers(Team team) {
    FastList<Ref<AvatarBase>> players;
    // Undefined asks for every ready avatar whatever its team, while a value outside the three
    // known ones gives an empty list.
    if (team != Team::Undefined && team != Team::Red && team != Team::Blue) return players;
    for (const Ref<AvatarBase>& avatar : data->readyPlayers) {
        if (avatar && (team == Team::Undefined || avatar->CurrentTeam() == team)) players.Add(avatar);
    }
    return players;
}

void GameMode::RemoveGoneReadyPlayers() {
    data->readyPlayers.RemoveNulls();
}

// The last argument of the call becomes skipRoundStarted: true in the lobby, where joining the
// list is enough, and false in a running round, where the avatar must also be put into play. In
// any other state the request is dropped.
void GameMode::SetPlayerReady(Ref<AvatarBase> avatar, Team team, bool ready) {
    if (!avatar || !HasView()) return;
    if (data->serverState == ServerState::WaitingForPlayers) {
        netView->Call(&GameMode::SetAvatarReady, To::All, avatar->ViewID(), ready, team, true);
    } else if (data->serverState == ServerState::RoundStarted) {
        netView->Call(&GameMode::SetAvatarReady, To::All, avatar->ViewID(), ready, team, false);
    }
}

void GameMode::TogglePlayerReady(Ref<AvatarBase> avatar, Team team) {
    if (!avatar || !HasView()) return;
    if (data->serverState == ServerState::WaitingForPlayers) {
        netView->Call(&GameMode::SetAvatarReady, To::All, avatar->ViewID(), !IsReady(avatar), team, true);
    } else if (data->serverState == ServerState::RoundStarted) {
        // In a running round the toggle works one way: it sends ready as true even for an avatar
        // that is already on the list.
        netView->Call(&GameMode::SetAvatarReady, To::All, avatar->ViewID(), true, team, false);
    }
}

void GameMode::SetAvatarReady(int playerViewID, bool ready, Team team, bool skipRoundStarted) {
    if (team != Team::Undefined && team != Team::Red && team != Team::Blue) {
        Log::Warning("[GameMode] SetAvatarReady with an unknown team {}", int(team));
        return;
    }
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(playerViewID);
    if (avatar && !MaySpeakFor(avatar, "SetAvatarReady")) return;
    // Noted before the null check on purpose: the record holds the view ID, so a change for an
    // avatar that cannot be found yet can still be resolved when the notes are replayed. The
    // sender is kept so that the replay can repeat the permission check.
    NoteReadyChange({.playerViewID = playerViewID, .ready = ready, .team = team, .from = Network::CurrentCall()});
    if (!avatar) {
        // With a null avatar this only clears dead entries from the list.
        RemoveReadyPlayer(nullptr, false);
    } else if (ready) {
        // The team has to be set before the avatar joins the list, because the counts made by
        // CheckTeamBalance and ValidateTeams read CurrentTeam.
        avatar->SetPlayerTeam(team);
        AddReadyPlayer(avatar);
        if (!skipRoundStarted) {
            AddAvatarToGame(avatar, true);
        } else if (avatar->IsPlayerType()) {
            CheckTeamBalance();
        }
    } else {
        RemoveReadyPlayer(avatar, false);
    }
    OnReadyPlayersChanged.Raise(this);
    // Raised even when the view ID matched no avatar, so listeners must accept a null one.
    OnAvatarAddedOrRemoved.Raise(this, avatar, ready);
}

void GameMode::AddReadyPlayer(Ref<AvatarBase> avatar) {
    if (!avatar) return;
    Log::Info("[GameMode] Adding ready player: {} team: {}", avatar->PlayerName(), EnumName(avatar->CurrentTeam()));
    // A repeated ready call, such as a bot's change of side, leaves the count as it was.
    data->readyPlayers.AddUnique(avatar);
    avatar->SetCurrentGameMode(this, true);
    // All ready is the lobby's news, whose flows start the round. A master who came after it, or a place filled in
    // a running round, must not start the round again.
    const bool roundUnderWay =
        data->serverState == ServerState::RoundStarted || data->serverState == ServerState::RoundOver;
    // Bots count towards the total as well as players. With maxTotalAvatars at 8, the add that
    // brings the list to 8 fires the message, and readyUpActionsCalled keeps a repeated ready of a
    // listed avatar from firing it again.
    if (Network::IsMasterClient() && !readyUpActionsCalled && !roundUnderWay &&
        data->readyPlayers.Count() == maxTotalAvatars) {
        AdvanceGameMode(NetworkMsg::AllPlayersReady);
        readyUpActionsCalled = true;
    }
}

void GameMode::RemoveReadyPlayer(Ref<AvatarBase> avatar, bool disconnecting) {
    // The avatar is detached from this mode only if it really was on the list, and not when it is
    // disconnecting.
    if (avatar && data->readyPlayers.Remove(avatar) && !disconnecting) avatar->SetCurrentGameMode(this, false);
    RemoveGoneReadyPlayers();
}

void GameMode::OnAllPlayersReady() {
    if (!allPlayersReadyActions) return;
    Log::Error("[GameMode] All players are ready!");
    allPlayersReadyActions->RestartActions();
    // Sets the same latch that AddReadyPlayer tests, so a client that ran this and later becomes
    // master does not announce it again.
    readyUpActionsCalled = true;
}

void GameMode::AddAvatarToGame(Ref<AvatarBase> avatar, bool validate) {
    if (!avatar) return;
    const bool running = data->serverState == ServerState::RoundStarted;
    if (Network::IsMasterClient()) {
        // A ready that comes after the round's end takes no bot off the board of the round that bot played; the bots
        // go between rounds, and the next round's filling leaves the newcomer a place.
        if (avatar->IsPlayerType() && validate && data->serverState != ServerState::RoundOver) ValidateTeams();
        // Must come after ValidateTeams. The newcomer is already on the list, so with four places
        // a side a fifth red makes one red bot surplus; despawning that bot releases its spawn
        // point before the newcomer starts.
        if (running) avatar->OnStartRound(true, false, Team::Undefined, 0.0f);
    }
    if (running && avatar->IsLocalPlayer()) {
        OnHideClientUI.Raise(this);
        RunFlow(roundStartedActions, true);
    }
}

void GameMode::LeaveGameMode(Ref<AvatarBase> avatar) {
    if (!avatar || !avatar->IsPlayerType() || !HasView()) return;
    netView->Call(&GameMode::OnLeaveGameMode, To::All, avatar->ViewID());
}

void GameMode::NoteReadyChange(const ReadyChange& change) {
    // Recording happens only while the optional holds a list; otherwise the change is simply
    // applied by the caller.
    if (readyChangesSinceRequest) readyChangesSinceRequest->push_back(change);
}

void GameMode::ApplyReadyChangesSinceRequest() {
    // Replays in order of arrival, so for one avatar the last change wins: ready followed by
    // leaving ends off the list. An empty optional gives an empty loop. Unlike SetAvatarReady, the
    // replay raises no events and puts nobody into play.
    for (const ReadyChange& change : readyChangesSinceRequest.value_or(std::vector<ReadyChange>())) {
        const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(change.playerViewID);
        // Uses the sender stored with the change, since the call running now is not the one that
        // asked for it.
        if (!avatar || !MaySpeakFor(avatar, "SetAvatarReady", change.from)) continue;
        if (change.ready) {
            avatar->SetPlayerTeam(change.team);
            AddReadyPlayer(avatar);
        } else {
            RemoveReadyPlayer(avatar, change.leaving);
        }
    }
    readyChangesSinceRequest.reset();
}

void GameMode::OnLeaveGameMode(int playerViewID) {
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(playerViewID);
    if (avatar && !MaySpeakFor(avatar, "OnLeaveGameMode")) return;
    NoteReadyChange({.playerViewID = playerViewID, .leaving = true, .from = Network::CurrentCall()});
    if (avatar) {
        Log::Info("[GameMode] Player '{}' is leaving the game", avatar->PlayerName());
        RemoveReadyPlayer(avatar, true);
    }
    OnReadyPlayersChanged.Raise(this);
    OnAvatarAddedOrRemoved.Raise(this, avatar, false);
}

void GameMode::OnPlayerLeftRoom(NetPlayer& otherPlayer) {
    // The avatar has already left the registries, so look for it among the ready
    // by its owner.
    const Ref<AvatarBase> avatar = data->readyPlayers.Find([&otherPlayer](const Ref<AvatarBase>& candidate) {
        return candidate && candidate->OwnerPlayer() == &otherPlayer;
    });
    if (avatar) {
        RemoveReadyPlayer(avatar, false);
    } else {
        RemoveGoneReadyPlayers();
    }
    // Restarts the wait, so players leaving close together cause one rebalance: with leavers at 0
    // and 1.5 seconds it runs at 3.5.
    CancelCalls(&GameMode::RebalanceAfterLeaver);
    CallAfter(2.0f, &GameMode::RebalanceAfterLeaver);
}

void GameMode::RebalanceAfterLeaver() {
    // Mastership and state are tested when the delay ends, not when it was set, so a client that
    // became master in between does the work.
    if (Network::IsMasterClient() && data->serverState == ServerState::RoundStarted) ValidateTeams();
}

void GameMode::CountTeamMembers(int& missingTeam, int& redTeam, int& blueTeam, bool logging) {
    CountTeams(false, missingTeam, redTeam, blueTeam, logging);
}

void GameMode::CountReadyHumanTeamMembers(int& missingTeam, int& redTeam, int& blueTeam, bool logging) {
    CountTeams(true, missingTeam, redTeam, blueTeam, logging);
}

void GameMode::CountTeams(bool humansOnly, int& missingTeam, int& redTeam, int& blueTeam, bool logging) {
    // Clearing the outputs here lets callers reuse the same variables for a second count.
    missingTeam = redTeam = blueTeam = 0;
    for (const Ref<AvatarBase>& avatar : data->readyPlayers) {
        if (!avatar || (humansOnly && !avatar->IsPlayerType())) continue;
        if (avatar->CurrentTeam() == Team::Blue) {
            ++blueTeam;
        } else if (avatar->CurrentTeam() == Team::Red) {
            ++redTeam;
        } else {
            ++missingTeam;
            if (logging) Log::Error("    -> Invalid or undefined Team");
        }
    }
    if (logging) {
        Log::Info(
            "[GameMode] ===== missing = {} <color=red>red</color> = {} "
            "<color=blue>blue</color> = {} =====",
            missingTeam, redTeam, blueTeam);
    }
}

// A side that still has a bot is not full, because the bot can make way. With maxTotalAvatars at
// 8, four reds including one bot leave room, while four human reds do not. For Undefined the whole
// list is compared with the maximum, bots included.
bool GameMode::CheckTeamFull(Team team) {
    int missing = 0, red = 0, blue = 0;
    CountTeamMembers(missing, red, blue, false);
    const int half = maxTotalAvatars / 2;
    const auto full = [this, half](int count, Team side) {
        if (count < half) return false;
        return std::ranges::none_of(data->readyPlayers.Items(),
                                    [side](const Ref<AvatarBase>& avatar) { return IsBotOf(avatar, side); });
    };
    switch (team) {
        case Team::Red: return full(red, Team::Red);
        case Team::Blue: return full(blue, Team::Blue);
        case Team::Undefined: return missing + red + blue >= maxTotalAvatars;
        default: return false;
    }
}

void GameMode::ValidateTeams() {
    if (!Network::IsMasterClient() || !Network::InRoom()) return;
    // Integer division rounds an odd maximum down: 7 gives 3 places a side.
    const int half = maxTotalAvatars / 2;
    RemoveGoneReadyPlayers();
    int missing = 0, red = 0, blue = 0;
    CountTeamMembers(missing, red, blue, true);

    if (!allowBots) {
        // The bots are gathered first because DespawnBot sends the call that removes them from
        // readyPlayers, the list being walked here.
        botsToRemove.Clear();
        for (const Ref<AvatarBase>& avatar : data->readyPlayers) {
            if (avatar && avatar->IsBot()) botsToRemove.Add(avatar);
        }
        const FastList<Ref<AvatarBase>> leaving = botsToRemove;
        for (const Ref<AvatarBase>& bot : leaving) DespawnBot(bot);
        RemoveGoneReadyPlayers();
        return;
    }

    if (red > half || blue > half) {
        // With half at 4, red 6 and blue 3 give surpluses of 2 and 0. Only bots are collected
        // against them, so a side of six humans stays at six.
        const int redSurplus = std::max(0, red - half);
        const int blueSurplus = std::max(0, blue - half);
        botsToRemove.Clear();
        // Each team gives up only its own surplus: red bots that are not there must not cost blue ones.
        const auto collect = [this](Team side, int surplus) {
            int collected = 0;
            for (const Ref<AvatarBase>& avatar : data->readyPlayers) {
                if (collected >= surplus) break;
                if (!IsBotOf(avatar, side)) continue;
                botsToRemove.Add(avatar);
                ++collected;
            }
        };
        collect(Team::Red, redSurplus);
        collect(Team::Blue, blueSurplus);
        const FastList<Ref<AvatarBase>> leaving = botsToRemove;
        for (const Ref<AvatarBase>& bot : leaving) DespawnBot(bot);
    }

    // Counted afresh because the despawns above may have shortened the list.
    CountTeamMembers(missing, red, blue, true);
    // Bots already spawned but still waiting for their ready call are not on the list. Without
    // adding them, a second validation during that wait would spawn more bots for the same places.
    red += PendingBots(Team::Red);
    blue += PendingBots(Team::Blue);
    if (red >= half && blue >= half) return;

    int redToAdd = 0, blueToAdd = 0;
    switch (botFillMode) {
        case BotFillMode::BalanceTeams:
            // Evens out the sides without filling them: red 3 and blue 1 add two blue bots, and
            // equal sides add none.
            if (blue > red) redToAdd = blue - red;
            if (red > blue) blueToAdd = red - blue;
            break;
        case BotFillMode::FillRoom:
            redToAdd = half - red;
            blueToAdd = half - blue;
            break;
        case BotFillMode::FillRed: redToAdd = half - red; break;
        case BotFillMode::FillBlue: blueToAdd = half - blue; break;
    }

    const int templates = int(botPrefabs.size());
    // A side above half contributes a negative number, which holds the total down to the room's
    // size. In FillRoom with half at 4, red 5 and blue 1 give -1 and 3, so two blue bots are
    // spawned and the room reaches 8.
    const int total = redToAdd + blueToAdd;
    if (templates < 1 || total < 1) return;
    lastUsedBotIdx = Random::Range(0, templates);
    for (int i = 0; i < total; ++i) {
        lastUsedBotIdx = GameUtils::GetSequentialPrefab(botPrefabs, lastUsedBotIdx);
        // The first redToAdd bots go red and the rest blue: with 2 and 1, indexes 0 and 1 are red
        // and index 2 is blue.
        SpawnBot(botPrefabs[size_t(lastUsedBotIdx)], i < redToAdd ? Team::Red : Team::Blue);
    }
}

void GameMode::CheckTeamBalance() {
    if (!Network::IsMasterClient() || !Network::InRoom() || !allowBots || !HasView()) return;
    const int half = maxTotalAvatars / 2;
    RemoveGoneReadyPlayers();
    int missing = 0, red = 0, blue = 0;
    CountTeamMembers(missing, red, blue, true);
    // Deals with at most one bot per call. With half at 4, red 5 and blue 3, a red bot is readied
    // again as blue for 4 and 4; had blue been at 4 already, the bot would be despawned. With no
    // bot on the crowded side nothing changes.
    const auto rebalance = [&](Team from, Team to, int toCount) {
        const Ref<AvatarBase> bot =
            data->readyPlayers.Find([from](const Ref<AvatarBase>& avatar) { return IsBotOf(avatar, from); });
        if (!bot) return;
        if (toCount < half) {
            netView->Call(&GameMode::SetAvatarReady, To::All, bot->ViewID(), true, to, true);
        } else {
            DespawnBot(bot);
        }
    };
    if (red > half) rebalance(Team::Red, Team::Blue, blue);
    // Blue may just have gained the moved bot, so the old figures cannot be used for the second
    // test.
    CountTeamMembers(missing, red, blue, true);
    if (blue > half) rebalance(Team::Blue, Team::Red, red);
}

Ref<AvatarBase> GameMode::SpawnBot(Ref<Object> botPrefab, Team team) {
    if (!Network::IsMasterClient()) {
        Log::Error("[GameMode] NON-master client spawning a bot!");
        return nullptr;
    }
    if (!botPrefab) return nullptr;

    const std::string name = AvatarBot::GetRandomName();
    Value::List creationData;
    const Ref<CharacterBuilder> builder = botPrefab->GetComponentInChildren<CharacterBuilder>(Inactive::Include);
    // The variation is optional and comes first, so the creation data holds either variation and
    // name or the name alone.
    if (builder && !builder->variations.empty()) creationData.push_back(Value(int(builder->GetRandomVariation())));
    creationData.push_back(Value(name));

    const Ref<Object> created =
        Network::InstantiateRoomObject(Network::NameOf(*botPrefab), kZero, Quat(1.0f, 0.0f, 0.0f, 0.0f), creationData);
    const Ref<AvatarBase> bot = created ? created->GetComponent<AvatarBase>() : nullptr;
    if (!bot) return nullptr;
    created->SetName(name);
    // The bot asks for its first place when it starts, before the ready call gives every client its team: with no team
    // yet it would take any side's place, and a respawn into its own side then finds those held by bots of the other.
    bot->SetPlayerTeam(team);
    // Listed only after its team is set, because PendingBots sorts by CurrentTeam.
    pendingBots.Add(bot);
    StartRoutine(ReadyBotAfterDelay(bot, team));
    return bot;
}

Routine GameMode::ReadyBotAfterDelay(Ref<AvatarBase> bot, Team team) {
    co_await Seconds(Random::Range(0.1f, 0.2f));
    // Taken off the pending list before the ready call, so that the bot is not counted in both
    // lists.
    pendingBots.Remove(bot);
    // The bot may have been despawned during the wait, hence the second null check. The final
    // false sends it through AddAvatarToGame, which starts it at once if a round is running.
    if (bot && HasView()) netView->Call(&GameMode::SetAvatarReady, To::All, bot->ViewID(), true, team, false);
}

int GameMode::PendingBots(Team team) {
    // Purged first because the loop dereferences each entry without a check.
    pendingBots.RemoveNulls();
    int count = 0;
    for (const Ref<AvatarBase>& bot : pendingBots) {
        if (team == Team::Undefined || bot->CurrentTeam() == team) ++count;
    }
    return count;
}

void GameMode::DespawnBot(Ref<AvatarBase> bot) {
    if (!Network::IsMasterClient()) {
        Log::Error("[GameMode] NON-master client despawning a bot!");
        return;
    }
    const Ref<AvatarBot> asBot = bot.As<AvatarBot>();
    if (!asBot) ThrowFault("[GameMode] Called DespawnBot with a non AvatarBot derived class!");
    // Sent before Despawn, while the bot's view ID can still be read, so that clients drop it from
    // their lists.
    if (HasView()) netView->Call(&GameMode::SetAvatarReady, To::All, asBot->ViewID(), false, Team::Undefined, false);
    // The bot goes at the frame's end, but its place is free now: the player who takes its place in the round, in
    // this same step, is given it.
    if (const Ref<SpawnPoint> place = asBot->GetSpawnPoint()) place->Release();
    // Matters for a bot despawned before its ready call: left here, it could still be counted as
    // filling a place.
    pendingBots.Remove(bot);
    asBot->Despawn();
}

void GameMode::SetAllowBots(bool value) {
    if (value == allowBots || !Network::IsMasterClient()) return;
    allowBots = value;
    SendMessage(To::Others, int(NetworkMsg::BroadcastAllowBots), value ? 1 : 0);
    // Turning bots off removes those on the ready list at once, while turning them on adds none
    // until the next validation.
    if (!value) ValidateTeams();
}

void GameMode::ToggleAllowBots() {
    if (Network::IsMasterClient()) return SetAllowBots(!allowBots);
    // Sends the wanted value, 0 when bots are allowed now and 1 when they are not, and leaves
    // allowBots untouched here.
    SendMessage(To::Master, int(NetworkMsg::RequestToggleAllowBots), allowBots ? 0 : 1);
}

}  // namespace qh
