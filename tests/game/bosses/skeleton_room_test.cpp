/*
 * Plays the skeleton boss through whole fights on two simulated clients and checks that both hold
 * the same health, target and state. The fixture loads the street on each client, and StartWaves
 * then swaps the level's Horde for a WatchedHorde with one wave per requested phase and starts the
 * round on client 0, the master. The tests drive time through the shared room, polling with Until,
 * acting on one client with On or on both with Each. The free helpers look the boss up afresh at
 * each call, since he may be missing before he spawns and after he despawns. StartWaves must come
 * before any wait for the boss.
 */
#include <algorithm>

#include "engine/base/math/random.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "engine/scene/time.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/bosses/skeleton/skeleton_boss_behavior.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/modes/watched_horde.h"
#include "game/weapons/bullets/damageable_projectile.h"
#include "game/weapons/props/destructible_cover.h"
#include "support/room.h"

namespace qh {
namespace {

using EState = SkeletonBossBehavior::EState;

// Gives the first active boss in the current client's scene, or null when there is none. During a
// handover between phases two can be active at once, so a test that must follow one of them keeps
// its ViewID instead.
Ref<Boss> TheBoss() {
    for (const Ref<Boss>& boss : Scenes::FindAll<Boss>()) {
        if (boss && boss->IsActive()) return boss;
    }
    return nullptr;
}

Ref<SkeletonBossBehavior> Skeleton() {
    const Ref<Boss> boss = TheBoss();
    return boss ? boss->GetComponent<SkeletonBossBehavior>() : nullptr;
}

// The state as a plain number, with -1 when no skeleton is up. Polling conditions can thus run
// before he spawns or after he is gone without touching a null Ref.
int StateOf() {
    const Ref<SkeletonBossBehavior> skeleton = Skeleton();
    return skeleton ? int(skeleton->State()) : -1;
}

// Clients count from 0 here and player numbers from 1, so client 0 looks up player 1 and client 1
// looks up player 2.
Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

/// A hit from no player, which the master alone counts.
void HitTheBoss(float damage) {
    const Ref<Boss> boss = TheBoss();
    if (!boss) return;  // a shot before may have been its last
    // The hit point lies 1.5 above the boss's position. The null attacker is what makes this a hit
    // from no player, so calling it on both clients still costs him one hit.
    DamageParams dmg(nullptr, WeaponType::Punisher, damage, kZero, boss->Position() + Vec3(0, 1.5f, 0));
    boss->OnDamaged(dmg);
}

/// How a test times the skeleton.
struct Timings {
    // Tests override these by designated initializers, which must follow the order of declaration,
    // so moving a field can break their calls. What a test leaves out keeps the value given here.
    float hiddenShort = 1.0f;
    float hiddenLong = 1.5f;
    float tombRotTimeout = 6.0f;
    float tombRotDuration = 30.0f;
    // A fraction of full health, written to TombRotValidBossHealthPct. Tests that want the
    // tomb-rot from an unhurt boss pass 1.0.
    float tombRotHealthPct = 0.9f;
    float health = 2400.0f;
};

/// Two players on the haunted street, in a Horde whose waves are the skeleton's phases alone.
class SkeletonOnTheStreet : public testing::Test {
protected:
    SkeletonOnTheStreet() {
        // The type is registered before any scene is loaded, well ahead of StartWaves, which puts
        // a WatchedHorde on the director.
        Types::Register<WatchedHorde>();
        for (const int client : {0, 1}) {
            room.On(client, [](Stage& stage) { stage.Load("spookytown_horde"); });
            room.Join(client);
        }
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor. Both avatars must exist before StartWaves, which marks ready only those it
        // finds in allAvatars.
        EXPECT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }, 15.0f));
        room.Run(1.0f);
    }

    // Builds one wave for each entry of phases, in order, and returns once wave 0 is running. The
    // setup runs on both clients so that their copies agree on health, timings and waves; only the
    // start of the round is left to the master.
    void StartWaves(std::vector<EBossMetaState> phases, Timings timings = {}) {
        room.Each([&] {
            const Ref<Object> prefab = Templates::Find("Bosses/Skeleton/SkeletonBoss");
            // The template, and the copy that the level's pool has made of it already.
            std::vector<Ref<SkeletonBossBehavior>> skeletons = Scenes::FindAll<SkeletonBossBehavior>(Inactive::Include);
            skeletons.push_back(prefab->GetComponent<SkeletonBossBehavior>());
            for (const Ref<SkeletonBossBehavior>& skeleton : skeletons) {
                skeleton->GetComponent<Boss>()->defaultHealth = timings.health;
                // Each phase entry gets the same timings, so a test's timing does not depend on
                // which phase it asks for.
                for (auto& phase : skeleton->PhaseAttackRandomization) {
                    phase.HiddenTimeoutShort = timings.hiddenShort;
                    phase.HiddenTimeoutLong = timings.hiddenLong;
                    phase.TombRotTimeout = timings.tombRotTimeout;
                    phase.TombRotDuration = timings.tombRotDuration;
                    phase.TombRotValidBossHealthPct = timings.tombRotHealthPct;
                }
            }
            Object& director = *Scenes::FindObject("Director");
            const Horde& level = *director.GetComponent<Horde>();
            // The level's last wave serves as the pattern for the new ones. It is copied here, and
            // the gate is fetched below, before ReplaceLevelHorde runs; nothing after that call
            // reads the level's Horde again.
            HordeSurvivalBase::Wave wave = level.waves.back();
            for (HordeSurvivalBase::MonsterSet& set : wave.monsterSetup) set.monsterPrefabs.clear();  // the boss alone
            const Ref<Object> gate = level.bossPhase1SpawnPoint;
            WatchedHorde& mode = ReplaceLevelHorde(director);
            mode.bossPrefab = prefab;
            // One gate serves the intro and all three phases, so the place of spawning does not
            // vary with the phase under test.
            mode.bossIntroSpawnPoint = mode.bossPhase1SpawnPoint = mode.bossPhase2SpawnPoint =
                mode.bossPhase3SpawnPoint = gate;
            mode.waves.clear();
            for (const EBossMetaState phase : phases) {
                // The same local wave is changed and pushed by copy each time, so the entries
                // differ in their phase alone.
                wave.bossMetaState = phase;
                mode.waves.push_back(wave);
            }
            mode.waveStartDelaySecs = 0.5f;
            // The mode is fully configured before its director is switched on and the mode
            // activated.
            director.SetActive(true);
            mode.ActivateGameMode();
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
                mode.SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
            }
        });
        room.Run(1.0f);
        // Set on the master only; the wait that follows lets the wave index reach 0 before the
        // test goes on.
        room.On(0, [] { WatchedMode()->SetServerState(GameMode::ServerState::RoundStarted); });
        EXPECT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }));
    }

    Room room{2};
};

