/*
 * Runs two tracked bodies side by side and replays on the remote one what happens to the local
 * one, after a random delay. SetUp creates or adopts the bodies, then SpawnAfterDelay spawns them,
 * starts the endless PoseStream and sets `spawned`, which opens the kill and respawn actions and
 * most keys. Each action acts on the local body at once and passes the remote half to AfterDelay.
 * Since bodies can vanish during a wait, the routines and delayed actions test their references
 * again afterwards.
 */
#include "game/presentation/visibility/network_emulation.h"

#include "engine/audio/audio_source.h"
#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/net/net_view.h"
#include "engine/render/gui.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "engine/window/keys.h"
#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/avatar_player_events.h"
#include "game/body/avatar_body.h"
#include "game/core/game_utils.h"
#include "game/hands/attach_point.h"
#include "game/hands/hand_controller.h"
#include "game/match/score/card.h"
#include "game/match/spawning/spawn_point.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

/// What would tie a body to the room: its player, its view, its voice and its event relay. They go at once, so that
/// a body copied from an inactive template never runs them.
void StripNetworkParts(Object& body) {
    const auto remove = [](Ref<Component> part) {
        if (part) DestroyImmediate(part);
    };
    remove(body.GetComponent<AvatarPlayer>());
    remove(body.GetComponent<NetView>());
    remove(body.GetComponent<AudioSource>());
    remove(body.GetComponentInChildren<AvatarPlayerEvents>(Inactive::Include));
    body.SetActive(true);
}

// Gives null for an empty prefab, a failed copy or a copy without a tracked body; SetUp reports
// all three with one message. Inactive children are searched because the template may be inactive.
Ref<TrackedBodyNetworked> CreateBody(const Ref<Object>& prefab) {
    if (!prefab) return nullptr;
    const Ref<Object> copy = GameUtils::Instantiate(prefab);
    return copy ? copy->GetComponentInChildren<TrackedBodyNetworked>(Inactive::Include) : nullptr;
}

struct Sample {
    Vec3 position;
    Quat rotation;
};

/// The anchor's pose in the body's space.
Sample PoseIn(const Object& body, const Ref<Object>& anchor) {
    // A missing anchor counts as the body's origin with no rotation, so the stream runs even when
    // an anchor is unassigned.
    if (!anchor) return {Vec3(0.0f), Quat(1, 0, 0, 0)};
    return {body.InverseTransformPoint(anchor->Position()), Inverse(body.Rotation()) * anchor->Rotation()};
}

}  // namespace

void NetworkEmulation::Describe(Type<NetworkEmulation>& type) {
    QH_FIELDS(type, timeScale, spawnLocal, characterPrefab, remoteCharacterPrefab, remoteCharacterOffset, cameraHeight,
              spawnDelay, spawnPointsLocal, spawnPointsRemote, weaponPrefab, playingCardPrefab, readStream, minLatency,
              randomLatency, cameraRig, centerEyeAnchor, leftHandAnchor, rightHandAnchor);
}

float NetworkEmulation::EmulatedDelay() const {
    return minLatency + Random::Range(0.0f, randomLatency);
}

void NetworkEmulation::OnStart() {
    if (spawnLocal) SetUp();
}

