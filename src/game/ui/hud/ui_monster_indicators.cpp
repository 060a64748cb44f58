/*
 * Turns the child objects into arrows and points them at living monsters outside the local
 * player's view. In each late frame of a match, the sorted monster list is rebuilt if it is due,
 * monsters are matched to arrows, and then the arrows are turned and faded. The monster pointer
 * marks an arrow as taken: once it is cleared, the arrow fades out by itself unless another
 * monster takes it first.
 */
#include "game/ui/hud/ui_monster_indicators.h"

#include <cmath>

#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {

// One arrow.

bool UIMonsterIndicators::Indicator::InUse() const {
    // An arrow whose monster has died or been switched off counts as free, even before its pointer
    // is cleared.
    return monster && !monster->IsDead() && monster->GetObject().IsActive();
}

bool UIMonsterIndicators::Indicator::IsVisible() const {
    return renderer && renderer->IsEnabled();
}

void UIMonsterIndicators::Indicator::Update(float dist, float facingDot) {
    distance = dist;
    dot = facingDot;
}

void UIMonsterIndicators::Indicator::SetMonster(Ref<MonsterBase> target, float dist, float facingDot) {
    monster = target;
    Update(dist, facingDot);
    // Each new monster starts from a transparent arrow, which UpdateIndicator then fades in.
    alpha = 0.0f;
}

// Takes the arrow off at once, where ClearMonster alone leaves it to fade out.
void UIMonsterIndicators::Indicator::Hide() {
    ClearMonster();
    if (renderer) renderer->SetEnabled(false);
}

void UIMonsterIndicators::Indicator::Write(float newAlpha) {
    alpha = newAlpha;
    Color tinted = color;
    tinted.a = alpha;
    if (material) material->SetColor(tinted);
}

// The ring.

void UIMonsterIndicators::Describe(Type<UIMonsterIndicators>& type) {
    QH_FIELDS(type, sensitivity, inRange, indicatorAlpha, maxAngles, refreshDelaySecs);
}

void UIMonsterIndicators::OnCreate() {
    for (Object& child : GetObject().Children()) {
        Indicator icon;
        icon.transform = &child;
        icon.renderer = child.GetComponentInChildren<Renderer>(Inactive::Include);
        if (icon.renderer) {
            // Each arrow needs a material of its own, because its alpha changes apart from the
            // others'.
            icon.material = icon.renderer->OwnMaterial();
            if (icon.material) icon.color = icon.material->GetColor();
            icon.renderer->SetEnabled(false);
        }
        icon.angles = EulerAngles(child.LocalRotation());
        icons.Add(std::move(icon));
    }
}

void UIMonsterIndicators::OnStart() {
    GameMode::OnRoundStarted.Subscribe(this, &UIMonsterIndicators::OnRoundStarted);
}

void UIMonsterIndicators::OnDestroy() {
    GameMode::OnRoundStarted.Unsubscribe(this);
}

void UIMonsterIndicators::OnRoundStarted(Ref<GameMode> /*mode*/) {
    // The subscription lasts until OnDestroy and not until disabling, so that a later round in
    // another mode can switch the arrows on again.
    SetEnabled(!GameMode::IsType(GameModeType::Deathmatch) && !GameMode::IsType(GameModeType::Shootout));
}

void UIMonsterIndicators::HideAll() {
    for (int i = 0; i < icons.Count(); ++i) {
        if (icons[i].IsVisible()) icons[i].Hide();
    }
}

void UIMonsterIndicators::OnLateFrame() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!GameMode::EnableMonsterIndicator() || !GameMode::MatchInProgress() || !local || !CameraTracker::IsValid()) {
        return HideAll();
    }
    const Vec3 camera = CameraTracker::position();
    if (Time::Real() > nextRefreshTime) {
        RefreshMonsters();
        nextRefreshTime = Time::Real() + refreshDelaySecs;
    }
    // Matching comes before updating, so a newly assigned arrow already points the right way in
    // this frame.
    AssignMonsters(camera);
    for (int i = 0; i < icons.Count(); ++i) UpdateIndicator(icons[i], camera);
}