TEST_F(SkeletonOnTheStreet, ItThrowsMacesEntombsAPlayerHealsByOrbsAndDiesEquallyOnBothCopies) {
    // Its last phase, timed so that it throws its maces first and entombs a player in its second attack.
    StartWaves({EBossMetaState::Phase3}, {.tombRotHealthPct = 1.0f, .health = 8000.0f});
    ASSERT_TRUE(room.Until([] { return Skeleton() != nullptr; }, 10.0f)) << "the last phase's wave brings it up";
    room.Each([] {
        EXPECT_EQ(Skeleton()->AttackSpawnPoints().size(), 3u);
        EXPECT_FALSE(Skeleton()->GetOwner().CanBeTargeted()) << "it waits underground";
    });

    // The mace attack: every copy comes up at the same place and throws, and can be hurt once it stands.
    ASSERT_TRUE(room.Until([] { return StateOf() == int(EState::MaceAttack); }, 10.0f));
    // Compared exactly, without a tolerance: both copies must take the very same attack place.
    const std::vector<float> xs = room.Each([] { return TheBoss()->Position().x; });
    EXPECT_EQ(xs[0], xs[1]) << "both copies at the attack place";
    // He enters the mace attack before he can be hurt, so the test waits for that to end before it
    // measures damage.
    ASSERT_TRUE(room.Until(0, [] { return !Skeleton()->Invulnerable(); }, 4.0f));
    EXPECT_TRUE(room.Until(0, [] { return Skeleton()->MaceAirborne(); }, 4.0f));
    const float before = room.On(0, [] { return TheBoss()->health; });
    room.Each([] { HitTheBoss(200.0f); });
    EXPECT_TRUE(room.Until([&] { return TheBoss()->health < before; }));
    room.Run(0.3f);
    const std::vector<float> hurt = room.Each([] { return TheBoss()->health; });
    EXPECT_EQ(hurt[0], hurt[1]);
    // A hit of 200 counts for a quarter, 50. Both clients called HitTheBoss, so a loss of 100
    // would mean that the hit was counted twice.
    EXPECT_EQ(before - hurt[0], 50.0f) << "once, and a quarter of it";

    // Only the master decides: a peer's state, pose or heal is dropped, and so is a number out of range.
    room.On(1, [] {
        // These calls go out from client 1, which is not the master. The checks on the master
        // below would show a Death state, an x of 50 or a gain in health if one of them were
        // obeyed.
        const Ref<NetView> view = TheBoss()->GetView();
        view->Call(&SkeletonBossBehavior::net_SetState, To::Others, int(EState::Death));
        view->Call(&SkeletonBossBehavior::net_SetSpawnTransform, To::Others, Vec3(50, 0, 50), kIdentity);
        view->Call(&SkeletonBossBehavior::net_LeechHeal, To::Others, 1000.0f);
    });
    room.Run(0.3f);
    room.On(0, [&] {
        // Read after the peer's calls have had time to arrive, so the Death check judges those
        // calls, while the equality check judges the out-of-range 42 passed just below.
        const int state = StateOf();
        const Ref<HordeSpawnPoint> place = Skeleton()->CurrentSpawnPoint();
        // Called directly on the master, so the sender is no reason to refuse them; only the range
        // and finiteness of the values can be.
        Skeleton()->net_SetState(42);
        Skeleton()->net_SetCurrentSpawnPoint(-3);
        Skeleton()->net_SetSpawnTransform(Vec3(kInfinity), kIdentity);
        EXPECT_EQ(StateOf(), state);
        EXPECT_NE(state, int(EState::Death));
        EXPECT_EQ(Skeleton()->CurrentSpawnPoint(), place);
        EXPECT_NE(TheBoss()->Position().x, 50.0f);
        EXPECT_TRUE(IsFinite(TheBoss()->Position()));
        EXPECT_EQ(TheBoss()->health, hurt[0]);
    });

    // The tomb-rot: the casket before one player rises on both copies, and orbs fly from that player.
    ASSERT_TRUE(room.Until(0, [] { return StateOf() == int(EState::TombRotLoop); }, 20.0f)) << "the master's alone";
    // Set on both copies so that they start level: 8000 becomes 2000, which leaves room for a heal
    // to show.
    room.Each([] { TheBoss()->health = TheBoss()->defaultHealth * 0.25f; });  // lest the first orb fill it up
    // The ViewID is kept rather than the Ref, because each client must find its own copy of the
    // player. 0 stands for no victim and fails the assertion that follows.
    const int victim =
        room.On(0, [] { return Skeleton()->TombRotPlayer() ? Skeleton()->TombRotPlayer()->ViewID() : 0; });
    ASSERT_NE(victim, 0);
    room.On(0,
            [&] { EXPECT_FALSE(Skeleton()->TombRotPlayer()->CanBeTargeted()) << "the entombed is no one's target"; });
    EXPECT_TRUE(room.Until([] { return Skeleton()->CurrentCasket() && Skeleton()->LeechOrbCount() > 0; }, 6.0f));
    // Two share the fight, so the casket holds twice its authored health on every copy.
    room.Each([] {
        const DestructibleCover& casket = *Skeleton()->CurrentCasket();
        const float authored =
            Templates::Find("Bosses/Skeleton/Casket")->GetComponent<DestructibleCover>()->defaultHealth;
        EXPECT_EQ(casket.defaultHealth, 2.0f * authored);
        // Current health must have grown along with the maximum; a casket with a doubled maximum
        // but only its authored health would fail here.
        EXPECT_GT(casket.health, authored);
    });

    // Another's shot passes through an orb; the victim's own brings it down.
    room.On(1, [&] {
        DamageableProjectile& orb = *Scenes::FindAll<DamageableProjectile>().front();
        // The object is held separately because the killing hit sends the orb back to the pool,
        // and its active flag is read after that.
        const Ref<Object> orbObject = &orb.GetObject();
        // Whoever of the two is not entombed. Either player may be the victim, so the test cannot
        // assume which.
        const Ref<AvatarBase> bystander = PlayerOf(0)->ViewID() == victim ? PlayerOf(1) : PlayerOf(0);
        DamageParams stray(bystander, WeaponType::Punisher, 10.0f, kZero, orb.Position());
        EXPECT_FALSE(orb.OnDamaged(stray));
        EXPECT_FALSE(orb.IsDead());
        const Ref<NetView> view = NetView::Find(victim);
        DamageParams own(view->GetComponent<AvatarBase>(), WeaponType::Punisher, 10.0f, kZero, orb.Position());
        orb.OnDamaged(own);
        EXPECT_FALSE(orbObject->IsActive()) << "shot down, back to the pool";
    });

    // Orbs that reach it heal both copies alike. While it drains, no hit does more than 5.
    const float draining = room.On(0, [] { return TheBoss()->health; });
    // A hit of 400 would cost 100 at the usual quarter, but the cap leaves 5: from 2000, both
    // copies must read 1995.
    room.Each([] { HitTheBoss(400.0f); });
    room.Run(0.3f);
    EXPECT_EQ(room.Each([] { return TheBoss()->health; }), std::vector<float>(2, draining - 5.0f));
    // Read again after the capped hit, so that the rise awaited next is measured from the lowered
    // health.
    const float low = room.On(0, [] { return TheBoss()->health; });
    EXPECT_TRUE(room.Until(0, [&] { return TheBoss()->health > low; }, 8.0f)) << "an orb got through";
    room.Run(0.5f);
    const std::vector<float> healed = room.Each([] { return TheBoss()->health; });
    EXPECT_EQ(healed[0], healed[1]);

    // Breaking the casket ends the attack and lets the player go.
    room.On(0, [] {
        DestructibleCover& casket = *Skeleton()->CurrentCasket();
        // Far more damage than the casket holds, so one blow breaks it. It is dealt on the master,
        // where the end of the attack is then awaited.
        DamageParams blow(nullptr, WeaponType::Punisher, 1e5f, kZero, casket.Position());
        casket.OnDamaged(blow);
    });
    EXPECT_TRUE(room.Until(0, [] { return StateOf() == int(EState::Default); }, 3.0f));
    room.On(0, [&] {
        EXPECT_TRUE(NetView::Find(victim)->GetComponent<AvatarBase>()->CanBeTargeted()) << "released";
        EXPECT_EQ(Skeleton()->LeechOrbCount(), 0);
    });
    EXPECT_TRUE(room.Until([] { return Skeleton()->TombRotPlayer() == nullptr; }, 3.0f));

    // It dies in its last phase, on both copies at once, and the round ends with the wave.
    for (int i = 0; i < 60 && !room.On(0, [] { return TheBoss() == nullptr || TheBoss()->IsDead(); }); ++i) {
        if (room.On(0, [] { return !Skeleton()->Invulnerable(); })) {
            room.Each([] {
                for (int shot = 0; shot < 20; ++shot) HitTheBoss(400.0f);
            });
        }
        room.Run(0.5f);
    }
    // A despawned boss counts too, since StateOf then gives -1 and the Death state may already
    // have passed.
    EXPECT_TRUE(room.Until([] { return StateOf() == int(EState::Death) || TheBoss() == nullptr; }, 5.0f));
    EXPECT_TRUE(room.Until([] { return TheBoss() == nullptr; }, 10.0f)) << "its crumbling ends in its despawn";
    EXPECT_TRUE(room.Until([] { return GameMode::RoundOver() && HordeSurvivalBase::FinalWaveComplete(); }, 10.0f));
}

