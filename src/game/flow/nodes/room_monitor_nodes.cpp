/*
 * Seats a room's players in the same places on every client without sending the seating itself.
 * Each client sorts the players by nickname and looks up their seats in a fixed table, so only the
 * table's row has to travel, as a room property that the master writes. RoomMonitor compares
 * player counts and the published row from pass to pass and picks the link to follow;
 * RoomInfoUpdate then adopts the row and redraws the seats. The row and the flag for a changed
 * order are static, so all nodes of these types share them.
 */
#include "game/flow/nodes/room_monitor_nodes.h"

#include "engine/net/network.h"
#include "engine/render/components/renderer.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/time.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_variables_manager.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"

namespace qh::ActionFlowData {
namespace {

// The master writes the row under this key and the other clients read it, so it has to be the same
// for all of them.
constexpr std::string_view kSortIndexProp = "TeamSortIndex";

/// Row: the published order; column: a player's place by nickname; entry: the seat.
constexpr int sortOrders4[RoomInfoUpdate::kRows][RoomInfoUpdate::kSeats] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {1, 2, 3, 0},
                                                                            {3, 0, 1, 2}, {0, 2, 1, 3}, {1, 3, 0, 2}};
/// For a room of exactly two.
constexpr int sortOrders2[RoomInfoUpdate::kRows][RoomInfoUpdate::kSeats] = {{0, 1, 2, 3}, {1, 0, 2, 3}, {0, 1, 2, 3},
                                                                            {1, 0, 2, 3}, {0, 1, 2, 3}, {1, 0, 2, 3}};

void Activate(const Ref<Object>& object, bool active) {
    if (object) object->SetActive(active);
}

/// Put off until the seat's effect has faded, and dropped if the seat is taken again before that.
Routine HideAfter(RoomInfoUpdate::PlayerInfo& seat, Ref<Object> effect, float secs) {
    // The seat is held by reference across the wait, so the vector that owns it must not be
    // resized while a fade runs.
    co_await Seconds(secs);
    if (effect && !seat.player) effect->SetActive(false);
}

}  // namespace

// Lists only what a level sets up. The player, the materials, the effect children, the particles
// and the fade are filled in at run time by FindSeatParts, OnExecute and ShowSeat.
void RoomInfoUpdate::PlayerInfo::Describe(Type<PlayerInfo>& type) {
    QH_FIELDS(type, team, label, profileQuad, playerFXObject, visible);
}

void RoomInfoUpdate::Describe(Type<RoomInfoUpdate>& type) {
    QH_FIELDS(type.Base<ActionNode>(), gameMode, assignTeams, fxFadeOutSecs, playerInfo, localSide);
}

// Changes the local row and raises the flag that sends RoomMonitor down link 1. Nothing is
// published here: the master's next UpdateSortIdx does that, while on another client the published
// row replaces this one.
void RoomInfoUpdate::ShuffleSortOrder() {
    const size_t count = Network::Client().Players().size();
    if (count != 1 && count != 2 && count != 4) return;
    // Wraps after the last row: 4 becomes 5, and 5 becomes 0.
    sortIdx = sortIdx + 1 >= kRows ? 0 : sortIdx + 1;
    RoomMonitor::SetTeamsChanged(true);
}

// A missing row and one out of range look alike to the callers: the master writes its own over it,
// and the others keep the row they have.
std::optional<int> RoomInfoUpdate::PublishedSortIdx() {
    if (!Network::InRoom()) return std::nullopt;
    const auto row = FindProperty<int>(Network::Client().Room().properties, kSortIndexProp);
    if (!row || *row < 0 || *row >= kRows) return std::nullopt;  // a peer's word, which must not index past the table
    return row;
}

