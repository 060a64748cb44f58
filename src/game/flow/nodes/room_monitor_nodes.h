#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/routine.h"
#include "game/core/types/game_types.h"
#include "game/flow/action_node.h"

namespace qh {
class Material;
class NetPlayer;
class ParticleSystem;
class Renderer;
class TextMesh;
class Texture;
}  // namespace qh

namespace qh::ActionFlowData {

/// Seats the players of a waiting room, in an order that the master chooses and every client follows.
class RoomInfoUpdate : public ActionNode {
public:
    /// One seat: a name, a picture on a quad, and an effect that fades out after the seat empties.
    struct PlayerInfo {
        static void Describe(Type<PlayerInfo>& type);

        Team team = Team::Blue;
        Ref<TextMesh> label;
        Ref<Renderer> profileQuad;
        Ref<Object> playerFXObject;
        Ref<NetPlayer> player;
        bool visible = false;
        std::vector<Ref<ParticleSystem>> particles;
        Ref<Object> defaultFxObject, hordeFxObject, survivalFxObject, quickdrawFxObject;
        std::shared_ptr<Material> profileMaterial;
        bool particlesFound = false;
        RoutineHandle fading;
    };

    /// The seating tables have this many rows, and seat four at most.
    static constexpr int kRows = 6;
    static constexpr int kSeats = 4;

    static void Describe(Type<RoomInfoUpdate>& type);

    /// The row of the seating tables, the same on every client once the master has published it.
    static int SortIdx() { return sortIdx; }
    static void SetSortIdx(int row) { sortIdx = row; }
    /// Moves to the next row, when the room holds a number of players that the tables know.
    static void ShuffleSortOrder();
    /// The row that the master has published, if it is one.
    static std::optional<int> PublishedSortIdx();

    static void FindSeatParts(PlayerInfo& seat);

    Bindable<GameModeType> gameMode{GameModeType::Undefined};
    Bindable<bool> assignTeams{true};
    float fxFadeOutSecs = 2.0f;
    std::vector<PlayerInfo> playerInfo;
    /// Given the team of the local player's seat by name ("Red", "Blue"), or "" when it has none, so that a level's
    /// waiting flow can take the player onto the side that the room agreed.
    Bindable<std::string> localSide;

private:
    void OnGraphStarted() override;
    Status OnExecute() override;
    static int UpdateSortIdx();
    /// Shows the seat, or empties it and lets its effect fade.
    void ShowSeat(PlayerInfo& seat, bool show);

    std::shared_ptr<Texture> defaultProfileImage;
    FastList<Ref<NetPlayer>> players;

    static inline int sortIdx = 0;
};

/// Looks at the room once a pass, and follows link 0 when nothing changed, 1 when the seating order changed, 2 when
/// a player joined and 3 when one left.
class RoomMonitor : public ActionNode {
public:
    static void Describe(Type<RoomMonitor>& type);

    /// A changed seating order waits to be shown.
    static bool TeamsChanged() { return teamsChanged; }
    static void SetTeamsChanged(bool changed) { teamsChanged = changed; }

    bool precachePlayerIcons = true;
    SoundRef playerJoinedSound;
    SoundRef playerLeftSound;
    SoundRef teamsChangedSound;
    Ref<ActionFlow> disconnectedActions;

private:
    void OnGraphStarted() override;
    Status OnExecute() override;
    void EnumerateExecutableConnections(NodeList& nodes) override;

    int lastNumPlayers = 0;
    bool playerJoined = false;
    bool playerLeft = false;
    bool disconnected = false;

    static inline bool teamsChanged = false;
};

}  // namespace qh::ActionFlowData