TEST_F(SkeletonOnTheStreet, AnEntombmentThatEndsBeforeItsCasketRisesStillLetsThePlayerGo) {
    // No casket guards anyone, so the tomb-rot never gets past its rise and gives up.
    room.Each([] {
        // Takes out every DestructibleCover found, on both clients and before the waves start, so
        // that no casket is there to rise when the attack comes.
        for (const Ref<DestructibleCover>& casket : Scenes::FindAll<DestructibleCover>()) {
            DestroyImmediate(casket->GetObject());
        }
    });
    // With no timeout and a health limit of 1.0, the tomb-rot is open to him at once, while he is
    // still unhurt.
    StartWaves({EBossMetaState::Phase1}, {.tombRotTimeout = 0.0f, .tombRotHealthPct = 1.0f});
    ASSERT_TRUE(room.Until(0, [] { return StateOf() == int(EState::TombRotAttack); }, 10.0f));
    const int victim =
        room.On(0, [] { return Skeleton()->TombRotPlayer() ? Skeleton()->TombRotPlayer()->ViewID() : 0; });
    ASSERT_NE(victim, 0);
    room.On(0, [&] { EXPECT_FALSE(NetView::Find(victim)->GetComponent<AvatarBase>()->CanBeTargeted()); });
    ASSERT_TRUE(room.Until(0, [] { return StateOf() == int(EState::Default); }, 40.0f)) << "it gives up in time";
    room.On(0, [&] { EXPECT_TRUE(NetView::Find(victim)->GetComponent<AvatarBase>()->CanBeTargeted()) << "released"; });
    EXPECT_TRUE(room.Until([] { return Skeleton()->TombRotPlayer() == nullptr; }, 3.0f)) << "on both copies";
}