// Looks up the parts of a seat that ShowSeat switches. The effects are found by name among the
// quad's direct children; one that is missing stays null, and Activate skips it.
void RoomInfoUpdate::FindSeatParts(PlayerInfo& seat) {
    if (seat.profileQuad) {
        seat.profileMaterial = seat.profileQuad->OwnMaterial();
        Object& quad = seat.profileQuad->GetObject();
        const auto child = [&](std::string_view name) -> Ref<Object> {
            for (Object& candidate : quad.Children()) {
                if (candidate.Name() == name) return &candidate;
            }
            return nullptr;
        };
        seat.defaultFxObject = child("fx");
        seat.hordeFxObject = child("fx_horde");
        seat.survivalFxObject = child("fx_survival");
        seat.quickdrawFxObject = child("fx_quickdraw");
    }
    // A flag rather than a test for an empty list, so that an effect without particle systems is
    // not searched again at every graph start.
    if (seat.playerFXObject && !seat.particlesFound) {
        seat.particles = seat.playerFXObject->GetComponentsInChildren<ParticleSystem>(Inactive::Include);
        seat.particlesFound = true;
    }
}

void RoomInfoUpdate::OnGraphStarted() {
    sortIdx = 0;
    for (PlayerInfo& seat : playerInfo) {
        // Read from the first seat before FindSeatParts asks for the quad's own material, and kept
        // over later graph starts. ShowSeat falls back on it for a player without a picture.
        if (&seat == &playerInfo.front() && !defaultProfileImage && seat.profileQuad &&
            seat.profileQuad->SharedMaterial()) {
            defaultProfileImage = seat.profileQuad->SharedMaterial()->GetTexture();
        }
        FindSeatParts(seat);
    }
}

int RoomInfoUpdate::UpdateSortIdx() {
    if (!Network::InRoom()) return sortIdx;
    const auto published = PublishedSortIdx();
    if (!Network::IsMasterClient()) {
        // Following the master's row also means that a client which later becomes master carries
        // on from the same seating.
        if (published) sortIdx = *published;
        return sortIdx;
    }
    // An absent row compares unequal to any number, so the master publishes even row 0 the first
    // time. After that it writes only when the row differs.
    if (published != sortIdx) {
        Log::Error("RoomInfoUpdate - Setting SortIdx = {}", sortIdx);
        Network::Client().SetRoomProperties({{std::string(kSortIndexProp), Value(sortIdx)}});
    }
    return sortIdx;
}

Status RoomInfoUpdate::OnExecute() {
    if (Network::InRoom()) {
        players.Clear();
        for (const Ref<NetPlayer>& player : Network::Client().Players()) players.Add(player);
        // The order in which the network lists players does not matter after this: the nickname
        // decides the column on every client.
        players.InsertionSort(
            [](const Ref<NetPlayer>& a, const Ref<NetPlayer>& b) { return a->Nickname().compare(b->Nickname()); });
        // Comes before the test for seats, so that a master whose node has none still publishes
        // the row.
        const int row = UpdateSortIdx();
        if (playerInfo.empty()) return MarkCompleted();
        // In row 1, four players sorted by nickname go to seats 2, 3, 0 and 1. Two players in the
        // same row go to seats 1 and 0, a plain swap, where the larger table would have put them
        // in seats 2 and 3.
        const auto& table = players.Count() == 2 ? sortOrders2 : sortOrders4;
        const int seatCount = static_cast<int>(playerInfo.size());
        // Every seat is emptied first, so that a player who has left or changed places does not
        // linger in the old seat.
        for (PlayerInfo& seat : playerInfo) {
            if (seat.label) seat.label->SetText("");
            seat.player = nullptr;
        }
        // Only as many seats as the tables have columns, and only seats that the level has.
        for (int i = 0; i < std::min({seatCount, kSeats, players.Count()}); ++i) {
            const int s = table[row][i];
            if (s >= seatCount) continue;
            PlayerInfo& seat = playerInfo[s];
            if (seat.label) seat.label->SetText(players[i]->Nickname());
            seat.player = players[i];
            if (assignTeams.Get() && Network::IsMasterClient()) {
                Log::Error("[RoomInfoUpdate] Master client assigning player '{}' to Team {}", players[i]->Nickname(),
                           EnumName(seat.team));
            }
        }
    }
    std::string side;
    for (PlayerInfo& seat : playerInfo) {
        ShowSeat(seat, seat.player != nullptr);
        if (seat.player && seat.player->IsLocal()) side = EnumName(seat.team);
    }
    localSide.Set(side);
    return MarkCompleted();
}

