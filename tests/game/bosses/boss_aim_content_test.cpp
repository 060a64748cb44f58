#include <set>

#include "engine/audio/play_counts.h"
#include "engine/render/render.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_aim_poser.h"
#include "game/core/entity_manager.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/net/net_manager.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A boss that shoots, in the level that he fights in, and the aims of his that his clips turn on.
struct Shooter {
    std::string scene;
    std::set<std::string> profiles;
    std::string shotSound;
};

void PrintTo(const Shooter& shooter, std::ostream* out) {
    *out << shooter.scene;
}

class ABossThatShoots : public testing::TestWithParam<Shooter> {};

/// Offline, with the local player ready and out of harm's way: past the boss's entrance, his last and fiercest wave
/// runs while the dead are cleared away. Each of his shots raises his gun onto the player, blending in, and lowers it
/// after.
TEST_P(ABossThatShoots, RaisesHisGunOntoThePlayerAsHeFiresAndLowersItAfter) {
    Stage stage;
    stage.Load(GetParam().scene);
    NetManager::TakeOffline();
    stage.Run(1.5f);
    const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
    ASSERT_TRUE(player);
    // He aims at the player alone: the level's bots stay out.
    HordeSurvivalBase::GetHordeMode()->SetAllowBots(false);
    HordeSurvivalBase::GetHordeMode()->SetAvatarReady(player->ViewID(), true, Team::Undefined, true);
    ASSERT_TRUE(stage.RunUntil([] { return HordeSurvivalBase::WaveIndex() == 0; }, 20.0f));
    const auto boss = [] {
        for (const Ref<Boss>& each : EntityManager<Boss>::GetEntries()) {
            if (each && each->IsActive() && each->GetAimPoser()) return each;
        }
        return Ref<Boss>();
    };
    ASSERT_TRUE(stage.RunUntil([&] { return boss() != nullptr; }, 10.0f)) << "he comes on";
    ASSERT_TRUE(stage.RunUntil([&] { return boss() == nullptr; }, 15.0f)) << "and goes after his entrance";
    HordeSurvivalBase::GetHordeMode()->StartWave(3);

    std::set<std::string> aimedWith;
    float nearest = 100.0f;  // metres from the aim to the player's chest, once the aim has blended in
    int lowered = 0;
    bool wasAiming = false;
    bool pictured = false;
    for (int frame = 0; frame < 72 * 120 && (lowered < 2 || aimedWith.size() < GetParam().profiles.size()); ++frame) {
        if (frame % 18 == 0) {
            player->SetInvulnerable(true);
            MonsterBase::KillAllMonsters(false, false);
        }
        stage.Step();
        const Ref<Boss> shooter = boss();
        const Ref<BossAimPoser> poser = shooter ? shooter->GetAimPoser() : nullptr;
        if (!poser) continue;
        const bool aiming = poser->IsEnabled();
        if (aiming) {
            aimedWith.insert(poser->CurrentProfile()->Name);
            if (poser->IKWeight() >= 0.99f) {
                const Vec3 chest = player->Position() + Vec3(0.0f, 1.2f, 0.0f);
                nearest = std::min(nearest, Distance(poser->SatelliteAimTarget()->Position(), chest));
                // For the eye: with QUILLHAVEN_PICTURE=FILE.png the first full aim is kept there.
                if (const char* file = std::getenv("QUILLHAVEN_PICTURE"); file && !pictured) {
                    pictured = Render::StartOffScreen() && Render::SaveScreenshot(file, 1280, 720);
                }
            }
        } else if (wasAiming) {
            EXPECT_TRUE(stage.RunUntil([&] { return !poser->IsEnabled() && poser->IKWeight() == 0.0f; }, 1.0f))
                << "his arm comes down once the shot is over";
            ++lowered;
        }
        wasAiming = aiming;
    }
    EXPECT_EQ(aimedWith, GetParam().profiles) << "the aims his clips turn on";
    EXPECT_GE(lowered, 2) << "he aimed and lowered his gun, shot after shot";
    EXPECT_LT(nearest, 0.75f) << "the aim goes to the player, within its spread";
    EXPECT_GT(Sounds::PlayCounts().count(GetParam().shotSound), 0u) << "his shots are heard";
}

INSTANTIATE_TEST_SUITE_P(Content, ABossThatShoots,
                         testing::Values(Shooter{"theater_horde", {"Pistol", "Charged"}, "guns/revolver_shot"},
                                         Shooter{"saloon_horde", {"Shotgun"}, "long_guns/shotgun_blast"}),
                         [](const auto& info) { return info.param.scene; });

}  // namespace
}  // namespace qh
