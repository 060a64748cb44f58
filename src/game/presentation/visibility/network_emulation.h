#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "game/hands/hand_types.h"

namespace qh {

class AttachPoint;
class AvatarBase;
class Card;
class SpawnPoint;
class TrackedBodyNetworked;
class Weapon;

/// For an offline test scene: shows one player how their tracked body looks to others. A second copy, the remote
/// one, gets the local head and hand poses, and every triggered action, after an emulated network delay.
class NetworkEmulation : public Component {
public:
    static void Describe(Type<NetworkEmulation>& type);

    /// `minLatency` plus a uniform share of `randomLatency`, both ends included; a new value at each use.
    float EmulatedDelay() const;

    void KillBodies();
    /// The next spawn point pair, round to the first.
    void RespawnBodies();
    void Recenter();
    /// Advances `poseIndex` through the table and back to -1, the player's own hand poses.
    void CyclePose();
    void GiveWeapons();
    void GiveCards();
    void ClearHands();

    float timeScale = 1.0f;
    bool spawnLocal = true;  ///< create the local body; otherwise take the first tracked body in the scene
    Ref<Object> characterPrefab;
    Ref<Object> remoteCharacterPrefab;  ///< `characterPrefab` when empty
    Vec3 remoteCharacterOffset;         ///< not read
    float cameraHeight = 1.78f;         ///< metres
    float spawnDelay = 1.0f;            ///< seconds from set-up to the first spawn
    std::vector<Ref<SpawnPoint>> spawnPointsLocal;
    std::vector<Ref<SpawnPoint>> spawnPointsRemote;  ///< at least as many as `spawnPointsLocal`
    Ref<Object> weaponPrefab;
    Ref<Object> playingCardPrefab;
    bool readStream = true;  ///< apply the streamed poses to the remote copy
    float minLatency = 0.1f;
    float randomLatency = 0.1f;
    Ref<Object> cameraRig;
    Ref<Object> centerEyeAnchor;
    Ref<Object> leftHandAnchor;
    Ref<Object> rightHandAnchor;

    Ref<TrackedBodyNetworked> trackedBodyLocal;
    Ref<TrackedBodyNetworked> trackedBodyRemote;
    int spawnPointIndex = 0;
    Vec3 hitVector;
    bool spawned = false;
    Vec3 spawnFXPointLocal;
    Vec3 spawnFXPointRemote;
    Ref<AttachPoint> leftHandAttachPoint;
    Ref<AttachPoint> rightHandAttachPoint;
    Ref<AvatarBase> remoteOwner;
    std::vector<Ref<Weapon>> weapons;
    std::vector<Ref<Card>> playingCards;
    static constexpr std::array<HandPose, 13> handPoses{
        HandPose::ClosedFist,   HandPose::PointingFist, HandPose::PointingThumbsUp, HandPose::ThumbsUp,
        HandPose::MiddleFinger, HandPose::HangLoose,    HandPose::GunGrip,          HandPose::ItchyFingers,
        HandPose::DynamiteGrip, HandPose::BottleGrip,   HandPose::CardGrip,         HandPose::OKSign,
        HandPose::SafeGrip};
    int poseIndex = -1;

private:
    void OnStart() override;
    void OnFrame() override;

    void SetUp();
    /// The on-screen buttons, which do what keys 1 and 2 do.
    void DrawButtons();
    Routine SpawnAfterDelay();
    Routine PoseStream();
    Routine AfterDelay(std::function<void()> action);
    bool SpawnPointsFit() const;
    void SpawnAt(TrackedBodyNetworked& body, Ref<SpawnPoint> point, Vec3& fxPoint, bool respawn);
    bool BothBodies() const { return trackedBodyLocal && trackedBodyRemote; }

    bool setUp = false;
};

}  // namespace qh