// Called for each seat whenever the node runs, so both branches must bear repetition. Emission
// stops at once when a seat empties, but the effect object stays active for fxFadeOutSecs, so that
// particles already in the air can die out.
void RoomInfoUpdate::ShowSeat(PlayerInfo& seat, bool show) {
    const GameModeType mode = gameMode.Get();
    if (seat.label) seat.label->GetObject().SetActive(show);
    if (seat.profileQuad) {
        if (show) {
            if (seat.profileMaterial) {
                const std::shared_ptr<Texture> picture = NetManager::GetPlayerProfileImage(seat.player);
                seat.profileMaterial->SetTexture(picture ? picture : defaultProfileImage);
            }
            using enum GameModeType;
            Activate(seat.hordeFxObject, mode == Horde);
            Activate(seat.survivalFxObject, mode == Survival);
            Activate(seat.quickdrawFxObject, mode == QuickDraw);
            // The complement of the three tests above, so that exactly one of the four effects is
            // chosen, whatever the mode.
            Activate(seat.defaultFxObject, mode != Horde && mode != Survival && mode != QuickDraw);
        }
        seat.profileQuad->GetObject().SetActive(show);
    }
    if (!seat.playerFXObject) return;
    if (show) {
        // Stops a pending HideAfter, which belongs to the seat's previous player.
        seat.fading.Stop();
        // Only one fade at a time: without the test for a running one, each pass over an empty
        // seat would start another.
        seat.playerFXObject->SetActive(true);
    } else if (seat.playerFXObject->IsActive() && !seat.fading.IsRunning()) {
        seat.fading = Routines::Start(this, HideAfter(seat, seat.playerFXObject, fxFadeOutSecs));
    }
    for (const Ref<ParticleSystem>& particles : seat.particles) {
        if (particles) particles->emissionEnabled = show;
    }
}

/// Empties every seat at once.
struct RoomInfoReset : ActionNode {
    static void Describe(Type<RoomInfoReset>& type) { QH_FIELDS(type.Base<ActionNode>(), playerInfo); }

    Status OnExecute() override {
        // The row is shared with RoomInfoUpdate. A master in a room publishes the 0 when that node
        // next runs; another client goes back to the published row.
        RoomInfoUpdate::SetSortIdx(0);
        for (RoomInfoUpdate::PlayerInfo& seat : playerInfo) {
            seat.player = nullptr;
            seat.fading.Stop();
            if (seat.label) {
                seat.label->SetText("");
                seat.label->GetObject().SetActive(false);
            }
            if (seat.profileQuad) seat.profileQuad->GetObject().SetActive(false);
            Activate(seat.playerFXObject, true);
        }
        return MarkCompleted();
    }

    std::vector<RoomInfoUpdate::PlayerInfo> playerInfo;
};

void RoomMonitor::Describe(Type<RoomMonitor>& type) {
    QH_FIELDS(type.Base<ActionNode>(), precachePlayerIcons, playerJoinedSound, playerLeftSound, teamsChangedSound,
              disconnectedActions);
}

// With the last count at 0, the first pass in a room reports a join, even if the players were
// there before.
void RoomMonitor::OnGraphStarted() {
    teamsChanged = false;
    lastNumPlayers = 0;
    disconnected = false;
}

