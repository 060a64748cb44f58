/*
 * Answers a console query by logging one line about the player, an avatar or a scene object. An
 * empty name reports the player; otherwise the avatars are searched first, and the scene's objects
 * are tried when none fits. Turn, tilt and distance are measured from the tracked camera, not from
 * the player's body, and for an avatar they lead to its chest. The result is false only when
 * nothing was found.
 */
#include "game/presentation/debug/locate_command.h"

#include "engine/base/text/text.h"
#include "engine/console/console.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/loading/scenes.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/grabbable.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode_stats.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/weapons/damage/hits.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

constexpr float kBotRange = 30.0f;  ///< metres

/// The turn (right is positive) and tilt (down is positive) that bring the view onto the point, in degrees.
Vec2 Bearing(Vec3 point) {
    // Undoing the camera's rotation puts the point in the view's own axes: x right, y up, z ahead.
    // An offset of (1, 0, 1) gives turn 45 and tilt 0, (0, -1, 1) gives turn 0 and tilt 45, and a
    // point straight behind gives a turn of 180. As level is never negative, tilt stays between
    // -90 and 90.
    const Vec3 local = Inverse(CameraTracker::rotation()) * (point - CameraTracker::position());
    const float level = std::sqrt(local.x * local.x + local.z * local.z);
    return {std::atan2(local.x, local.z) * kRadToDeg, std::atan2(-local.y, level) * kRadToDeg};
}

std::string Place(Vec3 point) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", point.x, point.y, point.z);
}

/// With the right hand's gun, how far its barrel points off the point.
std::string Towards(Vec3 point) {
    const Vec2 bearing = Bearing(point);
    std::string text = fmt::format("turn {:.1f}, tilt {:.1f}, {:.2f} m", bearing.x, bearing.y,
                                   Length(point - CameraTracker::position()));
    const Ref<Object> muzzle = HandController::GetWeaponMuzzleOrHandTransform(true).transform;
    // The weapon is tested as well as the transform, so the gun part is left out when the right
    // hand has no weapon. The angle is taken from the muzzle's own place, so it need not be zero
    // when turn and tilt are.
    if (HandController::GetWeapons(false).right && muzzle) {
        text += fmt::format(", gun {:.1f} deg off", Angle(muzzle->Forward(), point - muzzle->Position()));
    }
    return text;
}

// An avatar without this transform is aimed at 1.3 m above its position instead.
Vec3 Chest(const AvatarBase& avatar) {
    const Ref<Object> chest = avatar.GetVisTestTransform(false);
    return chest ? chest->Position() : avatar.Position() + Vec3(0.0f, 1.3f, 0.0f);
}

// Asks the hand for another item only when it has no weapon. Unlike in Towards, the angle here is
// between the barrel and the view direction, and it is left out without a muzzle.
std::string Holding(HandID id) {
    const Ref<Weapon> weapon = HandController::GetWeapons(false)[id];
    if (!weapon) {
        const Ref<Hand> hand = HandController::GetHand(id);
        const Ref<Grabbable> item = hand ? hand->CurrentItem() : nullptr;
        return item ? fmt::format("holding {}", item->GetObject().Name()) : "empty";
    }
    const Ref<Object> muzzle = HandController::GetWeaponMuzzleOrHandTransform(id == HandID::Right).transform;
    const bool open = weapon->GetChamberState() != Weapon::ChamberState::Closed;
    const std::string gun =
        fmt::format("{} {} of {} rounds, {}{}", weapon->GetObject().Name(), weapon->bullets, weapon->maxBullets,
                    open ? "open" : "closed", weapon->HammerCocked() ? ", cocked" : "");
    if (!muzzle) return gun;
    return fmt::format("{}, {:.1f} deg off the view", gun, Angle(muzzle->Forward(), CameraTracker::forward()));
}

/// Whether a shot from the eye would reach the chest: the first thing on the line, past the player's own figure and
/// hands, is the avatar's, or lies no nearer than its chest.
bool InSight(const AvatarBase& avatar, const Object* self) {
    const Vec3 toChest = Chest(avatar) - CameraTracker::position();
    std::array<RaycastHit, 16> buffer;
    // The first hit that is not skipped decides, so this relies on the hits coming nearest first.
    // The ray ends at the chest, so running out of hits means nothing else stood in between.
    for (const RaycastHit& hit : Physics::Raycast(Ray(CameraTracker::position(), toChest), buffer, Length(toChest),
                                                  kDefaultImpactLayers, Triggers::Ignore)) {
        const Object& struck = hit.collider->GetObject();
        if (self && struck.IsWithin(*self)) continue;
        if (struck.GetComponentInParent<Grabbable>()) continue;  // what a hand holds
        return struck.IsWithin(avatar.GetObject());
    }
    return true;
}