void UIMonsterIndicators::RefreshMonsters() {
    trackedMonsters.Clear();
    for (const Ref<MonsterBase>& monster : MonsterBase::ActiveMonsters) {
        if (monster && !monster->IsDead()) trackedMonsters.Add(monster);
    }
    // Relies on OnLateFrame having checked that there is a local avatar.
    const Vec3 from = AvatarPlayer::GetLocalAvatar()->Position();
    // Nearest first, because AssignMonsters gives out the arrows in this order. Squared distances
    // sort the same as real ones and save the root.
    trackedMonsters.Sort([from](const Ref<MonsterBase>& a, const Ref<MonsterBase>& b) {
        if (!a || !b) return 0;
        const float da = GameUtils::DistanceSquaredFrom2D(from, a->Position());
        const float db = GameUtils::DistanceSquaredFrom2D(from, b->Position());
        return Approximately(da, db) ? 0 : (da < db ? -1 : 1);
    });
}

void UIMonsterIndicators::AssignMonsters(Vec3 cameraPosition) {
    const Ref<Object> camera = CameraTracker::_transform();
    for (int m = 0; m < trackedMonsters.Count(); ++m) {
        const Ref<MonsterBase> monster = trackedMonsters[m];
        if (!monster) continue;
        Indicator* pointing = nullptr;
        for (int i = 0; i < icons.Count() && !pointing; ++i) {
            if (icons[i].monster == monster) pointing = &icons[i];
        }
        const float dot = GameUtils::FacingDot2D(cameraPosition, monster->Position(), camera->Forward());
        // A monster that comes into view gives up its arrow. For unit vectors, a dot of 0.55 is
        // about 57 degrees off the facing.
        if (dot > sensitivity) {
            if (pointing) pointing->ClearMonster();
            continue;
        }
        // A ranged monster counts as 1 metre away wherever it stands, so its arrow stays near the
        // bright end of the default curve.
        const float distance =
            monster->IsRangedMonster() ? 1.0f : GameUtils::DistanceFrom2D(cameraPosition, monster->Position());
        if (pointing) {
            pointing->Update(distance, dot);
            continue;
        }
        // The list can be as old as refreshDelaySecs, so a monster in it may have died since.
        if (monster->IsDead()) continue;
        Indicator* free = nullptr;
        for (int i = 0; i < icons.Count() && !free; ++i) {
            if (!icons[i].InUse()) free = &icons[i];
        }
        // More monsters out of sight than arrows: the nearest have them.
        if (!free) return;
        free->SetMonster(monster, distance, dot);
    }
}

void UIMonsterIndicators::UpdateIndicator(Indicator& icon, Vec3 cameraPosition) {
    const float dt = Time::Delta();
    if (!icon.InUse()) {
        icon.ClearMonster();
        if (!icon.IsVisible() || icon.alpha <= 0.0f) return;
        // Alpha falls by 2 a second, twice as fast as it rises: an arrow at 0.7 is gone after 0.35
        // seconds.
        const float alpha = Clamp01(MoveTowards(icon.alpha, 0.0f, 2.0f * dt));
        if (alpha <= 0.0f) {
            icon.alpha = 0.0f;
            icon.renderer->SetEnabled(false);
        } else {
            icon.Write(alpha);
        }
        return;
    }
    const Vec3 d = Normalized(cameraPosition - icon.monster->Position());
    Vec3 reference = CameraTracker::forward();
    // Looking almost straight down, the forward says little about left and right.
    if (Dot(reference, -kUp) > 0.9f) reference = CameraTracker::up();
    const Vec3 local = Inverse(LookRotation(reference, kUp)) * d;
    // The direction runs from the monster to the camera, so a monster straight behind gives a roll
    // of 0. One level with the camera and directly to its right gives atan2(-1, 0), which the
    // negative factor turns into +90 degrees.
    float roll = Clamp(std::atan2(local.x, local.z) * -57.29578f, maxAngles.x, maxAngles.y);
    // Changes of up to 10 degrees are smoothed. Larger ones are taken at once, so an arrow given
    // to another monster does not sweep across the view.
    if (std::abs(icon.angles.z - roll) <= 10.0f) roll = Lerp(icon.angles.z, roll, 20.0f * dt);
    icon.angles.z = roll;
    if (icon.transform) icon.transform->SetLocalRotation(Euler(icon.angles.x, icon.angles.y, roll));
    // With an inRange of 15, a monster 7.5 metres away reads the curve at 0.5. At 15 metres the
    // default curve has come down to 0, so the arrow is enabled but transparent.
    const float target = indicatorAlpha.Evaluate(InverseLerp(0.0f, inRange, icon.distance));
    icon.Write(Clamp01(MoveTowards(icon.alpha, target, dt)));
    if (icon.renderer) icon.renderer->SetEnabled(true);
}

}  // namespace qh