void NetworkEmulation::SetUp() {
    // Set before anything can fail, so that OnFrame does not start the set-up again each frame
    // after an error.
    setUp = true;
    if (spawnLocal) trackedBodyLocal = CreateBody(characterPrefab);
    trackedBodyRemote = CreateBody(remoteCharacterPrefab ? remoteCharacterPrefab : characterPrefab);
    if (!trackedBodyLocal || !trackedBodyRemote) {
        return Log::Error("[NetworkEmulation] the body templates need a tracked body");
    }
    Object& local = trackedBodyLocal->GetObject();
    Object& remote = trackedBodyRemote->GetObject();

    if (cameraRig) {
        // Posed first and parented second, so the rig starts `cameraHeight` above the body and
        // then moves along with it.
        cameraRig->SetPose(local.Position() + Vec3(0.0f, cameraHeight, 0.0f), local.Rotation());
        cameraRig->SetParent(&local);
    }
    // Only a body created here is stripped; one adopted from the scene keeps its player, view and
    // voice.
    if (spawnLocal) StripNetworkParts(local);
    StripNetworkParts(remote);
    local.SetName("TrackedBody LOCAL");
    remote.SetName("TrackedBody REMOTE");

    // Looked up after the stripping, so it cannot be a component that was just destroyed.
    remoteOwner = remote.GetComponentInParent<AvatarBase>();
    leftHandAttachPoint = AttachPoint::FindAttachPoint(remote, AttachPointType::LeftHandAnchor);
    rightHandAttachPoint = AttachPoint::FindAttachPoint(remote, AttachPointType::RightHandAnchor);
    StartRoutine(SpawnAfterDelay());
}

bool NetworkEmulation::SpawnPointsFit() const {
    // The cast turns a negative index into a huge one, which the size checks then reject.
    const std::size_t index = std::size_t(spawnPointIndex);
    if (index < spawnPointsLocal.size() && index < spawnPointsRemote.size() && spawnPointsLocal[index] &&
        spawnPointsRemote[index])
        return true;
    Log::Error("[NetworkEmulation] no spawn point {} for both bodies", spawnPointIndex);
    return false;
}

// `point` must not be null, as it is dereferenced below: callers test it through SpawnPointsFit
// or, after a delay, in the lambda itself.
void NetworkEmulation::SpawnAt(TrackedBodyNetworked& body, Ref<SpawnPoint> point, Vec3& fxPoint, bool respawn) {
    if (respawn) {
        body.Respawn(point);
    } else {
        body.Spawn(point, 1.78f, false);
    }
    fxPoint = body.GetSpawnFXPosition(point->Position(), point->Rotation(), centerEyeAnchor);
}

Routine NetworkEmulation::SpawnAfterDelay() {
    co_await Seconds(spawnDelay);
    // Leaving here keeps `spawned` false, so killing and respawning stay without effect and no
    // poses are streamed.
    if (!BothBodies() || !SpawnPointsFit()) co_return;
    const Ref<SpawnPoint> remotePoint = spawnPointsRemote[std::size_t(spawnPointIndex)];
    if (spawnLocal)
        SpawnAt(*trackedBodyLocal, spawnPointsLocal[std::size_t(spawnPointIndex)], spawnFXPointLocal, false);
    // `remotePoint` is captured by value, so a respawn that advances `spawnPointIndex` during the
    // delay does not change where this spawn goes.
    StartRoutine(AfterDelay([this, remotePoint] {
        if (trackedBodyRemote && remotePoint) SpawnAt(*trackedBodyRemote, remotePoint, spawnFXPointRemote, false);
    }));
    StartRoutine(PoseStream());
    spawned = true;
}

// Each call draws its own delay, so order is not kept between calls: with the defaults, an action
// delayed 0.19 s ends after one started 0.05 s later and delayed 0.10 s. `action` is taken by
// value so that it lives in the routine across the wait.
Routine NetworkEmulation::AfterDelay(std::function<void()> action) {
    co_await Seconds(EmulatedDelay());
    action();
}

