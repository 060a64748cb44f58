#include "game/weapons/ground_impact_sound.h"

#include "engine/physics/collision.h"
#include "range.h"

namespace qh {
namespace {

/// A contact of the item with the ground at that speed, at the item.
Collision Landing(const Grabbable& item, float speed) {
    Collision collision{.relativeVelocity = {0.0f, speed, 0.0f}};
    collision.points[0] = {.point = item.Position(), .normal = kUp};
    collision.pointCount = 1;
    return collision;
}

// The long guns, their parts and the shield share one knock: only from a landing hard enough, and not again too soon.
TEST(GroundImpacts, LongGunsTheirPartsAndTheShieldKnockByTheSpeedOfTheLandingAndNotTooOften) {
    Stage stage;
    EnterRange(stage);
    for (const std::string_view name : {"Rifle", "Bow", "Shield", "Scope", "SpareMagazine"}) {
        Grabbable& item = ItemOnBench(name);
        const auto* knock = dynamic_cast<const GroundImpactSound*>(&item);
        ASSERT_TRUE(knock && knock->groundImpactSound) << name;
        Component& contacts = item;
        // Whether a knock starts.
        const auto land = [&](float speed) {
            const int before = knock->groundImpactSound.Emitter();
            contacts.OnCollisionEnter(Landing(item, speed));
            const int emitter = knock->groundImpactSound.Emitter();
            return emitter >= 0 && emitter != before;
        };

        EXPECT_FALSE(land(knock->impactVelocity.x)) << name << ": no faster than the slowest that sounds";
        EXPECT_TRUE(land(Lerp(knock->impactVelocity.x, knock->impactVelocity.y, 0.5f))) << name;
        EXPECT_FALSE(land(knock->impactVelocity.y * 2.0f)) << name << ": too soon after the last";
        stage.Run(knock->timeBetweenImpactSounds);
        EXPECT_TRUE(land(knock->impactVelocity.y * 2.0f)) << name;
        stage.Run(1.0f);
    }
}

}  // namespace
}  // namespace qh
