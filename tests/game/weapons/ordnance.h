#pragma once

#include "game/hands/handles/immobile_grabbable.h"
#include "game/weapons/damage/damageable.h"
#include "range.h"

namespace qh {

/// The middle of the bench of heavier guns, where the player stands behind it.
inline constexpr Vec3 kOrdnanceBench{3.0f, 0.0f, 0.0f};

/// Takes what it is dealt, and keeps each hit. Like an avatar, it may double a headshot in the record it is given.
class Dummy : public Damageable {
public:
    bool OnDamaged(DamageParams& hit) override {
        if (doublesHeadshots && hit.headShot) hit.damage *= 2.0f;
        hits.push_back(hit);
        return true;
    }
    float Total() const {
        float sum = 0.0f;
        for (const DamageParams& hit : hits) sum += hit.damage;
        return sum;
    }

    std::vector<DamageParams> hits;
    bool doublesHeadshots = false;
};

/// A body-sized target on the flesh layer, `distance` metres in front of the bench.
inline Ref<Dummy> AddDummy(Stage& stage, float distance, std::string_view tag = "Untagged") {
    Types::Register<Dummy>();
    return stage.Add<Dummy>(fmt::format(R"({{"Dummy": {{}}, "position": [3, 1.3, {}], "layer": "Flesh", "tag": "{}",
        "BoxCollider": {{"size": [1.2, 1.2, 0.4]}}}})",
                                        distance, tag));
}

template <class Gun>
Ref<Gun> OnBench(std::string_view name) {
    return Ref<Weapon>(GunOnBench(name)).As<Gun>();
}

/// A box that takes hits, its centre there.
inline Ref<Dummy> AddDummyAt(Stage& stage, Vec3 center, Vec3 size, std::string_view tag = "Untagged",
                             std::string_view layer = "Flesh") {
    Types::Register<Dummy>();
    return stage.Add<Dummy>(fmt::format(R"({{"Dummy": {{}}, "position": [{}, {}, {}], "layer": "{}", "tag": "{}",
        "BoxCollider": {{"size": [{}, {}, {}]}}}})",
                                        center.x, center.y, center.z, layer, tag, size.x, size.y, size.z));
}

/// Walks to the bench and takes up the gun of that name, pointing it down the range.
template <class Gun>
Ref<Gun> TakeFromBench(Player& player, std::string_view name, Controller hand = Controller::Right) {
    player.StepTo(kOrdnanceBench);
    const Ref<Gun> gun = OnBench<Gun>(name);
    TakeUp(player, *gun, hand);
    player.Aim(hand, kOrdnanceBench + Vec3(0.0f, 1.3f, 10.0f));
    return gun;
}

/// The support handle for the hand on that side.
inline Ref<SupportHandle> SupportFor(const Weapon& gun, Controller hand) {
    return gun.GetObject()
        .Find(hand == Controller::Left ? "SupportLeft" : "SupportRight")
        ->GetComponent<SupportHandle>();
}

/// Brings the other hand to the fore-end and closes it.
inline void Support(Player& player, const Weapon& gun, Controller hand = Controller::Left) {
    player.Reach(hand, SupportFor(gun, hand)->Position());
    player.Grip(hand);
}

/// Moves the hand along its own forward, fast enough to count as a gesture, and leaves it there.
inline void Slide(Player& player, Controller hand, float metres) {
    constexpr int kFrames = 6;
    TrackedPose& pose = player.State()[hand].pose;
    const Vec3 step = pose.rotation * kForward * (metres / float(kFrames));
    for (int frame = 0; frame < kFrames; ++frame) {
        pose.position += step;
        player.Wait(0.0f);
    }
    player.Wait(0.3f);
}

}  // namespace qh