Routine NetworkEmulation::PoseStream() {
    // One sample in flight at a time: the copy shows poses one delay old, and moves once a delay.
    while (BothBodies()) {
        const Object& local = trackedBodyLocal->GetObject();
        const Sample head = PoseIn(local, centerEyeAnchor);
        const Sample left = PoseIn(local, leftHandAnchor);
        const Sample right = PoseIn(local, rightHandAnchor);
        co_await Seconds(EmulatedDelay());
        if (!BothBodies()) co_return;
        // Tested after the wait, so a paused stream still sleeps once per round instead of
        // spinning; the sample is dropped.
        if (!readStream) continue;
        // The samples are taken in the local body's space and given in the copy's, so that it stands where it is.
        const Object& remote = trackedBodyRemote->GetObject();
        const auto give = [&](Anchor anchor, const Sample& sample) {
            // Undoes PoseIn with the other body's transform: with unscaled, unrotated bodies, a
            // head 1.7 m above the local origin appears at (3, 1.7, 0) for a copy at (3, 0, 0).
            trackedBodyRemote->SetProxyAnchor(anchor, remote.TransformPoint(sample.position),
                                              remote.Rotation() * sample.rotation);
        };
        give(Anchor::CenterEye, head);
        give(Anchor::LeftHand, left);
        give(Anchor::RightHand, right);
    }
}

void NetworkEmulation::KillBodies() {
    if (!spawned || !BothBodies()) return;
    hitVector = Vec3(Keys::Axis("Horizontal"), 0.0f, Keys::Axis("Vertical"));
    trackedBodyLocal->Kill(hitVector);
    // A copy, because another kill within the delay would overwrite `hitVector`, and both bodies
    // must get the same hit.
    const Vec3 hit = hitVector;
    StartRoutine(AfterDelay([this, hit] {
        if (trackedBodyRemote) trackedBodyRemote->Kill(hit);
    }));
}

void NetworkEmulation::RespawnBodies() {
    // The empty test also protects the modulo below from dividing by zero.
    if (!spawned || !BothBodies() || spawnPointsLocal.empty()) return;
    // With three points the index runs 0, 1, 2, 0. It advances even when the new pair does not
    // fit, so the next call tries the pair after it.
    spawnPointIndex = (spawnPointIndex + 1) % int(spawnPointsLocal.size());
    if (!SpawnPointsFit()) return;
    const Ref<SpawnPoint> remotePoint = spawnPointsRemote[std::size_t(spawnPointIndex)];
    SpawnAt(*trackedBodyLocal, spawnPointsLocal[std::size_t(spawnPointIndex)], spawnFXPointLocal, true);
    StartRoutine(AfterDelay([this, remotePoint] {
        if (trackedBodyRemote && remotePoint) SpawnAt(*trackedBodyRemote, remotePoint, spawnFXPointRemote, true);
    }));
}

void NetworkEmulation::Recenter() {
    if (!BothBodies()) return;
    Headset::Recenter();
    trackedBodyLocal->SetCameraHeight(cameraHeight);
    StartRoutine(AfterDelay([this] {
        // Reads `cameraHeight` when the delay ends, not when the recentring began.
        if (trackedBodyRemote) trackedBodyRemote->SetCameraHeight(cameraHeight);
    }));
}

void NetworkEmulation::CyclePose() {
    // Runs from -1 through 0 to 12 and back to -1, so 14 calls make a full round.
    if (++poseIndex >= int(handPoses.size())) {
        poseIndex = -1;
        return;
    }
    Log::Info("HAND GRIP = {}", EnumName(handPoses[std::size_t(poseIndex)]));
}

void NetworkEmulation::ClearHands() {
    // Destroys the whole object, not just the component, and skips entries that have already gone.
    for (const Ref<Weapon>& weapon : weapons)
        if (weapon) Destroy(Ref<Object>(&weapon->GetObject()));
    for (const Ref<Card>& card : playingCards)
        if (card) Destroy(Ref<Object>(&card->GetObject()));
    weapons.clear();
    playingCards.clear();
}

void NetworkEmulation::GiveWeapons() {
    ClearHands();
    if (!weaponPrefab) return Log::Error("[ERROR] weaponPrefab needs to be assigned!");
    for (const Ref<AttachPoint>& hand : {leftHandAttachPoint, rightHandAttachPoint}) {
        const Ref<Weapon> weapon = GameUtils::Instantiate<Weapon>(weaponPrefab);
        if (!weapon) break;
        // Listed before it is attached, so that ClearHands also removes a weapon whose attachment
        // failed.
        weapons.push_back(weapon);
        weapon->AttachTo(remoteOwner, hand);
        if (!weapon->CurrentAttachPoint()) break;
    }
    // Index 6 in `handPoses` is GunGrip; it stays chosen after ClearHands, until CyclePose or
    // GiveCards changes it.
    poseIndex = 6;
}

