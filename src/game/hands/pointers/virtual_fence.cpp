/*
 * Measures how near the head and hands are to the wall of a room-sized fence, and turns that into
 * the wall's alpha, a screen fade and a mixer snapshot. The wall is drawn only when forced, by the
 * right stick or forcedAlpha, and the screen fade follows the head alone. After the fence moves or
 * changes size, UpdateOrigin must refresh the bounds, because TestPosition measures from their
 * centre.
 */
#include "game/hands/pointers/virtual_fence.h"

#include "engine/physics/mesh_collider.h"
#include "engine/render/components/renderer.h"
#include "engine/xr/controllers.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/hand_controller.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/screen/screen_fader.h"

namespace qh {
namespace {

constexpr float kDefaultRoomSize = 4.8768f;  // 16 feet
constexpr float kMaxWallDistance = 10.0f;
constexpr float kLeastVisibleAlpha = 0.01f;
constexpr float kMaxScreenFade = 0.95f;  // the way back stays visible
const PropertyId transparencyId = "_TransparencyOverall";

float RoomSize(GameSettings::GameSetting side) {
    // A setting of 0 counts as not set.
    const float size = GameSettings::GetFloat(side);
    return size == 0.0f ? kDefaultRoomSize : size;
}

}  // namespace

void VirtualFence::Describe(Type<VirtualFence>& type) {
    QH_FIELDS(type, startingFadeInDistance, checkHandPositions, autoPositionRespawn, fadeOutEffect, forcedAlpha,
              fadeInCurve, effectsCurve, snapshotCurve);
}

void VirtualFence::OnCreate() {
    fenceRenderer = GetComponent<Renderer>();
    if (!fenceRenderer) {
        Log::Error("[VirtualFence] Missing the mesh on the virtual fence.. disabling.");
        return SetEnabled(false);
    }
    material = fenceRenderer->OwnMaterial();
    // Must be read before SetAlpha below overwrites it: the material's own value is the full
    // strength that OnFrame scales.
    maxAlpha = material->GetFloat(transparencyId);
    meshCollider = GetComponent<MeshCollider>();
    SetAlpha(0.0f, 0.0f, false);

    if (!autoPositionRespawn) return;
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &VirtualFence::OnPlayerSpawned);
    AvatarBase::OnLocalPlayerRespawned.Subscribe(this, &VirtualFence::OnPlayerSpawned);
}

void VirtualFence::OnStart() {
    const float width = RoomSize(GameSettings::room_width);
    GetObject().SetLocalScale({width, 1.0f, RoomSize(GameSettings::room_depth)});
    // The texture repeats with the width, so a wider room doesn't stretch the pattern.
    material->SetTextureScale({width, 1.0f});
    if (const Ref<GameManager> game = GameManager::Instance()) activatedSnapshot = game->outOfBoundsSnapshot;
    // The origin is the fence itself, so the pose stays, but the bounds are taken again now that
    // the scale has changed.
    UpdateOrigin(GetObject());
}

void VirtualFence::OnDestroy() {
    // The screen override and the snapshot are held outside this object and would outlast it.
    ScreenFader::SetOverride(FadeOverlay::VirtualFence, 0.0f);
    BlendSnapshot(0.0f);
}

void VirtualFence::OnPlayerSpawned(Ref<AvatarBase> player, Vec3 /*position*/, Vec3 /*forward*/) {
    if (!autoPositionRespawn || !player->IsLocalPlayer()) return;
    if (const Ref<SpawnPoint> spawnPoint = player->GetSpawnPoint()) UpdateOrigin(spawnPoint->GetObject());
}

void VirtualFence::UpdateOrigin(const Object& origin) {
    GetObject().SetPose(origin.Position(), origin.Rotation());
    fenceBounds = fenceRenderer->WorldBounds();
    placedAt = GetObject().Position();
}

float VirtualFence::TestPosition(Vec3 position) const {
    const Vec3 outwards = Flattened(position - fenceBounds.center);
    // At the very centre there is no direction to cast in, and the wall counts as far away.
    if (!meshCollider || outwards == kZero) return 0.0f;
    const auto wall = meshCollider->Raycast({fenceBounds.center, outwards}, kMaxWallDistance);
    if (!wall) return 0.0f;
    // With a fade-in distance of 1 m and the wall 2.4 m out, a hand at 1.9 m has a gap of 0.5 and
    // gives 0.5. On or beyond the wall the result is 1.
    const float gap = wall->distance - Length(outwards);
    return gap <= 0.0f ? 1.0f : Clamp01(1.0f - gap / startingFadeInDistance);
}

void VirtualFence::OnFrame() {
    if (!CameraTracker::IsValid()) return;
    // A fence in the rig's tracking space goes where the stick walks the player, and the room with it.
    if (GetObject().Position() != placedAt) UpdateOrigin(GetObject());
    // Holding the stick shows the fence at full strength and lifts its screen fade, wherever the
    // player stands; the snapshot stays as it was.
    if (Controllers::IsHeld(Controller::Right, Button::Stick)) return SetAlpha(maxAlpha, 0.0f, true);

    const float head = TestPosition(CameraTracker::position());
    float nearest = head;
    const auto hands = HandController::GetHandTransforms();
    if (checkHandPositions && hands.right) {
        nearest = std::max(nearest, TestPosition(hands.right->Position()));
        if (hands.left) nearest = std::max(nearest, TestPosition(hands.left->Position()));
    }

    const bool forced = forcedAlpha > 0.0f;
    const float alpha = std::max(forcedAlpha, fadeInCurve.Evaluate(nearest)) * maxAlpha;
    SetAlpha(alpha, effectsCurve.Evaluate(head), forced);
    // Rounding to hundredths lets the equality test in BlendSnapshot skip tiny changes: 0.498 and
    // 0.503 both become 0.5.
    if (!forced) BlendSnapshot(Round(Clamp01(snapshotCurve.Evaluate(Clamp01(alpha))) * 100.0f) / 100.0f);
}

void VirtualFence::SetAlpha(float alpha, float fxAmount, bool forceVisible) {
    material->SetFloat(transparencyId, alpha);
    fenceRenderer->SetEnabled(forceVisible && alpha > kLeastVisibleAlpha);
    if (fadeOutEffect) ScreenFader::SetOverride(FadeOverlay::VirtualFence, Clamp01(fxAmount * kMaxScreenFade));
}

void VirtualFence::BlendSnapshot(float amount) {
    if (!activatedSnapshot || amount == snapshotBlendAmount) return;
    Mixer::BlendSnapshot(activatedSnapshot, amount);
    snapshotBlendAmount = amount;
}

}  // namespace qh