TEST_F(SkeletonOnTheStreet, OverManySeedsItNeverStandsFrozenOrUnhurtableForLong) {
    // Six bosses, each on a seed of its own: two of each phase, shot at whenever they can be hurt.
    const std::vector<EBossMetaState> phases = {EBossMetaState::Phase1, EBossMetaState::Phase2, EBossMetaState::Phase3,
                                                EBossMetaState::Phase1, EBossMetaState::Phase2, EBossMetaState::Phase3};
    // With 300 health, a burst of eight 200-point shots at a quarter each does 400 and can finish
    // him at once, so the run spends its time on his behaviour rather than on wearing him down.
    StartWaves(
        phases,
        {.hiddenShort = 1.0f, .hiddenLong = 4.0f, .tombRotTimeout = 4.0f, .tombRotDuration = 8.0f, .health = 300.0f});
    // On the master: 0 while all is well, else what went wrong.
    const auto watch = [] {
        // The watch is called anew every quarter second, so what it remembers between calls lives
        // in statics.
        static int seed = 0;
        static Ref<Boss> seen;
        static std::pair<int, std::string> last;
        static float lastChange = 0.0f;
        static float lastHurtable = 0.0f;
        WatchedMode()->HData().sharedLives = 99;  // a drained player comes back, so the fight goes on
        const Ref<Boss> boss = TheBoss();
        const float now = Time::Now();
        static float deadSince = -1.0f;
        // A boss who is dead or absent is neither frozen nor unhurtable, so both clocks restart
        // here. deadSince is -1 while no death is being timed; if he is first seen dead at 100.0,
        // a call later than 115.0 that still finds him returns 4.
        if (!boss || boss->IsDead()) {
            if (!boss) deadSince = -1.0f;
            if (boss && deadSince < 0.0f) deadSince = now;
            lastChange = lastHurtable = now;
            return boss && now - deadSince > 15.0f ? 4 : 0;
        }
        deadSince = -1.0f;
        if (boss != seen) {
            seen = boss;
            // Each newly seen boss draws the next seed, beginning with 1, and starts with fresh
            // clocks so that time spent on the one before is not held against him.
            Random::Seed(++seed);
            lastChange = lastHurtable = now;
        }
        const SkeletonBossBehavior& skeleton = *Skeleton();
        const BossState* state = boss->StateMachine->GetCurrentState();
        // The behavior's state and the state machine's state name are watched together, so a
        // change in either one counts as progress.
        const std::pair<int, std::string> current{int(skeleton.State()), state ? state->Name : ""};
        if (current != last) {
            last = current;
            lastChange = now;
        }
        bool anyoneAlive = false;
        bool anyoneHeld = false;
        for (int i = 0; i < AvatarBase::allAvatars.Count(); ++i) {
            const Ref<AvatarBase> avatar = AvatarBase::allAvatars[i];
            if (!avatar || !avatar->IsAlive()) continue;
            anyoneAlive = true;
            // Held means alive yet not targetable. Dead players are passed over above, so their
            // state cannot raise a false alarm.
            anyoneHeld = anyoneHeld || !avatar->CanBeTargeted();
        }
        // With nobody alive there is no one for him to come out and fight, so that time does not
        // count as unhurtable.
        if (skeleton.CanDamage(DamageParams()) || !anyoneAlive) lastHurtable = now;
        if (now - lastChange > 35.0f) return 1;
        if (now - lastHurtable > 15.0f) return 2;
        // Only the two tomb-rot states may hold a player. An untargetable player in any other
        // state was not released.
        const bool entombing = skeleton.State() == EState::TombRotAttack || skeleton.State() == EState::TombRotLoop;
        if (!entombing && anyoneHeld) return 3;
        // The entombed friend is freed as soon as the casket is up.
        if (skeleton.State() == EState::TombRotLoop && skeleton.CurrentCasket() && skeleton.LeechOrbCount() > 0) {
            DestructibleCover& casket = *skeleton.CurrentCasket();
            DamageParams blow(nullptr, WeaponType::Punisher, 1e5f, kZero, casket.Position());
            casket.OnDamaged(blow);
        }
        if (skeleton.CanDamage(DamageParams())) {
            for (int shot = 0; shot < 8; ++shot) HitTheBoss(200.0f);
        }
        return 0;
    };
    int problem = 0;
    // Up to 2400 quarter seconds, 600 seconds of play. The loop stops at the first problem, so its
    // code is still there to report.
    for (int i = 0; i < 2400 && problem == 0 && !room.On(0, [] { return GameMode::RoundOver(); }); ++i) {
        problem = room.On(0, watch);
        room.Run(0.25f);
    }
    EXPECT_EQ(problem, 0) << "1: frozen, 2: unhurtable, 3: a player left untargetable, 4: dead and never gone";
    EXPECT_TRUE(room.On(0, [] { return GameMode::RoundOver(); }));
    // Guards against a round that ended early: each of the six waves must have ended too.
    EXPECT_EQ(room.On(0, [] { return WatchedMode()->wavesEnded; }), 6) << "all six went down";
}