void NetworkEmulation::GiveCards() {
    ClearHands();
    if (!playingCardPrefab) return Log::Error("[ERROR] playingCardPrefab needs to be assigned!");
    for (const Ref<AttachPoint>& hand : {leftHandAttachPoint, rightHandAttachPoint}) {
        const Ref<Card> card = GameUtils::Instantiate<Card>(playingCardPrefab);
        if (!card) break;
        playingCards.push_back(card);
        card->AttachTo(remoteOwner, hand);
        if (!card->CurrentAttachPoint()) break;
    }
    // Index 10 in `handPoses` is CardGrip.
    poseIndex = 10;
}

void NetworkEmulation::DrawButtons() {
    constexpr float kWidth = 180.0f, kMargin = 12.0f;
    // Keeps the column at the window's right edge: a width of 1280 puts it at 1280 - 180 - 12 =
    // 1088.
    const float left = Cursor::WindowSize().x - kWidth - kMargin;
    const auto line = [&](int row) {
        return Rect{left, kMargin + float(row) * Gui::kLineHeight, kWidth, Gui::kLineHeight - 2.0f};
    };
    Gui::Label(line(0), "Network Emulation");
    Gui::Label(line(1), readStream ? "readStream: on" : "readStream: off");
    if (Gui::Button(line(2), "Kill (1)")) KillBodies();
    if (Gui::Button(line(3), "Respawn (2)")) RespawnBodies();
}

void NetworkEmulation::OnFrame() {
    // Drawn even before the bodies exist; the button handlers test `spawned` themselves.
    DrawButtons();
    // Reached only when OnStart did not set up, that is without `spawnLocal`; the search repeats
    // each frame until a body appears in the scene.
    if (!setUp) {
        const std::vector<Ref<AvatarBody>> bodies = Scenes::FindAll<AvatarBody>();
        if (bodies.empty()) return;
        trackedBodyLocal = bodies.front();
        return SetUp();
    }
    if (!spawned || !BothBodies()) return;

    if (Keys::WentDown(KeyCode::H)) trackedBodyRemote->SetModelVisibility(false);
    if (Keys::WentDown(KeyCode::S)) trackedBodyRemote->SetModelVisibility(true);
    if (Keys::WentDown(KeyCode::R)) readStream = !readStream;
    // Applied every frame, so a changed `timeScale` takes effect while the scene runs.
    Time::SetScale(timeScale);

    if (spawnLocal) {
        if (HandController::CheckResetCamera() || Keys::WentDown(KeyCode::R)) Recenter();
        if (Keys::WentDown(KeyCode::Alpha1)) KillBodies();
        if (Keys::WentDown(KeyCode::Alpha2)) RespawnBodies();
        // Hand poses, weapons and cards below are available only with a body adopted from the
        // scene.
        return;
    }
    if (Controllers::WentDown(Controller::Right, Button::Two)) CyclePose();
    // A negative index means the player's own poses, and testing it first keeps -1 from being used
    // to index the table. These poses are set directly each frame, not through PoseStream.
    const bool own = poseIndex < 0;
    trackedBodyRemote->SetHandPoses(own ? HandController::LeftHandPose() : handPoses[std::size_t(poseIndex)],
                                    own ? HandController::RightHandPose() : handPoses[std::size_t(poseIndex)]);
    if (Keys::WentDown(KeyCode::W)) GiveWeapons();
    if (Keys::WentDown(KeyCode::C)) GiveCards();
    if (Keys::WentDown(KeyCode::X)) ClearHands();
}

}  // namespace qh
