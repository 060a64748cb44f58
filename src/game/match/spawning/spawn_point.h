#pragma once

#include <map>
#include <utility>

#include "engine/audio/mixer.h"
#include "engine/scene/component.h"
#include "game/avatar/recording/avatar_animations.h"
#include "game/core/lists/fast_list.h"
#include "game/core/lists/reorderable_list.h"
#include "game/core/types/game_types.h"
#include "game/core/types/spawn_types.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class Blackboard;
class FenceTrigger;
class ItemHighlight;
class PathGroup;
class SlidingHandle;
class SplinePath;

/// A place where an avatar appears, facing the object's forward. The master marks it taken by the avatar it gives it
/// to; every client follows who stands here, and runs the point's actions as avatars arrive and leave.
/// While it exists it is in EntityManager<SpawnPoint>.
class SpawnPoint : public Component {
public:
    /// Which searches may choose the point.
    enum class SpawnType { Player = 0, Spectator = 1, Lobby = 2, EndRound = 3, Intro = 4, Outro = 5, Tagged = 6 };

    /// Flags: the cover positions that a point offers to bots. Content gives one name or a list of names.
    enum class CoverMask {
        None = 0,
        Crouched = 1,
        CrouchedLeft = 2,
        CrouchedRight = 4,
        Standing = 8,
        StandingLeft = 16,
        StandingRight = 32,
    };

    enum class VoipChannel { Everyone = 0, Team = 1 };

    /// A spawn tag; content writes it as its name.
    struct TagRef {
        static TagRef Read(const Reader& reader);

        std::string Name;
    };

    /// Leads to another point; a path group may hold the way there.
    struct Connection {
        static void Describe(Type<Connection>& type);

        SpawnDirection direction = SpawnDirection::Respawn;
        Ref<SpawnPoint> other;
        Ref<PathGroup> pathGroup;
        std::string pathName;
    };
    using ConnectionList = ReorderableList<Connection>;
    using ItemHighlightList = ReorderableList<Ref<ItemHighlight>>;
    using FenceTriggerList = ReorderableList<Ref<FenceTrigger>>;

    /// Variables copied by name from one blackboard to another.
    struct SyncVariables {
        static void Describe(Type<SyncVariables>& type);

        /// Nothing unless both are set; a name that the destination lacks is logged and skipped.
        void CopyVariables() const;

        Ref<Blackboard> source;
        Ref<Blackboard> destination;
    };

    static void Describe(Type<SpawnPoint>& type);

    Vec3 position() const { return Position(); }
    Vec3 forward() const { return Forward(); }
    /// Its turn about the vertical, which it gives to whoever is placed here.
    Quat Heading() const { return LookRotation(Flattened(Forward())); }

    /// Spectator and end-of-round points hide whoever stands there, and so does any point a spectator stands at.
    bool IsAvatarHidden() const;
    /// Undefined matches every point.
    bool IsMatching(Team otherTeam) const { return otherTeam == Team::Undefined || otherTeam == team; }
    bool IsTagged(std::string_view tag) const { return spawnTag.Name == tag; }
    bool IsUsed() const { return used; }
    void Release() {
        used = false;
        usedViewId = -1;
    }
    /// Taken, or another avatar than the one with `viewId` that takes part (in the match, when one runs) stands on
    /// it: a point either way that nobody else may be sent to, or two would stand in one another.
    bool IsOccupied(int viewId = -1) const { return used || IsStoodOn(viewId); }
    /// Another avatar than the one with `viewId` that takes part stands on the point, or where that one's body would
    /// stand here, now or once it has come to the place that it has been given.
    bool IsStoodOn(int viewId = -1) const;
    static constexpr float standingRadius = 0.25f;  ///< metres, of an avatar that stands on a point
    /// Marks the point taken by the avatar with that view id.
    void Take(int viewId) {
        used = true;
        usedViewId = viewId;
    }

    bool AutoRelease() const { return autoRelease; }
    void SetAutoRelease(bool release) { autoRelease = release; }
    /// For each enemy player point, the cover positions here from which it can be shot at.
    const std::map<Ref<SpawnPoint>, CoverMask>& ValidAttackPositions() const { return validAttackPositions; }

    /// Refills the list, in connection order, with the free, active points that connections of that direction reach.
    void FindPotentialConnections(FastList<Ref<SpawnPoint>>& potentialList, SpawnDirection direction) const;
    /// The first path group of a connection of that direction with a path from here to `endPoint`, and the path's name.
    Ref<PathGroup> FindConnection(SpawnDirection direction, Ref<SpawnPoint> endPoint, std::string& path) const;

    /// The local player arrives, or a bot, or any other avatar; each client calls one of these for every avatar.
    void Activate(Ref<AvatarBase> arriving);
    void ActivateForBot(Ref<AvatarBase> arriving);
    void RemoteActivate(Ref<AvatarBase> arriving);
    /// The avatar leaves for another point.
    void Deactivate(Ref<AvatarBase> leaving);