// Works without an avatar too: the camera's place and the hands are still logged. Missing stats
// show as 0 kills and 0 deaths.
bool LocateSelf() {
    const Ref<AvatarPlayer> self = AvatarPlayer::GetLocalAvatar();
    std::string state = "no avatar";
    if (self) {
        const GameModeStats* stats = self->Stats().get();
        state = fmt::format("{}, named {}, health {:.0f}, kills {}, deaths {}", self->IsDead() ? "dead" : "alive",
                            self->PlayerName(), self->RealHealth(), stats ? stats->Kills() : 0,
                            stats ? stats->TimesDied() : 0);
    }
    const HandID laser = HandController::ActiveLaserPointer();
    Log::Info("[Locate] you at {} looking {}: {}; left {}, right {}; laser {}", Place(CameraTracker::position()),
              Place(CameraTracker::forward()), state, Holding(HandID::Left), Holding(HandID::Right),
              laser == HandID::Undefined ? "off"
              : laser == HandID::Left    ? "left"
                                         : "right");
    return true;
}

bool LocateAvatar(const AvatarBase& avatar, std::string_view sight = "") {
    Log::Info("[Locate] {} {} at {}, {}{}{}, health {:.0f}, last hurt by {}: {}", avatar.IsBot() ? "bot" : "player",
              avatar.PlayerName(), Place(Chest(avatar)), avatar.IsDead() ? "dead" : "alive", sight.empty() ? "" : ", ",
              sight, avatar.RealHealth(), avatar.LastHurtBy().empty() ? "nobody" : avatar.LastHurtBy(),
              Towards(Chest(avatar)));
    return true;
}

bool Locate(std::string_view name) {
    if (name.empty()) return LocateSelf();
    const Ref<AvatarPlayer> self = AvatarPlayer::GetLocalAvatar();
    const AvatarBase* nearest = nullptr;
    float nearestDegrees = 0.0f;
    bool nearestSeen = false;
    for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
        // The local player is skipped, so asking for one's own name goes on to the scene's
        // objects.
        if (!avatar || avatar == self) continue;
        if (name == "bot") {
            const Vec3 toChest = Chest(*avatar) - CameraTracker::position();
            if (!avatar->IsBot() || !avatar->IsAlive() || Length(toChest) > kBotRange) continue;
            // The bot nearest the crosshair of those in sight, or of all when none is.
            const float degrees = Angle(toChest, CameraTracker::forward());
            const bool seen = InSight(*avatar, self ? &self->GetObject() : nullptr);
            // Sight outranks angle: with a hidden bot at 2 degrees held, one in sight at 40
            // replaces it, and a later hidden one at 1 does not. The angle decides only between
            // two of equal sight.
            if (!nearest || seen > nearestSeen || (seen == nearestSeen && degrees < nearestDegrees)) {
                nearest = avatar.Get();
                nearestDegrees = degrees;
                nearestSeen = seen;
            }
        } else if (avatar->PlayerName() == name) {
            return LocateAvatar(*avatar);
        }
    }
    if (nearest) return LocateAvatar(*nearest, nearestSeen ? "in sight" : "hidden");
    // The word "bot" is reserved: when no bot qualifies, the answer is a miss, not a scene object
    // of that name.
    const Ref<Object> object = name == "bot" ? nullptr : Scenes::FindObject(name);
    if (!object) {
        Log::Info("[Locate] no {}", name);
        return false;
    }
    // A text says what it shows, on the one line of the answer.
    const Ref<TextMesh> text = object->GetComponent<TextMesh>();
    const std::string says = text ? fmt::format(", says \"{}\"", ReplaceAll(text->Text(), "\n", " / ")) : "";
    Log::Info("[Locate] {} at {} facing {}: {}{}", name, Place(object->Position()), Place(object->Forward()),
              Towards(object->Position()), says);
    return true;
}

}  // namespace

void RegisterLocateCommand() {
    Console::Register("locate", Locate);
}

}  // namespace qh