TEST_F(SkeletonOnTheStreet, BeatenInOnePhaseItPlaysOutItsDefeatBesideTheOneThatRisesForTheNext) {
    StartWaves({EBossMetaState::Phase1, EBossMetaState::Phase2}, {.health = 300.0f});
    ASSERT_TRUE(room.Until([] { return Skeleton() && Skeleton()->CanDamage(DamageParams()); }, 20.0f));
    // His ViewID is the lasting handle on him: once the next boss rises, TheBoss may return either
    // of them.
    const int beaten = room.On(0, [] { return TheBoss()->ViewID(); });
    // Finds this client's copy of the beaten boss, or null once his view is gone.
    const auto copy = [beaten] {
        const Ref<NetView> view = NetView::Find(beaten);
        return view ? view->GetComponent<Boss>() : nullptr;
    };
    ASSERT_TRUE(room.Until(
        0,
        [&] {
            // The condition shoots as well as tests. Each hit of 400 takes 100 at a quarter, so
            // three of them use up his 300 health.
            if (Skeleton() && Skeleton()->CanDamage(DamageParams())) HitTheBoss(400.0f);
            return copy() && copy()->IsDead();
        },
        30.0f));
    // The loop above watched the master alone; here the death must show on the other client too.
    ASSERT_TRUE(room.Until([&] { return copy() && copy()->IsDead(); }));
    // A boss wave ends when its boss goes down, and the next begins before his defeat is over.
    ASSERT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 1; }, 5.0f));
    room.Run(0.5f);
    room.Each([&] {
        // Still active means that he has not gone back to the pool, from which the next phase's
        // boss could otherwise have been drawn.
        EXPECT_TRUE(copy() && copy()->IsDead() && copy()->IsActive())
            << "still down on his knees on client " << room.Me() << ", not taken for the next phase";
    });
    EXPECT_TRUE(room.Until([&] {
        const Ref<Boss> next = TheBoss();
        // A different ViewID proves that this is a second boss and not the beaten one revived.
        return next && next->ViewID() != beaten && !next->IsDead();
    })) << "another rises for the next phase";
}

}  // namespace
}  // namespace qh
