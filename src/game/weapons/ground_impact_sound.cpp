/*
 * Plays a landing sound, if the item hit hard enough and the last sound is long enough ago.
 */
#include "game/weapons/ground_impact_sound.h"

#include "engine/physics/collision.h"
#include "engine/scene/time.h"
#include "game/hands/grabbable.h"

namespace qh {

void GroundImpactSound::PlayGroundImpact(Grabbable& item, const Collision& collision, SoundPriority priority) {
    const float speed = Length(collision.relativeVelocity);
    if (Time::Now() < nextGroundImpactSoundTime || speed <= impactVelocity.x || collision.Contacts().empty()) return;
    // With the default range of 1.5 to 6, a landing at 3.75 is halfway, so the volume is 0.65.
    const float volume = Lerp(0.3f, 1.0f, InverseLerp(impactVelocity.x, impactVelocity.y, speed));
    item.PlaySoundAt(groundImpactSound, collision.Contacts().front().point, volume, priority);
    nextGroundImpactSoundTime = Time::Now() + timeBetweenImpactSounds;
}

}  // namespace qh
