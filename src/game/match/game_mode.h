#pragma once

#include "engine/base/unbuilt.h"
#include "game/core/fast_list.h"
#include "game/core/game_types.h"
#include "game/net/base_network_object.h"
#include "game/net/network_type.h"

namespace qh {

class AvatarBase;
class Damageable;

class GameMode : public BaseNetworkObject {
public:
    struct GameModeData : INetworkType {
        int16_t GetNetworkBytes() override {
            Unbuilt();
            return 0;
        }
        void NetworkSerialize(NetworkWriter&) override { Unbuilt(); }
        void NetworkDeserialize(NetworkReader&) override { Unbuilt(); }
    };

    static Ref<GameMode> Get() {
        Unbuilt();
        return nullptr;
    }
    static GameModeType CurrentGameType() {
        Unbuilt();
        return GameModeType::Undefined;
    }
    static bool IsType(GameModeType type) { return CurrentGameType() == type; }
    static bool IsValid() { return Get() != nullptr; }
    static bool DryfireWhenInvulnerable() {
        Unbuilt();
        return false;
    }
    static bool RoundOver() {
        Unbuilt();
        return false;
    }
    static bool RoundStarted() {
        Unbuilt();
        return false;
    }
    static bool MatchInProgress() { return RoundStarted() && !RoundOver(); }
    static bool EnableScoring() {
        Unbuilt();
        return true;
    }
    static bool ShouldPauseOnMenu() {
        Unbuilt();
        return false;
    }
    static float DamageMultiplier() {
        Unbuilt();
        return 1.0f;
    }
    static bool EnableShooting(bool enable, Ref<AvatarBase> /*shooter*/) {
        Unbuilt();
        return enable;
    }
    static bool EnableLaserPointers() {
        Unbuilt();
        return true;
    }
    /// Seconds, drawn anew each time.
    static float BulletCasingLifetime() {
        Unbuilt();
        return Random::Range(2.0f, 3.5f);
    }
    /// What this mode fires in place of the template.
    Ref<Object> GetProjectileOverride(Ref<Object> projectilePrefab) const {
        Unbuilt();
        return projectilePrefab;
    }
    static void SetTimerPaused(bool /*paused*/) { Unbuilt(); }

    /// A teammate of the local player whom the shot will pass closely.
    static Ref<AvatarBase> GetNearMissTarget(Ref<Damageable> /*attacker*/, Vec3 /*bulletVector*/) {
        Unbuilt();
        return nullptr;
    }

    const FastList<Ref<AvatarBase>>& ReadyPlayers() const {
        static const FastList<Ref<AvatarBase>> none;
        Unbuilt();
        return none;
    }

    bool enableGameTimeout = false;
    float defaultRoundTimeoutSecs = 0.0f;
};

}  // namespace qh
