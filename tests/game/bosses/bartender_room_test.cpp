#include <random>

#include "engine/base/math/random.h"
#include "engine/net/net_view.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/bartender/bartender_molotov.h"
#include "game/bosses/bartender/enraged_monster.h"
#include "game/bosses/bartender/molotov_volume_trigger.h"
#include "game/bosses/boss.h"
#include "game/core/entity_manager.h"
#include "game/match/modes/horde.h"
#include "support/room.h"

namespace qh {
namespace {

using EState = BartenderBossBehavior::EState;

Ref<BartenderBossBehavior> TheBartender() {
    const auto& bosses = EntityManager<Boss>::GetEntries();
    for (int i = 0; i < bosses.size; ++i) {
        if (bosses[i] && bosses[i]->IsActive()) return bosses[i]->GetBehavior<BartenderBossBehavior>();
    }
    return nullptr;
}

float Health() {
    const Ref<BartenderBossBehavior> bartender = TheBartender();
    return bartender ? bartender->GetOwner().health : -1.0f;
}

/// The bottle of that kind that he holds on this client, if he holds one.
Ref<BartenderMolotov> BottleInHand(EDamageType kind) {
    const Ref<BartenderBossBehavior> bartender = TheBartender();
    if (!bartender) return nullptr;
    for (const auto& [id, bottle] : bartender->Molotovs()) {
        if (bottle && bottle->IsShootable && !bottle->HasBeenThrown && bottle->DamageType() == kind) return bottle;
    }
    return nullptr;
}

/// An area of that kind on the ground here, if there is one.
Ref<MolotovVolumeTrigger> AreaOf(EDamageType kind) {
    const Ref<BartenderBossBehavior> bartender = TheBartender();
    if (!bartender) return nullptr;
    for (const auto& [id, area] : bartender->VolumeTriggers()) {
        if (area && area->m_Type == kind) return area;
    }
    return nullptr;
}

/// A shot by this client's player.
DamageParams ShotAt(Vec3 point, float damage, EDamageType type) {
    DamageParams dmg(AvatarPlayer::GetLocalAvatar(), WeaponType::Punisher, damage, point + Vec3(0, 0, -5), point);
    dmg.type = type;
    return dmg;
}

/// Two players in the saloon, with the two bots that fill its other places, in the Bartender's last phase.
class BartenderInTheSaloon : public testing::Test {
protected:
    BartenderInTheSaloon() {
        for (const int client : {0, 1}) {
            room.On(client, [](Stage& stage) { stage.Load("saloon_horde"); });
            room.Join(client);
        }
        EXPECT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }, 15.0f));
        room.Run(1.0f);
        room.Each([] {
            const Ref<Horde> mode = GameMode::Get<Horde>();
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
                mode->SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
            }
        });
        // The level starts the round itself, ten seconds after the first player comes in.
        EXPECT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }, 15.0f));
        EXPECT_TRUE(room.Until([] { return GameMode::Get()->ReadyPlayers().Count() == 4; }, 5.0f))
            << "bots do not fill the places left over";
        // His entrance: he greets the room from behind the bar and leaves again, beyond the reach of any shot.
        EXPECT_TRUE(room.Until([] { return TheBartender() != nullptr; }, 5.0f));
        room.Each([] {
            EXPECT_FALSE(TheBartender()->GetOwner().IsAffectedByDamage(ShotAt(kZero, 5.0f, EDamageType::Burning)));
        });
        EXPECT_TRUE(room.Until([] { return TheBartender() == nullptr; }, 10.0f));
        room.On(0, [] { GameMode::Get<Horde>()->StartWaveByDescription("phase3"); });
    }

    Room room{2};
};