    /// Sets the hands' fence dry-fire from the listed fences.
    void CheckFenceTriggers() const;
    /// Whether the listed fences that are on hold the left and the right hand's gun.
    std::pair<bool, bool> FenceVerdict() const;

    /// In the point's own space; zero for a value that is not one flag.
    Vec3 GetCoverPosition(CoverMask cm) const;
    /// The positions here from which `other` can be hit.
    CoverMask CheckAttackPositions(const SpawnPoint& other, bool drawDebugLines = false) const;

    SpawnType pointType = SpawnType::Player;
    Team team = Team::Undefined;
    TagRef spawnTag;
    bool blockingEnabled = false;  ///< the body's locomotion blocks when the avatar respawns here
    bool enableLookAt = false;
    bool enableChatBubbles = false;  ///< name tags show who is talking
    bool enableHighFives = false;
    bool enableInvulnerability = false;
    bool enableHolsters = true;
    bool enableLocomotion = false;  ///< applied when the local player arrives
    bool debugPoint = false;        ///< keeps the "Arrow" marker visible
    std::string zoneId;
    bool zoneEntrySpawn = false;
    MixerSnapshot audioMixerSnapshot;
    Ref<ActionFlow> onAllSpawnedHere;  ///< on every client, when any avatar but a bot arrives
    Ref<ActionFlow> onAllLeavingHere;  ///< on every client, when any avatar leaves
    Ref<ActionFlow> onSpawnedHere;     ///< while the local player is here
    Ref<ActionFlow> onLeavingHere;
    SyncVariables onSpawnedVariables;
    SyncVariables onLeavingVariables;
    ConnectionList connectionList;
    std::vector<Ref<SplinePath>> connectedPaths;  ///< paths that end here; at start, also those ending in the arrow
    ItemHighlightList itemList;                   ///< lit by gaze while the local player is here
    FenceTriggerList triggerList;                 ///< enabled while the local player is here
    Ref<SlidingHandle> unlockedDoor;
    Ref<SlidingHandle> lockedDoor;
    AnimRecList coverAnimations;  ///< for avatars in cover here
    CoverMask coverMask = CoverMask::None;
    Vec3 coverHeight = kZero;  ///< metres: x for StandingLeft, y for Standing, z for StandingRight; 0 keeps the design

    /// Cover positions, metres in the point's space.
    Vec3 crouched{0.0f, 0.5f, 1.25f};
    Vec3 crouchedLeft{-1.0f, 0.5f, 1.25f};
    Vec3 crouchedRight{1.0f, 0.5f, 1.25f};
    Vec3 standing{0.0f, 1.5f, 1.25f};
    Vec3 standingLeft{-1.0f, 1.5f, 1.25f};
    Vec3 standingRight{1.0f, 1.5f, 1.25f};
    /// The line-of-fire test: from a cover position moved by the first, to the target moved by the second.
    Vec3 startingTraceOffset{0.0f, 0.0f, -0.75f};
    Vec3 endingTraceOffset{0.0f, 1.25f, 0.0f};  ///< in the world
    float testingTraceRadius = 0.25f;
    float testingTraceScalar = 0.8f;  ///< of the distance

    VoipChannel voipChannel = VoipChannel::Everyone;
    Vec3 fallDirectionOffset = kZero;
    Vec3 coverSize{0.95f, 0.95f, 0.6f};

    /// Only the master's flags decide; the others follow its calls.
    bool used = false;
    int usedViewId = -1;
    int originalIdx = -1;  ///< the spawn index, or -1 outside the manager's list
    Ref<AvatarBase> avatar;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

    bool autoRelease = false;
    std::pair<bool, bool> fenceVerdict;  ///< what the fences last told the hands
    std::map<Ref<SpawnPoint>, CoverMask> validAttackPositions;
};

constexpr SpawnPoint::CoverMask operator|(SpawnPoint::CoverMask a, SpawnPoint::CoverMask b) {
    return static_cast<SpawnPoint::CoverMask>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr SpawnPoint::CoverMask operator&(SpawnPoint::CoverMask a, SpawnPoint::CoverMask b) {
    return static_cast<SpawnPoint::CoverMask>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasCover(SpawnPoint::CoverMask mask, SpawnPoint::CoverMask flag) {
    return (mask & flag) != SpawnPoint::CoverMask::None;
}

template <>
struct Codec<SpawnPoint::CoverMask> {
    static void Read(const Reader& reader, SpawnPoint::CoverMask& mask);
    static void Copy(SpawnPoint::CoverMask& to, SpawnPoint::CoverMask from, Remap&) { to = from; }
    static std::string Name() { return "CoverMask"; }
};

}  // namespace qh
