#pragma once

#include <gmock/gmock.h>

#include "engine/net/network.h"
#include "game/ai/bots/deathmatch_bot.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/recording/avatar_animations.h"
#include "game/body/avatar_body.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "support/stage.h"

namespace qh {

/// A bot whose insides a test may read and set.
template <class Base>
class Probe : public Base {
public:
    using Base::aimRandomTarget;
    using Base::coverState;
    using Base::currentRecording;
    using Base::currentWeaponAttackType;
    using Base::frameIdx;
    using Base::health;
    using Base::isDead;
    using Base::isInitialized;
    using Base::lastAttacker;
    using Base::lastAttackIdx;
    using Base::lastDamageTime;
    using Base::nearbyItemSpawner;
    using Base::nextCoverChangeTime;
    using Base::otherTeam;
    using Base::potentialTargets;
    using Base::ReactToDamage;
    using Base::reprojectBlendWeight;
    using Base::spawnPoint;
    using Base::targetCoverPosition;
    using Base::targetIsAttacking;
    using Base::targetIsVisible;
    using Base::team;
};

using ProbeBot = Probe<AvatarBot>;

/// A deathmatch bot, with its brain open too.
class ProbeDeathmatchBot : public Probe<DeathmatchBot> {
public:
    using DeathmatchBot::leftPistol;
    using DeathmatchBot::ReadVisTraces;
    using DeathmatchBot::rightPistol;
    using DeathmatchBot::SubmitVisTraces;
    using DeathmatchBot::UpdateBrain;
};

/// A monster that stands where it is put and is aimed at a marker above it.
struct StillMonster : MonsterBase {
    Ref<Object> GetAimingTransform() const override { return aim; }
    Ref<Object> aim;
};

/// Reaches the spawn point of any avatar.
struct SpawnPointAccess : AvatarBase {
    static constexpr auto member = &SpawnPointAccess::spawnPoint;
};

/// Puts any avatar in the game as a match would, at a point of its own: one without a spawn point is out of it.
inline void GiveSpawnPoint(AvatarBase& avatar, Ref<SpawnPoint> point) {
    avatar.*SpawnPointAccess::member = point;
}

/// One client in a room of its own, which owns every bot, with the bots' performances loaded.
class BotRig : public testing::Test {
protected:
    BotRig() {
        Types::RegisterAs<ProbeBot>("ProbeBot");
        Types::RegisterAs<ProbeDeathmatchBot>("ProbeDeathmatchBot");
        Types::RegisterAs<StillMonster>("StillMonster");
        // A whole bot, body and all, whose insides a test may read.
        stage.DefineTemplate("ProbeShooter",
                             R"({"template": "Bots/Bot", "AvatarAnimations": {"avatarType": "ShootoutBot"},
            "ProbeBot": {"weaponPrefab": "@Weapons/SixShooter", "usesLocomotion": false}})");
        // A whole deathmatch bot likewise.
        stage.DefineTemplate("ProbeFighter",
                             R"({"template": "Bots/Bot", "AvatarAnimations": {"avatarType": "DeathmatchBot"},
            "ProbeDeathmatchBot": {"weaponPrefab": "@Weapons/SixShooter"}})");
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("alone");
        // The bullets and their effects.
        stage.Add(
            R"({"template": "Game/Effects", "ObjectPool": {"objectCaches": [{"template": "@Bullets/Bullet", "cacheSize": 24}]}})");
        // The first bot of each kind builds the library that the others share.
        for (const char* kind : {"Bots/ShootoutBot", "Bots/DeathmatchBot"}) {
            DestroyImmediate(stage.Add(fmt::format(R"({{"template": "{}"}})", kind)));
        }
        stage.Step();
    }

    /// A bot with a view and its kind's library, but no body.
    template <class T = ProbeBot>
    T& AddBot(Vec3 position = kZero, std::string_view fields = "{}") {
        const bool deathmatch = std::is_base_of_v<DeathmatchBot, T>;
        T& bot = stage.Add<T>(fmt::format(
            R"({{"name": "Bot", "position": [{}, {}, {}], "NetView": {{}}, "{}": {},
                "AvatarAnimations": {{"avatarType": "{}"}}}})",
            position.x, position.y, position.z, deathmatch ? "ProbeDeathmatchBot" : "ProbeBot", fields,
            deathmatch ? "DeathmatchBot" : "ShootoutBot"));
        stage.Step();
        return bot;
    }

    /// A spawn point that offers those covers.
    SpawnPoint& AddSpawnPoint(std::string_view coverMask, Vec3 coverHeight = kZero) {
        return stage.Add<SpawnPoint>(
            fmt::format(R"({{"SpawnPoint": {{"coverMask": {}, "coverHeight": [{}, {}, {}]}}}})", coverMask,
                        coverHeight.x, coverHeight.y, coverHeight.z));
    }

    StillMonster& Monster(Vec3 position, float aimHeight = 1.5f) {
        StillMonster& monster = stage.Add<StillMonster>(fmt::format(
            R"({{"position": [{}, {}, {}], "StillMonster": {{}}, "children": [{{"name": "Aim", "position": [0, {}, 0]}}]}})",
            position.x, position.y, position.z, aimHeight));
        monster.health = 100.0f;
        monster.aim = monster.GetObject().Find("Aim");
        MonsterBase::ActiveMonsters.Add(&monster);
        return monster;
    }

    /// In the game as a match puts it there: spawned where it stands, at a point of its own that offers no cover.
    template <class T>
    T& InGame(T& avatar) {
        const Vec3 at = avatar.Position();
        const Ref<SpawnPoint> point = &stage.Add<SpawnPoint>(fmt::format(
            R"({{"position": [{}, {}, {}], "SpawnPoint": {{"coverMask": [], "enableInvulnerability": false}}}})", at.x,
            at.y, at.z));
        // A manager lists the points there are when it is made, so each new point gets a new one.
        stage.Add(R"({"NetView": {}, "SpawnManager": {}})");
        int index = 0;
        while (SpawnManager::GetSpawnPoint(index) && SpawnManager::GetSpawnPoint(index) != point) ++index;
        avatar.SpawnAt(index, true);
        return avatar;
    }

    Stage stage;
};

}  // namespace qh
