#include <cmath>
#include <limits>

#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/dandy_fight.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/weapons/bullets/projectile.h"
#include "support/room.h"

namespace qh {
namespace {

using EState = DandyBossBehavior::EState;

Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

/// Two players in the theatre, ready, with the round on.
class TheDandyInARoom : public testing::Test {
protected:
    TheDandyInARoom() {
        for (const int client : {0, 1}) {
            room.On(client, [](Stage& stage) { stage.Load("theater_horde"); });
            room.Join(client);
        }
        EXPECT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }, 15.0f));
        room.Run(1.0f);
        room.Each([] {
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
                HordeSurvivalBase::GetHordeMode()->SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
            }
        });
        room.Run(1.0f);
        // The level's flow starts the round some seconds after the first player readies.
        EXPECT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }, 20.0f));
        room.Each([] { AvatarPlayer::GetLocalAvatar()->SetInvulnerable(true); });
        EXPECT_TRUE(room.Until([] { return Dandy::Find() != nullptr; }, 5.0f)) << "he bows in the intro";
        EXPECT_TRUE(room.Until([] { return !Dandy::Find(); }, 12.0f)) << "and goes";
    }

    /// Both clients' copies of him, by the master's view id.
    static Ref<Boss> Here(int id) {
        const Ref<NetView> view = NetView::Find(id);
        return view ? view->GetComponent<Boss>() : nullptr;
    }

    /// A bullet of client 0's player lands on each client's copy, if his chest shows there.
    void ShootEverywhere(int id, float damage) {
        room.Each([&] { Dandy::Shoot(Here(id), PlayerOf(0), damage); });
    }

    Room room{2};
};

TEST_F(TheDandyInARoom, IsFoughtFromHisEntranceToHisDeathAndBothCopiesAgree) {
    room.On(0, [] { HordeSurvivalBase::GetHordeMode()->StartWave(3); });
    ASSERT_TRUE(room.Until([] { return Dandy::Find() != nullptr; }, 5.0f)) << "the finale brings him on everywhere";
    const int id = room.On(0, [] { return Dandy::Find()->GetView()->ViewId(); });
    room.On(1, [&] { EXPECT_EQ(Dandy::Find()->GetView()->ViewId(), id); });

    // He comes on at a place, the same on both, and shows himself on both.
    ASSERT_TRUE(room.Until([&] { return Dandy::ChestShows(Here(id)); }, 8.0f));
    const std::vector<float> x = room.Each([&] { return Here(id)->Position().x; });
    const std::vector<float> z = room.Each([&] { return Here(id)->Position().z; });
    EXPECT_NEAR(x[0], x[1], 0.05f);
    EXPECT_NEAR(z[0], z[1], 0.05f);

    // A hit lowers both copies once and equally; only the shooter's client counts it.
    bool landed = false;
    for (int i = 0; i < 60 && !landed; ++i) {
        room.On(0, [] { MonsterBase::KillAllMonsters(false, false); });
        const std::vector<float> before = room.Each([&] { return Here(id)->health; });
        ShootEverywhere(id, 40.0f);
        room.Run(0.5f);
        const std::vector<float> after = room.Each([&] { return Here(id)->health; });
        ASSERT_EQ(before[0], before[1]);
        ASSERT_EQ(after[0], after[1]);
        if (after[0] < before[0]) {
            EXPECT_EQ(before[0] - after[0], 40.0f);
            landed = true;
        }
    }
    EXPECT_TRUE(landed);

    // Decoys come out with him, on both.
    EXPECT_TRUE(room.Until(
        [] {
            for (const Ref<Boss>& boss : EntityManager<Boss>::GetEntries()) {
                if (boss && boss->IsActive() && !boss->GetBehavior<DandyBossBehavior>()) return true;
            }
            return false;
        },
        30.0f));

    // Then to the end, shooting whenever he shows: each copy tells its state, or that he has gone.
    std::vector<std::string> last(2), now(2);
    for (int i = 0; i < 600 && (now[0] != "gone" || now[1] != "gone"); ++i) {
        room.On(0, [] { MonsterBase::KillAllMonsters(false, false); });
        ShootEverywhere(id, 60.0f);
        room.Run(0.25f);
        now = room.Each([&] {
            const Ref<Boss> boss = Here(id);
            return boss && boss->GetObject().IsActive() ? Dandy::StateName(boss) : std::string("gone");
        });
        for (size_t c = 0; c < 2; ++c) {
            if (now[c] != "gone") last[c] = now[c];
        }
    }
    EXPECT_EQ(now, (std::vector<std::string>{"gone", "gone"}));
    for (const std::string& state : last) EXPECT_TRUE(state == "Death" || state == "ChargeDeath") << state;
    room.Each([] { EXPECT_NE(HordeSurvivalBase::WaveIndex(), 3) << "his death ends the finale"; });
}

TEST_F(TheDandyInARoom, DropsWhatAPeerMayNotSendAndWhatIsNotAStateAPlaceOrAPose) {
    room.On(0, [] { HordeSurvivalBase::GetHordeMode()->StartWave(1); });
    ASSERT_TRUE(room.Until([] { return Dandy::Find() != nullptr; }, 5.0f));
    const int id = room.On(0, [] { return Dandy::Find()->GetView()->ViewId(); });
    room.Run(1.0f);

    // What only the master decides, from the other player: dropped by the master.
    room.On(1, [&] {
        const Ref<NetView> view = Here(id)->GetView();
        view->Call(&DandyBossBehavior::net_SetState, To::Others, static_cast<int>(EState::Defeated));
        view->Call(&DandyBossBehavior::net_SetSpawnTransform, To::Others, Vec3(40, 40, 40), kIdentity);
        view->Call(&DandyBossBehavior::net_SetCurrentSpawnPoint, To::Others, 4);
    });
    room.Run(0.5f);
    room.On(0, [&] {
        EXPECT_NE(Dandy::Behavior(Here(id)).State(), EState::Defeated);
        EXPECT_GT(Distance(Here(id)->Position(), Vec3(40, 40, 40)), 10.0f);
    });

    // From the master, what is no state, no place and no pose: dropped by the receiver.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    room.On(0, [&] {
        const Ref<NetView> view = Here(id)->GetView();
        view->Call(&DandyBossBehavior::net_SetState, To::Others, 77);
        view->Call(&DandyBossBehavior::net_SetCurrentSpawnPoint, To::Others, 99);
        view->Call(&DandyBossBehavior::net_SetSpawnTransform, To::Others, Vec3(nan, 0, 0), kIdentity);
        // A reflection is anyone's to send, but not at nobody, nor at no place.
        view->Call(&DandyBossBehavior::net_ReflectProjectile, To::Others, 123456, Vec3(0, 1, 0));
        view->Call(&DandyBossBehavior::net_ReflectProjectile, To::Others, PlayerOf(1)->ViewID(), Vec3(nan, 1, 0));
    });
    room.Run(0.5f);
    room.On(1, [&](Stage& stage) {
        EXPECT_TRUE(stage.log.Contains("Dropped the unknown state 77"));
        EXPECT_TRUE(stage.log.Contains("Dropped teleport spot 99 of 5"));
        EXPECT_TRUE(stage.log.Contains("Dropped a spawn pose"));
        EXPECT_TRUE(IsFinite(Here(id)->Position()));
        for (const Ref<Projectile>& projectile : Scenes::FindAll<Projectile>()) {
            EXPECT_FALSE(projectile->Name().starts_with("ReflectedBullet")) << "nothing is sent back";
        }
    });
}

}  // namespace
}  // namespace qh
