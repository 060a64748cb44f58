/*
 * Fires the various shots at simple boxes and checks where they end, whom they hurt and by how
 * much. The fixture defines a template, pools one object of it, launches it from the origin and
 * waits until the object is inactive again, which marks the end of a flight. Victim stands in for
 * the receiver and records what reached it. Later tests cover thrown projectiles, which share the
 * pool, and melee swings, which do not.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/ai/monsters/monster_base.h"
#include "game/bosses/boss_rig.h"
#include "game/core/pools/object_pool.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/bullets/damageable_projectile.h"
#include "game/weapons/damage/weapon_phantom.h"
#include "support/hands.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Remembers each hit as it arrived, and then changes the record, as an avatar does.
struct Victim : Damageable {
    bool OnDamaged(DamageParams& dmg) override {
        // The copy is taken first, so hits holds what arrived even when the fault below is thrown.
        // The tenfold damage afterwards shows up if a blast passes one record on from victim to
        // victim.
        hits.push_back(dmg);
        if (faulty) ThrowFault("a faulty victim");
        dmg.damage *= 10.0f;
        return true;
    }

    std::vector<DamageParams> hits;
    bool faulty = false;
};

class Shots : public testing::Test {
protected:
    Shots() {
        Types::Register<Victim>();
        stage.Add(R"({"template": "Game/Effects"})");
        stage.Step();
    }

    /// A metre cube whose near face is `distance` ahead.
    Object& Box(float distance, std::string_view more) {
        // The cube is centred on its position, so half a metre is added: a distance of 5 puts the
        // centre at 5.5 and the near face at 5.
        return stage.Add(fmt::format(R"({{"position": [0, 0, {}], "BoxCollider": {{}}, {}}})", distance + 0.5f, more));
    }
    Victim& Target(float distance) { return *Box(distance, R"("Victim": {})").GetComponent<Victim>(); }

    // With one cached object the next Take hands out the same one again, so state left over from
    // an earlier flight shows up.
    void Load(std::string_view json) {
        stage.DefineTemplate("Shot", json);
        stage.Add(R"({"ObjectPool": {"objectCaches": [{"template": "@Shot", "cacheSize": 1}]}})");
    }
    template <class T>
    static Ref<T> Take() {
        return ObjectPool::Instantiate<T>(Templates::Find("Shot"));
    }
    static Ref<Bullet> Fire(Vec3 towards = kForward) {
        const Ref<Bullet> bullet = Take<Bullet>();
        bullet->Launch({nullptr, WeaponType::Bow, 40.0f, kZero, towards});
        return bullet;
    }
    /// Gives the seconds until the shot is back in its pool.
    float Finish(Ref<Component> shot) {
        const float start = Time::Now();
        EXPECT_TRUE(stage.RunUntil([&] { return !shot->GetObject().IsActive(); }));
        return Time::Now() - start;
    }

    Stage stage;
};

TEST_F(Shots, LoseDamageWithDistanceAndKnowAHead) {
    Load(R"({"template": "Bullets/Bullet"})");
    // Damage is still 40 at 15 metres, 30 at 35.5 and 20 at 60. The time follows from 90 metres a
    // second, so 60 metres take 0.67 seconds.
    for (const auto& [distance, damage] : {std::pair{0.2f, 40.0f}, {15.0f, 40.0f}, {35.5f, 30.0f}, {60.0f, 20.0f}}) {
        Victim& victim = Target(distance);
        const bool isHead = distance == 15.0f;
        if (isHead) victim.GetObject().SetTag("Head");
        EXPECT_NEAR(Finish(Fire()), distance / 90.0f, 0.03f);
        ASSERT_EQ(victim.hits.size(), 1u) << distance;
        EXPECT_NEAR(victim.hits[0].damage, damage, 0.1f);
        EXPECT_EQ(victim.hits[0].headShot, isHead);
        EXPECT_THAT(victim.hits[0].hitPoint, IsNear(kForward * distance));
        // The boxes lie on one line, so each has to go before a farther one can be reached. With
        // none left, the shot ends at its range of 100 metres.
        DestroyImmediate(victim.GetObject());
    }
    EXPECT_NEAR(Finish(Fire()), 100.0f / 90.0f, 0.03f);
}

TEST_F(Shots, MarkSolidSurfacesThatAllowIt) {
    Load(R"({"Bullet": {}})");
    const SoundRef knock = SoundRef::Find("impacts/wood");
    // Each case gives the wall's content, whether the knock is heard and how many marks become its
    // children. A receiver takes a mark only if it allows decals. The trigger sphere reaches out
    // to 4.5 metres, ahead of the wall's face at 5, and no mark is left.
    const std::tuple<const char*, bool, int> cases[] = {
        {R"("layer": "Wood")", true, 1},
        {R"("layer": "Wood", "Victim": {})", true, 0},
        {R"("layer": "Wood", "Victim": {"allowDecals": true})", true, 1},
        {R"("layer": "Wood", "SphereCollider": {"radius": 1, "isTrigger": true})", true, 0},
        {R"("layer": "NoHit")", false, 0}};
    for (const auto& [wallJson, heard, decals] : cases) {
        Object& wall = Box(5.0f, wallJson);
        // Five metres take 0.06 seconds and the full range 1.1, so a quick end proves that the
        // wall stopped the shot, even on the NoHit layer.
        EXPECT_LT(Finish(Fire()), 0.2f);
        EXPECT_EQ(knock.Emitter() >= 0, heard) << wallJson;
        EXPECT_EQ(wall.ChildCount(), decals) << wallJson;
        // A knock still playing would count as heard in the next case.
        knock.Stop();
        DestroyImmediate(wall);
    }
}

TEST_F(Shots, PassTheirShootersOwnFigureAndHitAnyoneElses) {
    Load(R"({"template": "Bullets/Bullet"})");
    Victim& wall = Target(10.0f);
    // A shooter whose arm lies across the line, a metre ahead; and a stranger's arm there.
    Victim& shooter = *stage
                           .Add(R"({"Victim": {}, "children": [{"name": "Arm", "position": [0, 0, 1.5],
                                     "BoxCollider": {}, "layer": "Flesh"}]})")
                           .GetComponent<Victim>();
    // The shooter's own shot passes the arm and gives the wall its one hit. The second has no
    // cause, so the arm stops it: the wall's total stays at one, and the hit goes to the Victim on
    // the arm's parent.
    for (const bool own : {true, false}) {
        const Ref<Bullet> bullet = Take<Bullet>();
        const Ref<Damageable> cause = own ? Ref<Damageable>(&shooter) : nullptr;
        bullet->Launch({cause, WeaponType::LightGun, 40.0f, kZero, kForward});
        Finish(bullet);
        EXPECT_EQ(wall.hits.size(), 1u) << own;
        EXPECT_EQ(shooter.hits.size(), own ? 0u : 1u) << own;
    }
}

TEST_F(Shots, LookFurtherForTargetsAndSurviveTheirEnd) {
    Load(R"({"Bullet": {}})");
    Object& crate = Box(0.7f, R"("RigidBody": {"useGravity": false})");
    const Ref<Bullet> bullet = Fire();
    EXPECT_EQ(bullet->State(), BulletState::Flying);
    Finish(bullet);
    EXPECT_NEAR(crate.GetComponent<RigidBody>()->Velocity().z, 30.0f / 90.0f, 0.01f);
    DestroyImmediate(crate);

    Victim& victim = Target(0.7f);
    // At the same 0.7 metres where the crate was not yet found, a damageable target is found at
    // launch, so the first look reaches further for receivers. The hit is due a frame later, when
    // the victim is already gone, and the shot must still end.
    EXPECT_EQ(Fire()->State(), BulletState::ImpactNextFrame);
    DestroyImmediate(victim.GetObject());
    Finish(bullet);
}

TEST_F(Shots, RecalledInFlightGiveTheirTrailBack) {
    Load(R"({"template": "Bullets/Bullet"})");
    for (int i = 0; i < 40; ++i) {
        // Each firing takes back the bullet still in flight. Its one child is the trail, so a
        // second child would mean that an old trail was kept.
        EXPECT_EQ(Fire()->GetObject().ChildCount(), 1);
        stage.Step();
    }
}

// A practice target adds to the shooter's streak and nothing else does; a shot that ends on no receiver ends it, and
// a blast counts as a hit once it touches anything at all.
TEST_F(Shots, APlayersStreakGrowsOnPracticeTargetsAndEndsOnAMiss) {
    stage.DefineTemplate("Plain", R"({"Bullet": {}})");
    stage.DefineTemplate("Burst", R"({"BulletOneShot": {"gravityScalar": 0, "layerMask": "Stone"}})");
    stage.Add(R"({"ObjectPool": {"objectCaches": [{"template": "@Plain", "cacheSize": 1},
                                                   {"template": "@Burst", "cacheSize": 1}]}})");
    AddHands(stage);
    AvatarPlayer& shooter = SpawnBareAvatar(stage);
    shooter.GetObject().SetPosition(kBack * 3.0f);
    // Events are appended as text, so a shot that reported twice would give "hithit" and fail.
    std::string told;
    AvatarBase::OnBulletsHit.Subscribe(&stage, [&](Ref<AvatarBase>, int) { told += "hit"; });
    AvatarBase::OnBulletsMissed.Subscribe(&stage, [&](Ref<AvatarBase>, int) { told += "miss"; });

    // A Player target is a receiver but no practice target, so it neither adds to the streak nor
    // ends it. Burst meets only the Stone layer: it passes Wood without touching anything, which
    // is a miss.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Plain", R"("Victim": {"entType": "Breakable"})", "hit"},
        {"Plain", R"("Victim": {"entType": "Shootable"})", "hit"},
        {"Plain", R"("Victim": {"entType": "Player"})", ""},
        {"Plain", R"("layer": "Wood")", "miss"},
        {"Plain", nullptr, "miss"},
        {"Burst", R"("layer": "Stone")", "hit"},
        {"Burst", R"("layer": "Wood")", "miss"}};
    for (const auto& [shot, target, expected] : cases) {
        const Ref<Object> box = target ? Ref<Object>(Box(5.0f, target)) : nullptr;
        told.clear();
        const Ref<Bullet> bullet = ObjectPool::Instantiate<Bullet>(Templates::Find(shot));
        bullet->Launch({&shooter, WeaponType::LightGun, 40.0f, kZero, kForward});
        Finish(bullet);
        EXPECT_EQ(told, expected) << shot << " at " << (target ? target : "nothing");
        if (box) DestroyImmediate(box);
    }
}

TEST_F(Shots, ArrowsDropAndPointAlongTheirPath) {
    Load(R"({"Arrow": {"gravityScalar": 0.02, "distanceBeforeGravity": 5}})");
    const Ref<Bullet> arrow = Fire();
    stage.Step(4);
    EXPECT_EQ(arrow->Position().y, 0.0f);
    stage.Run(0.5f);
    EXPECT_LT(arrow->Position().y, -1.0f);
    EXPECT_LT(arrow->Forward().y, -0.1f);
}

TEST_F(Shots, MenuBulletsPreferAButtonToANearerWall) {
    Load(R"({"BulletMenu": {}})");
    Victim& wall = Target(0.2f);
    Victim& button = Target(0.4f);
    // The cubes overlap, with the button's face 0.2 metres behind the wall's. Taking the nearest
    // hit would choose the wall, so the trigger on this layer has to win.
    button.GetObject().SetLayer(Layer::ShootableTriggers);
    button.GetComponent<Collider>()->SetTrigger(true);
    Finish(Fire());
    EXPECT_TRUE(wall.hits.empty() && button.hits.size() == 1);
}

TEST_F(Shots, BlastsHitEachVictimOnceByDistance) {
    Load(R"({"BulletOneShot": {"gravityScalar": 0, "splashDamageRadius": 2, "layerMask": "All"}})");
    Box(5.0f, R"("layer": "Stone")");
    // Its two colliders stand on either side of the line of fire, so the shot passes between them
    // and bursts on the stone at 5 metres. Both are inside the blast, but they make one victim.
    auto& near = stage.Add<Victim>(R"({"position": [0, 0, 5], "Victim": {},
        "BoxCollider": {"center": [1, 0, 0]}, "SphereCollider": {"center": [-1, 0, 0]}})");
    // The centre is 2.2 metres up, outside the radius of 2, but the lower face is at 1.7. The
    // reach is therefore measured to the collider, and this victim gets 12 of the 40.
    auto& rim = stage.Add<Victim>(R"({"position": [0, 2.2, 5], "Victim": {}, "BoxCollider": {}})");
    auto& ghost = stage.Add<Victim>(R"({"position": [0, 1, 5], "Victim": {}, "BoxCollider": {"isTrigger": true}})");
    Finish(Fire());
    ASSERT_TRUE(near.hits.size() == 1 && rim.hits.size() == 1);
    EXPECT_EQ(near.hits[0].damage, 40.0f);
    EXPECT_EQ(rim.hits[0].damage, 12.0f);
    EXPECT_EQ(rim.hits[0].type, EDamageType::Explosive);
    EXPECT_THAT(rim.hits[0].bulletVector, IsNear(kUp));
    EXPECT_TRUE(ghost.hits.empty());
}

TEST_F(Shots, GrenadesExplodeOnATargetAtAnyRange) {
    Load(R"({"template": "Bullets/Grenade"})");
    // The nearer target is within reach at launch already. Both shots must end on contact and not
    // wait for the fuse of three seconds.
    for (const float distance : {4.0f, 0.1f}) {
        Victim& victim = Target(distance);
        EXPECT_LT(Finish(Fire()), 0.3f);
        EXPECT_EQ(victim.hits.size(), 1u);
        DestroyImmediate(victim.GetObject());
    }
}

TEST_F(Shots, ABlastOutlivesFaultsInItsVictims) {
    Load(R"({"template": "Bullets/Grenade"})");
    Victim& first = Target(4.0f);
    Victim& second = Target(5.5f);
    // Each victim records its hit and then throws. The blast has to contain each fault on its own,
    // or the first would keep the second victim from being hit and the grenade from its pool.
    first.faulty = second.faulty = true;
    Finish(Fire());
    EXPECT_TRUE(first.hits.size() == 1 && second.hits.size() == 1);
    stage.ExpectFaults(2);
}

TEST_F(Shots, GrenadesBounceUntilTheFuseEndsOrSomeoneComes) {
    Load(R"({"template": "Bullets/Grenade"})");
    // The floor is 0.1 thick around -0.3, so its top is at -0.25, the height the bouncing grenade
    // must stay above.
    stage.Add(R"({"position": [0, -0.3, 0], "BoxCollider": {"size": [200, 0.1, 200]}})");
    // The last finds the floor at launch, and must not bounce as the one before it flew.
    for (const Vec3 aim : {Vec3(0, -0.1f, 1), Vec3(0, -1, 1), Vec3(0.3f, -1, 0)}) {
        const Ref<Bullet> grenade = Fire(aim);
        ASSERT_TRUE(stage.RunUntil([&] { return grenade->State() == BulletState::Bouncing; }));
        stage.Run(1.0f);
        EXPECT_GT(grenade->Position().y, -0.25f);
        EXPECT_GT(Dot(Normalized(Flattened(grenade->Position())), Normalized(Flattened(aim))), 0.99f);
        // One second has been spent bouncing, and two more complete the fuse of three.
        EXPECT_NEAR(Finish(grenade), 2.0f, 0.05f);
    }

    auto& monster = Object::Create("Monster").AddComponent<MonsterBase>();
    // A living monster close by cuts the fuse to half a second. With its health at zero it no
    // longer counts, and the full three seconds return.
    MonsterBase::ActiveMonsters.AddUnique(monster);
    EXPECT_NEAR(Finish(Fire(kDown)), 0.5f, 0.06f);
    monster.health = 0.0f;
    EXPECT_NEAR(Finish(Fire(kDown)), 3.0f, 0.06f);
}

TEST_F(Shots, ABouncedGrenadeHitsEachVictimOnce) {
    Load(R"({"template": "Bullets/Grenade"})");
    stage.Add(R"({"position": [0, -0.3, 0], "BoxCollider": {"size": [20, 0.1, 20]}})");
    // A figure of three colliders, and a wagon whose wheel takes hits of its own.
    auto& figure = stage.Add<Victim>(R"({"position": [1.2, 0, 0], "Victim": {}, "layer": "Flesh",
        "CapsuleCollider": {"height": 1.6}, "children": [
          {"name": "Head", "position": [0, 0.9, 0], "SphereCollider": {"radius": 0.12}},
          {"name": "Arm", "position": [0.3, 0.3, 0], "children": [{"BoxCollider": {"size": [0.1, 0.6, 0.1]}}]}]})");
    auto& wagon = stage.Add<Victim>(R"({"position": [-1.5, 0, 0], "Victim": {}, "BoxCollider": {"size": [1, 0.4, 2]},
        "children": [{"name": "Wheel", "position": [0.6, 0, 0], "Victim": {}, "SphereCollider": {"radius": 0.3}}]})");
    auto& wheel = *wagon.GetObject().Find("Wheel")->GetComponent<Victim>();

    const Ref<Bullet> grenade = Fire(kDown);
    ASSERT_TRUE(stage.RunUntil([&] { return grenade->State() == BulletState::Bouncing; }));
    Finish(grenade);
    for (const Victim* victim : {&figure, &wagon, &wheel}) {
        ASSERT_EQ(victim->hits.size(), 1u) << victim->Name();
        // Each victim multiplies the damage it was given; the next must get the blast's own.
        EXPECT_GT(victim->hits[0].damage, 12.0f) << victim->Name();
        // A record already changed by another victim would carry ten times at least 12, so 120 or
        // more, far above this limit.
        EXPECT_LE(victim->hits[0].damage, 40.0f) << victim->Name();
        EXPECT_EQ(victim->hits[0].type, EDamageType::Explosive);
    }
}

TEST_F(Shots, GhostSkullsGoOffOnContactOnceArmed) {
    Load(R"({"BulletGhostSkull": {"armingTime": 0.3, "bulletSpeed": 5}, "RigidBody": {}, "layer": "Projectiles",
             "SphereCollider": {"radius": 0.05, "material": {"bounciness": 0.6, "bounceCombine": "Maximum"}}})");
    stage.Add(R"({"position": [0, -1, 0], "BoxCollider": {"size": [20, 1, 20]}})");
    // The floor's top is 0.5 metres down, which the skull covers in about 0.1 seconds at speed 5.
    // It is not armed until 0.3, so it has to bounce and go off at a later contact.
    const float secs = Finish(Fire(kDown));
    EXPECT_TRUE(secs > 0.3f && secs < 1.5f) << secs;
}

TEST_F(Shots, ImmediateProjectilesHitAtLaunchAndThenFlyThere) {
    Load(R"({"Projectile": {}})");
    Victim& victim = Target(12.0f);
    const Ref<Projectile> orb = Projectile::Launch(Templates::Find("Shot"), kZero, kIdentity, kForward, 12.0f);
    // The damage is dealt during Launch, before a frame has run. The orb then needs 12 / 12 = 1
    // second to arrive and must not hit again.
    EXPECT_EQ(At(victim.hits, 0).damage, 25.0f);
    EXPECT_NEAR(Finish(orb), 1.0f, 0.03f);
    EXPECT_EQ(victim.hits.size(), 1u);
}

TEST_F(Shots, ProjectilesLeaveTheHitToTheirLauncherForOneFlight) {
    Load(R"({"Projectile": {"ImpactImmediately": false}, "SphereCollider": {"radius": 0.1}, "layer": "Projectiles"})");
    Victim& victim = Target(5.0f);
    int impacts = 0;
    for (const size_t flight : {0, 1}) {
        const Ref<Projectile> orb = Take<Projectile>();
        // A launcher that subscribes takes the hit over, so the victim gets none in flight 0. The
        // subscription must end with that flight: in flight 1 the pooled orb deals its own damage,
        // and impacts stays at 1.
        if (flight == 0) orb->evt_OnImpact.Subscribe(&stage, [&](Projectile&) { ++impacts; });
        orb->Launch(kForward, 10.0f);
        EXPECT_NEAR(Finish(orb), 0.5f, 0.04f);
        EXPECT_EQ(victim.hits.size(), flight);
        EXPECT_EQ(impacts, 1);
    }
}

TEST_F(Shots, ArcsReachTheirTarget) {
    Load(R"({"Projectile": {"GravityScalar": 1, "MaxDistance": 100}})");
    const auto lob = [](Vec3 target, float height, float time) {
        return Projectile::LaunchBallistic(Templates::Find("Shot"), kZero, kIdentity, target, 5.0f, height, time);
    };
    // With a flight time of 2, x needs 10 / 2 = 5, and y needs 2 / 2 for the height gained plus
    // 9.81 * 2 / 2 against gravity, so 10.81.
    EXPECT_THAT(lob({10, 2, 0}, 0.0f, 2.0f)->Velocity, IsNear(Vec3(5, 10.81f, 0)));
    EXPECT_THAT(lob({10, 0, 0}, 0.0f, 0.0f)->Velocity, IsNear(Vec3(5, 0, 0)));

    const Ref<Projectile> bottle = lob({10, 0, 0}, 3.0f, 0.0f);
    ASSERT_TRUE(stage.RunUntil([&] { return bottle->Position().y < 0.0f; }));
    EXPECT_NEAR(bottle->Position().x, 10.0f, 0.2f);

    // The pool lends this same object to the next throw. Without gravity there can be no arc, so
    // the requested height of 3 is ignored and the throw is flat.
    bottle->GravityScalar = 0.0f;
    EXPECT_THAT(lob({10, 0, 0}, 3.0f, 0.0f)->Velocity, IsNear(Vec3(5, 0, 0)));
}

TEST_F(Shots, ProjectilesShowNoImpactOnABossThatRefusesHitsYetStillHitWhatTheyStrike) {
    RegisterBossRig();
    Load(R"({"Projectile": {"ImpactSound": "throwables/zap"}})");
    Boss& boss = stage.Add<Boss>(BruteJson("", R"("Warden": {},)"));
    boss.GetObject().SetPosition(kForward * 10.0f);
    stage.DefineTemplate("Plate", R"({"BoxCollider": {}, "Victim": {}})");
    // The plate is a child of the boss, so the boss decides whether an impact is shown, while the
    // plate's own Victim takes the damage either way.
    Victim& plate = *Instantiate(*Templates::Find("Plate"), &boss.GetObject()).GetComponent<Victim>();
    plate.GetObject().SetPosition(kForward * 5.0f);
    const SoundRef zap = SoundRef::Find("throwables/zap");
    for (const bool refused : {false, true}) {
        boss.GetCurrentBehavior<Warden>()->refuseHits = refused;
        const Ref<Projectile> orb = Projectile::Launch(Templates::Find("Shot"), kZero, kIdentity, kForward, 10.0f);
        EXPECT_EQ(zap.Emitter() >= 0, !refused) << refused;
        zap.Stop();
        Finish(orb);
        EXPECT_EQ(plate.hits.size(), refused ? 2u : 1u);
    }
}

TEST_F(Shots, ProjectilesWithoutATargetFlyStraightAndLaunchOnlyOnce) {
    for (const std::string_view type : {"Projectile", "SplineProjectile"}) {
        auto& orb = stage.Add<Projectile>(fmt::format(R"({{"{}": {{}}}})", type));
        // A launch without speed is refused and leaves the orb idle, so the next call still works;
        // a third one during the flight changes nothing. Each of the two types logs both messages
        // once.
        orb.Launch(kForward, 0.0f);
        EXPECT_EQ(orb.State(), Projectile::EState::Idle) << type;
        orb.Launch(kForward, 5.0f, {}, std::nullopt, 2.0f);
        orb.Launch(kUp, 9.0f);
        stage.Run(1.0f);
        EXPECT_LT(Distance(orb.Position(), kForward * 5.0f), 0.1f) << type;
    }
    EXPECT_EQ(stage.log.Count("without any speed!"), 2);
    EXPECT_EQ(stage.log.Count("trying to launch again"), 2);
}

TEST_F(Shots, ProjectilesIgnoreOthersShotsAndComeBackWhole) {
    Load(R"({"DamageableProjectile": {"Health": 3}})");
    const Ref<DamageableProjectile> orb = Take<DamageableProjectile>();
    for (const Ref<Damageable> cause : {Ref<Damageable>(), Ref<Damageable>(Target(50.0f))}) {
        DamageParams hit(cause, WeaponType::Bow, 10.0f, kZero, kForward);
        EXPECT_FALSE(orb->OnDamaged(hit));
    }
    orb->OnDead();
    EXPECT_TRUE(orb->IsDead() && !orb->GetObject().IsActive());
    // The same pooled object comes back after its death and must have its full Health again.
    EXPECT_EQ(Take<DamageableProjectile>()->Health, 3.0f);
}

TEST_F(Shots, ASwingHitsAVictimOnceAndNeverItsOwner) {
    auto& brute = stage.Add<Victim>(R"({"Victim": {}, "BoxCollider": {}, "children": [{"position": [3, 0, 0],
        "SphereCollider": {"radius": 0.2}, "RigidBody": {"useGravity": false},
        "WeaponPhantom": {"DefaultDamage": {"Amount": 7}, "DisableOnDamage": false}}]})");
    WeaponPhantom& fist = *brute.GetComponentInChildren<WeaponPhantom>();
    Victim& victim = Target(3.0f);
    // Moves the fist to a spot and then away to the side, so that each call makes a new contact;
    // the steps give physics time to report it.
    const auto touch = [&](float z) {
        for (const Vec3 place : {Vec3(0, 0, z), Vec3(3, 0, 0)}) {
            fist.GetObject().SetPosition(place);
            stage.Step(3);
        }
    };
    touch(2.85f);
    EXPECT_TRUE(victim.hits.empty());

    fist.EnablePhantom(true);
    // At 0.65 the fist of radius 0.2 reaches back to 0.45, into the brute's own cube. At 2.85 it
    // reaches 3.05, just into the victim, and the repeat belongs to the same swing and adds
    // nothing.
    for (const float z : {0.65f, 2.85f, 2.85f}) touch(z);
    ASSERT_EQ(victim.hits.size(), 1u);
    EXPECT_TRUE(victim.hits[0].damage == 7.0f && victim.hits[0].cause == &brute && brute.hits.empty());

    fist.DisableOnDamage = true;
    // Enabling again begins a new swing, so the same victim can be hit once more, now for the
    // given 9 and not the default 7. After that hit the collider goes off.
    fist.EnablePhantom(true, DamageDefinition{.Amount = 9.0f});
    touch(2.85f);
    EXPECT_EQ(At(victim.hits, 1).damage, 9.0f);
    EXPECT_FALSE(fist.GetComponent<Collider>()->IsEnabled());
}

TEST_F(Shots, ABossSwingHurtsOnlyTheOneItAimsAt) {
    RegisterBossRig();
    Boss& boss = stage.Add<Boss>(BruteJson("", R"("Warden": {},)"));
    Victim& aimedAt = Target(3.0f);
    Victim& bystander = stage.Add<Victim>(R"({"position": [3, 0, 3.5], "Victim": {}, "BoxCollider": {}})");
    boss.GetCurrentBehavior<Warden>()->candidates = {&aimedAt};
    stage.Step();
    ASSERT_EQ(boss.GetTarget(), Ref<Damageable>(&aimedAt));

    stage.DefineTemplate("Fist", R"({"SphereCollider": {"radius": 0.2}, "RigidBody": {"useGravity": false},
        "WeaponPhantom": {"DefaultDamage": {"Amount": 7}, "StartEnabled": true}})");
    Object& fist = Instantiate(*Templates::Find("Fist"), &boss.GetObject());
    // The bystander is touched first: that contact must neither hurt nor use up the swing meant
    // for the boss's target.
    for (const Vec3 place : {Vec3(3, 0, 2.85f), Vec3(0, 0, 2.85f)}) {
        fist.SetPosition(place);
        stage.Step(3);
    }
    EXPECT_TRUE(bystander.hits.empty());
    ASSERT_EQ(aimedAt.hits.size(), 1u);
    EXPECT_TRUE(aimedAt.hits[0].damage == 7.0f && aimedAt.hits[0].cause == &boss);
}

}  // namespace
}  // namespace qh
