#pragma once

#include "engine/audio/sound.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/weapons/bullet_casing.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {

using ChamberState = Weapon::ChamberState;

inline constexpr Vec3 kStoneWall{-4.75f, 1.2f, 11.9f};

/// Loads the range, and waits until the game has put the player there.
inline void EnterRange(Stage& stage) {
    stage.Load("range");
    ASSERT_TRUE(stage.RunUntil([] { return HandOf(Controller::Right).CanUseHands(); }));
}

inline Grabbable& ItemOnBench(std::string_view name) {
    for (const Ref<Grabbable>& item : Grabbable::AllItems) {
        if (item->Name() == name) return *item;
    }
    ThrowFault("nothing on the bench is called {}", name);
}

inline Weapon& GunOnBench(std::string_view name = "SixShooter") {
    return *Ref<Grabbable>(&ItemOnBench(name)).As<Weapon>();
}

/// Takes the gun, and points it down the range until a flick would count.
inline void TakeUp(Player& player, const Weapon& gun, Controller hand = Controller::Right) {
    player.Reach(hand, gun.Position());
    player.Grip(hand);
    player.Rest(hand);
    player.Aim(hand, kStoneWall);
    player.Wait(0.6f);
}

/// Those that are active.
template <class T>
int CountInScene() {
    return int(Scenes::FindAll<T>().size());
}

inline bool IsHeard(std::string_view sound) {
    return SoundRef::Find(sound).Emitter() >= 0;
}

inline float SwingOf(const Weapon& gun) {
    return Angle(gun.GetObject().Find("body/ejector")->LocalRotation(), kIdentity);
}

}  // namespace qh