Status RoomMonitor::OnExecute() {
    playerJoined = playerLeft = false;
    if (Network::InRoom()) {
        const int count = NetManager::GetPlayerCount();
        if (lastNumPlayers < count) {
            playerJoined = true;
            // Silent when the count is 1, as the local player is then alone in the room.
            if (count > 1) playerJoinedSound.Play();
        } else if (count < lastNumPlayers) {
            playerLeft = true;
            if (count > 0) playerLeftSound.Play();
        }
        lastNumPlayers = count;
        // The master is left out because ShuffleSortOrder raises its flag directly. The row is
        // only compared here, not adopted, so the flag and the sound come again each pass until a
        // RoomInfoUpdate takes the row over.
        const auto published = RoomInfoUpdate::PublishedSortIdx();
        if (!Network::IsMasterClient() && !playerJoined && !playerLeft && published &&
            *published != RoomInfoUpdate::SortIdx()) {
            Log::Info("[RoomMonitor] Team sort order changed, queueing room info update");
            teamsChanged = true;
            teamsChangedSound.Play();
        }
        disconnected = false;
    } else if (!Network::Client().IsConnected() && !disconnected) {
        GameVariablesManager::SetRoomJoinError(
            "Network connection lost.\n\nPlease check your internet connection and try again later!");
        if (disconnectedActions) disconnectedActions->StartActions();
        // Makes the message and the actions run once per lost connection; being in a room again
        // clears it.
        disconnected = true;
    }
    if (precachePlayerIcons && (playerJoined || playerLeft)) {
        for (const Ref<NetPlayer>& player : Network::Client().Players()) NetManager::CachePlayerProfileImage(player);
    }
    return MarkCompleted();
}

// Follows a single link per pass, with joins and departures ahead of a new order. Without exactly
// four links it follows link 0 and marks the node as failed.
void RoomMonitor::EnumerateExecutableConnections(NodeList& nodes) {
    if (OutLinks().size() != 4) {
        Log::Error("[RoomMonitor] this action requires 4 connections");
        FollowLink(0, nodes);
        status = Status::Failure;
        return;
    }
    if (playerJoined) return FollowLink(2, nodes);
    if (playerLeft) return FollowLink(3, nodes);
    if (teamsChanged) {
        // Cleared only when link 1 is followed, so a change that coincides with a join or a
        // departure waits for a later pass.
        teamsChanged = false;
        return FollowLink(1, nodes);
    }
    FollowLink(0, nodes);
}

/// Waits until the platform room carries game info, or for the time-out; both lead on.
struct WaitForRoomInfoUpdate : ActionNode {
    static void Describe(Type<WaitForRoomInfoUpdate>& type) { QH_FIELDS(type.Base<ActionNode>(), timeOutSecs); }

    void OnGraphStarted() override { infoUpdated = false; }
    void OnGraphStoped() override { Unsubscribe(); }

    // The first pass subscribes and sets the deadline; later passes poll. The event is tested
    // before the clock, so news that arrives just at the deadline still counts as an update.
    Status OnExecute() override {
        if (!IsRunning()) {
            // Drops a subscription left from an earlier run, so that the handler is not registered
            // twice.
            Unsubscribe();
            Platform::OnRoomInfoUpdated.Subscribe(this, &WaitForRoomInfoUpdate::OnRoomInfoUpdated);
            subscribed = true;
            timeOutTime = Time::Now() + timeOutSecs;
            return MarkRunning();
        }
        if (infoUpdated) return MarkCompleted();
        if (Time::Now() > timeOutTime) {
            Log::Error("[WaitForRoomInfoUpdate] Timed out waiting for room info update");
            Unsubscribe();
            return MarkCompleted();
        }
        return status;
    }

    // The room event hands its handlers their own copy.
    void OnRoomInfoUpdated(Platform::RoomPtr room) {  // NOLINT(performance-unnecessary-value-param)
        // A room without a game mode does not end the wait.
        if (Platform::GetRoomGameMode(room.get()) == GameModeType::Undefined) return;
        infoUpdated = true;
        Unsubscribe();
    }

    // May be called repeatedly, as the handler, the time-out, a new run and the graph's stop all
    // do: the exchange lets only the first call after a subscription through.
    void Unsubscribe() {
        if (std::exchange(subscribed, false)) {
            Platform::OnRoomInfoUpdated.Unsubscribe(this, &WaitForRoomInfoUpdate::OnRoomInfoUpdated);
        }
    }

    float timeOutSecs = 10.0f;

    bool subscribed = false;
    bool infoUpdated = false;
    float timeOutTime = 0.0f;  ///< game time
};

void RegisterRoomMonitorNodes() {
    RegisterNodes<RoomInfoUpdate, RoomInfoReset, RoomMonitor, WaitForRoomInfoUpdate>();
}

}  // namespace qh::ActionFlowData