TEST_F(BartenderInTheSaloon, FoughtFromHisEntranceToHisDeathWithBothCopiesAlike) {
    ASSERT_TRUE(room.Until([] { return TheBartender() && HordeSurvivalBase::WaveIndex() == 3; }, 10.0f));
    room.Run(0.5f);
    const std::vector<float> full = room.Each([] { return Health(); });
    ASSERT_EQ(full[0], full[1]);
    EXPECT_GT(full[0], 150.0f) << "scaled for two players and the last phase";

    // What only the master decides, another client cannot tell the master.
    const Vec3 at = room.On(0, [] { return TheBartender()->GetOwner().Position(); });
    room.On(1, [] {
        const Ref<NetView> view = TheBartender()->GetOwner().GetView();
        view->Call(&BartenderBossBehavior::net_SetState, To::Others, static_cast<int>(EState::Hide));
        view->Call(&BartenderBossBehavior::net_SetSpawnTransform, To::Others, Vec3(0, 5, 0), kIdentity);
        view->Call(&BartenderBossBehavior::net_SetMolotovType, To::Others, static_cast<int>(EDamageType::None));
    });
    room.Run(0.3f);
    room.On(0, [&] {
        EXPECT_NE(TheBartender()->State(), EState::Hide);
        EXPECT_EQ(TheBartender()->GetOwner().Position(), at);
        EXPECT_EQ(TheBartender()->NextMolotovType(), EDamageType::Enraging);
    });

    // The first thing he does is throw an enrage bottle; shot in his hand from the other client, it enrages him on
    // both, and does him no harm.
    ASSERT_TRUE(room.Until(1, [] { return BottleInHand(EDamageType::Enraging) != nullptr; }, 15.0f));
    room.On(1, [] {
        const Ref<BartenderMolotov> bottle = BottleInHand(EDamageType::Enraging);
        DamageParams shot = ShotAt(bottle->Position(), 30.0f, EDamageType::Ranged);
        bottle->OnDamaged(shot);
    });
    EXPECT_TRUE(room.Until([] { return TheBartender()->State() == EState::EnragedAttack; }, 2.0f));
    EXPECT_EQ(room.Each([] { return Health(); }), full);
    ASSERT_TRUE(room.Until([] { return TheBartender()->Scale() > 1.3f; }, 5.0f)) << "he swells on both";

    // Out of the enrage, he throws again. A flaming bottle that lands burns on the ground on both clients, and a
    // ghoul walked into it burns; an enrage bottle's mist enrages the ghoul that walks into it.
    bool fireSeen = false;
    bool rageSeen = false;
    for (int i = 0; i < 1200 && !(fireSeen && rageSeen); ++i) {
        room.Run(0.1f);
        for (const EDamageType kind : {EDamageType::Burning, EDamageType::Enraging}) {
            bool& seen = kind == EDamageType::Burning ? fireSeen : rageSeen;
            if (seen || !room.On(0, [&] { return AreaOf(kind) != nullptr; })) continue;
            const bool onBoth = room.Until([&] { return AreaOf(kind) != nullptr; }, 1.0f);
            EXPECT_TRUE(onBoth);
            if (!onBoth) continue;
            EXPECT_TRUE(room.On(0, [&] { return AreaOf(kind)->Position().y < 0.3f; })) << "on the floor";
            // Each client throws its own copy of the bottle; all of them land where the master's did.
            const std::vector<Vec3> where = room.Each([&] { return AreaOf(kind)->Position(); });
            EXPECT_LT(Distance(where[0], where[1]), 0.3f) << "at the same place on both, kind " << EnumName(kind);
            const int ghoul = room.On(0, [&] {
                for (const Ref<MonsterBase>& monster : MonsterBase::ActiveMonsters) {
                    if (!monster || monster->IsDead()) continue;
                    monster->GetObject().SetPosition(AreaOf(kind)->Position());
                    return monster->ViewID();
                }
                return 0;
            });
            if (ghoul == 0) continue;
            const float before = room.On(0, [&] { return NetView::Find(ghoul)->GetComponent<MonsterBase>()->health; });
            room.Run(1.2f);
            if (kind == EDamageType::Burning) {
                EXPECT_LT(room.On(0, [&] { return NetView::Find(ghoul)->GetComponent<MonsterBase>()->health; }),
                          before);
            } else {
                EXPECT_TRUE(
                    room.On(0, [&] { return NetView::Find(ghoul)->GetComponent<EnragedMonster>()->IsEnabled(); }));
            }
            seen = true;
        }
    }
    EXPECT_TRUE(fireSeen);
    EXPECT_TRUE(rageSeen);

    // A flaming bottle shot in his hand burns and staggers him, by the same amount on both copies.
    ASSERT_TRUE(room.Until(1, [] { return BottleInHand(EDamageType::Burning) != nullptr; }, 120.0f));
    const std::vector<float> beforeBurn = room.Each([] { return Health(); });
    room.On(1, [] {
        const Ref<BartenderMolotov> bottle = BottleInHand(EDamageType::Burning);
        DamageParams shot = ShotAt(bottle->Position(), 30.0f, EDamageType::Ranged);
        bottle->OnDamaged(shot);
    });
    EXPECT_TRUE(room.Until([] { return TheBartender()->State() == EState::MolotovStagger; }, 2.0f));
    room.Run(0.5f);
    const std::vector<float> afterBurn = room.Each([] { return Health(); });
    EXPECT_EQ(afterBurn[0], afterBurn[1]);
    EXPECT_EQ(afterBurn[0], beforeBurn[0] - 100.0f) << "once, on both";

    // Fire from the players finishes him: he dies behind his bar, goes, and the round goes on to its end.
    for (int i = 0; i < 30 && room.On(0, [] { return Health(); }) > 0.0f; ++i) {
        room.On(i % 2, [] {
            if (!TheBartender()) return;
            Boss& boss = TheBartender()->GetOwner();
            DamageParams fire = ShotAt(boss.Position() + kUp, 100.0f, EDamageType::Burning);
            boss.OnDamaged(fire);
        });
        room.Run(0.4f);
        const std::vector<float> now = room.Each([] { return Health(); });
        EXPECT_EQ(now[0], now[1]);
    }
    EXPECT_TRUE(room.Until([] { return TheBartender() == nullptr; }, 15.0f)) << "he goes once he is behind the bar";
    EXPECT_TRUE(room.Until([] { return GameMode::RoundOver() && HordeSurvivalBase::FinalWaveComplete(); }, 10.0f));
}

