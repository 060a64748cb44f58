#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/types/type.h"

namespace qh {

class Grabbable;
struct Collision;

/// The knock of a gun, or a part of one, that lands on something: louder the harder it lands, and never again too
/// soon. A second base of the item, so that content sets these fields under the item's own type.
class GroundImpactSound {
public:
    template <class T>
    static void DescribeFields(Type<T>& type) {
        QH_FIELDS(type, groundImpactSound, impactVelocity, timeBetweenImpactSounds);
    }

    SoundRef groundImpactSound;
    Vec2 impactVelocity{1.5f, 6.0f};       ///< metres a second: the slowest that sounds, and that of full volume
    float timeBetweenImpactSounds = 0.3f;  ///< seconds

protected:
    /// At the first contact point, with `priority` while the local player holds the item.
    void PlayGroundImpact(Grabbable& item, const Collision& collision, SoundPriority priority);

private:
    float nextGroundImpactSoundTime = 0.0f;
};

}  // namespace qh