TEST_F(BartenderInTheSaloon, NeverFrozenNorBeyondHurtOverManySeeds) {
    // Each fight is a phase of his, with its own seed for his choices and for the players' shots and hits.
    for (int seed = 1; seed <= 8; ++seed) {
        // Between his phases the dead are cleared, so that the waves and rounds move on to the next.
        bool fighting = false;
        for (int i = 0; i < 800 && !fighting; ++i) {
            room.On(0, [] { MonsterBase::KillAllMonsters(false, false); });
            room.Run(0.5f);
            fighting = room.On(0, [] {
                return TheBartender() && TheBartender()->State() != EState::Intro && !TheBartender()->IsDead();
            });
        }
        ASSERT_TRUE(fighting) << "seed " << seed;
        room.On(0, [&] { Random::Seed(seed); });
        std::mt19937 players(static_cast<unsigned>(seed));
        std::uniform_real_distribution<float> chance(0.0f, 1.0f);
        float longest = 0.0f;
        for (float secs = 0.0f; secs < 120.0f && room.On(0, [] { return TheBartender() != nullptr; }); secs += 0.25f) {
            room.Each([] {
                if (const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar()) me->health = me->defaultHealth;
            });
            const float roll = chance(players);
            const int shooter = roll < 0.5f ? 0 : 1;
            const bool finishing = secs > 45.0f;
            room.On(shooter, [&] {
                const Ref<BartenderBossBehavior> bartender = TheBartender();
                if (!bartender || bartender->IsDead()) return;
                Boss& boss = bartender->GetOwner();
                if (roll < 0.08f) {
                    for (const EDamageType kind : {EDamageType::Burning, EDamageType::Enraging, EDamageType::None}) {
                        if (const Ref<BartenderMolotov> bottle = BottleInHand(kind)) {
                            DamageParams shot = ShotAt(bottle->Position(), 30.0f, EDamageType::Ranged);
                            bottle->OnDamaged(shot);
                            break;
                        }
                    }
                } else if (roll < 0.14f || finishing) {
                    DamageParams fire = ShotAt(boss.Position() + kUp, finishing ? 60.0f : 25.0f, EDamageType::Burning);
                    boss.OnDamaged(fire);
                } else if (roll < 0.3f) {
                    DamageParams shot = ShotAt(boss.Position() + kUp, 40.0f, EDamageType::Ranged);
                    boss.OnDamaged(shot);
                }
            });
            room.Run(0.25f);
            room.On(0, [&] {
                const Ref<BartenderBossBehavior> bartender = TheBartender();
                if (!bartender || bartender->IsDead()) return;
                Boss& boss = bartender->GetOwner();
                EXPECT_TRUE(boss.IsAffectedByDamage(ShotAt(boss.Position(), 5.0f, EDamageType::Burning)))
                    << "seed " << seed << ": he can always be hurt in his phases";
                longest = std::max(longest, boss.GetStateMachine()->GetTimeInCurrentState());
            });
        }
        EXPECT_LT(longest, 12.0f) << "seed " << seed << ": no authored state holds him alive for long";
        EXPECT_TRUE(room.Until([] { return TheBartender() == nullptr; }, 15.0f))
            << "seed " << seed << ": beaten, he goes";
        room.Each([&] { EXPECT_EQ(EntityManager<Boss>::GetEntries().size, 0) << "seed " << seed; });
    }
}

}  // namespace
}  // namespace qh
