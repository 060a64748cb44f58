/*
 * Plays boss waves offline with one bot beside the local player and checks what the bot aims at,
 * when it takes cover and how the bosses treat it. Each test first calls Open, which readies the
 * two, attaches the target manager that steers the bot and starts the wave until its boss is out.
 * The test then steps frame by frame, waits for a state of the boss and checks the bot in it.
 * Flags record which situations have come up; a loop ends when all its flags are set or its time
 * is up, and the expectations after it turn a situation that never came into a failure.
 */
#include <algorithm>

#include "engine/base/text/log.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "engine/scene/time.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/bots/target_manager.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/bartender/bartender_molotov.h"
#include "game/bosses/boss.h"
#include "game/bosses/dandy_fight.h"
#include "game/bosses/judge/judge_boss_behavior.h"
#include "game/bosses/skeleton/skeleton_boss_behavior.h"
#include "game/bosses/wave_boss.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/net/net_manager.h"
#include "game/weapons/bullets/damageable_projectile.h"
#include "game/weapons/bullets/projectile.h"
#include "game/weapons/props/destructible_cover.h"
#include "support/stage.h"

namespace qh {
namespace {

using CoverState = AvatarBot::CoverState;

/// A level offline with its player and, beside him, a bot of the wave modes, steered as the Shootout steers its own:
/// by the bots' target manager.
class ABotBesideTheBoss : public testing::Test {
protected:
    /// The level's round, and then the wave of that index with its boss out. Bosses, monsters and nobody else hurt
    /// the two.
    void Open(std::string_view scene, int wave, const std::function<void()>& beforeWave = {}) {
        stage.Load(scene);
        NetManager::TakeOffline();
        stage.Run(1.5f);
        player = AvatarPlayer::GetLocalAvatar();
        ASSERT_TRUE(player);
        const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
        ASSERT_TRUE(mode);
        // Uses the mode's own manager if it has one and adds one otherwise, so that two managers
        // do not steer the same bot.
        manager = &GameUtils::AddMissingComponent<TargetManager>(mode->GetObject());
        // The level's own bots stay out of it: the one bot beside the player is this test's.
        mode->SetAllowBots(false);
        mode->SetAvatarReady(player->ViewID(), true, Team::Undefined, true);
        bot = mode->SpawnBot(Templates::Find("Bots/HordeBot"), Team::Undefined).As<AvatarBot>();
        ASSERT_TRUE(bot);
        bot->SetHordeCoopMode();
        // The bot has to be among the ready players before the wave begins: the Dandy's reflect
        // threshold, for one, is checked against a count of two.
        ASSERT_TRUE(stage.RunUntil([&] { return mode->ReadyPlayers().Contains(Ref<AvatarBase>(bot)); }, 2.0f));
        // A round that does not start by itself within 15 seconds is set to started by hand, so
        // this wait is not asserted.
        if (!stage.RunUntil([] { return GameMode::RoundStarted(); }, 15.0f)) {
            mode->SetServerState(GameMode::ServerState::RoundStarted);
        }
        ASSERT_TRUE(stage.RunUntil([] { return HordeSurvivalBase::WaveIndex() >= 0; }, 5.0f));
        Harden();
        // Past an entrance that the level may open with, until its boss has gone for good.
        stage.RunUntil([] { return WaveBoss() != nullptr; }, 6.0f);
        // The wait before this one may run out, as a level need not open with an entrance. This
        // one must succeed: a boss left over from the entrance would be taken by WaveBoss() for
        // the boss of the wave.
        ASSERT_TRUE(stage.RunUntil([] { return EntityManager<Boss>::GetEntries().size == 0; }, 20.0f));
        // Runs after the entrance and before the wave, so that changed settings are in place when
        // the wave's boss comes on.
        if (beforeWave) beforeWave();
        mode->StartWave(wave);
        ASSERT_TRUE(stage.RunUntil([] { return WaveBoss() != nullptr; }, 10.0f));
        ASSERT_EQ(HordeSurvivalBase::WaveIndex(), wave);
        boss = WaveBoss();
    }

    // Sets health and its maximum together, so both stand at full with a million points; hits
    // since the last call are wiped out.
    void Harden() {
        for (const Ref<AvatarBase>& avatar : {Ref<AvatarBase>(player), Ref<AvatarBase>(bot)}) {
            avatar->defaultHealth = avatar->health = 1e6f;
        }
    }

    /// Steps until `done`, keeping the two alive.
    bool Until(const std::function<bool()>& done, float limitSecs) {
        // At 72 frames a second a limit of 1.5 is 108 steps. The condition is tested before each
        // step, so one that already holds costs no time, and a condition that is never true makes
        // this a plain wait.
        for (int frame = 0; frame < static_cast<int>(limitSecs * 72.0f); ++frame) {
            if (done()) return true;
            if (frame % 72 == 0) Harden();
            stage.Step();
        }
        // One more look, for a condition that came true on the last step.
        return done();
    }

    // Declared first and so destroyed last, after the Refs to objects in it are gone. Open fills
    // the Refs; until then they are null.
    Stage stage;
    Ref<AvatarPlayer> player;
    Ref<AvatarBot> bot;
    Ref<TargetManager> manager;
    Ref<Boss> boss;
};

TEST_F(ABotBesideTheBoss, TheJudgeSendsABotUnderCoverFromHisGavelAndAJudgedBotAgainstTheFiringSquad) {
    Open("Courthouse_Horde", 2);
    const Ref<JudgeBossBehavior> judge = boss->GetBehavior<JudgeBossBehavior>();
    using EState = JudgeBossBehavior::EState;
    const auto gavel = [&] {
        const EState state = judge->State();
        return state == EState::FrontGavelAttack || state == EState::BackGavelAttack ||
               state == EState::DirectGavelAttack;
    };
    // The two situations may come in either order, so each has its flag and is skipped once seen.
    bool ducked = false;
    bool judged = false;
    // secs counts the steps of this loop alone. Time spent inside Until comes on top, so the fight
    // can last longer than 400 seconds.
    for (float secs = 0.0f; secs < 400.0f && !(ducked && judged); secs += 1.0f / 72.0f) {
        // A bot that is being judged is left out here, as it stands on the stage then and the
        // branch below deals with it.
        if (!ducked && gavel() && Ref<AvatarBase>(bot) != judge->JudgedPlayer()) {
            // A scan or two, and the bot beside him ducks under the blow.
            ducked = ducked || Until([&] { return bot->CurrentCoverState() == CoverState::Crouched; }, 1.5f);
        }
        if (!judged && judge->State() == EState::JudgmentLoop && judge->JudgedPlayer() == Ref<AvatarBase>(bot)) {
            const Vec3 dock = Scenes::FindObject("Judge/Stage/Dock")->Position();
            EXPECT_LT(Distance(bot->Position(), dock), 0.5f) << "the bot stands on the stage";
            EXPECT_TRUE(Until([&] { return !judge->FiringSquad().empty(); }, 6.0f));
            EXPECT_TRUE(Until(
                [&] {
                    // Held in a local so that the search and the end it is compared with belong to
                    // the same vector.
                    const std::vector<Ref<MonsterBase>> squad = judge->FiringSquad();
                    return std::ranges::find(squad, bot->Target().monsterTarget) != squad.end();
                },
                3.0f))
                << "and fires back at the squad alone";
            // The hearing is over once nobody is judged. The bot, less than 0.5 from the dock
            // during it, must then be more than 3 away within three seconds.
            EXPECT_TRUE(Until([&] { return judge->JudgedPlayer() == nullptr; }, 30.0f));
            EXPECT_TRUE(Until([&] { return Distance(bot->Position(), dock) > 3.0f; }, 3.0f)) << "and comes back";
            EXPECT_TRUE(bot->CanBeTargeted());
            judged = true;
        }
        // With the boss gone or replaced there is nothing left to watch; the flags below decide
        // the result.
        if (WaveBoss() != boss) break;
        boss->health = boss->defaultHealth;  // the bot's own shots are not to end the hearing
        stage.Step();
    }
    EXPECT_TRUE(ducked) << "no gavel attack with the bot beside him";
    EXPECT_TRUE(judged) << "the bot was never judged";
}

TEST_F(ABotBesideTheBoss, ABotAimsAtTheBartendersBottleWaitsForAnEnrageBottleAndTurnsOnHimWhenItFlies) {
    Open("saloon_horde", 1);
    const Ref<BartenderBossBehavior> bartender = boss->GetBehavior<BartenderBossBehavior>();
    // Looks up the current index among his bottles. A missing entry, a bottle that is gone and one
    // already thrown all give null, so a result means a bottle still in his hand.
    const auto inHand = [&]() -> Ref<BartenderMolotov> {
        const auto found = bartender->Molotovs().find(bartender->MolotovIndex());
        if (found == bartender->Molotovs().end() || !found->second || found->second->HasBeenThrown) return nullptr;
        return found->second;
    };
    bool sawWaiting = false;
    bool sawThrowToBoss = false;
    // Not every bottle makes the bot wait, so up to thirty are watched until one has shown both
    // the waiting and the turn on him.
    for (int bottles = 0; bottles < 30 && !(sawWaiting && sawThrowToBoss); ++bottles) {
        // Between bottles he cannot be picked: a bot that aimed at him lets him go.
        ASSERT_TRUE(Until([&] { return bartender->Molotovs().empty(); }, 20.0f));
        // Called by hand, so that the checks see targets chosen for this very moment and do not
        // hang on the manager's own timing.
        manager->UpdateTargets();
        EXPECT_FALSE(boss->CanBeTargeted());
        EXPECT_NE(bot->Target().bossTarget, boss) << "bottle " << bottles;
        EXPECT_EQ(bot->unmodifiedTargetOverride, nullptr) << "bottle " << bottles;

        ASSERT_TRUE(Until([&] { return inHand() != nullptr; }, 30.0f)) << "no bottle in his hand";
        // Kept apart from inHand(), which gives null as soon as the bottle is thrown, while the
        // checks below still ask about this one.
        const Ref<BartenderMolotov> bottle = inHand();
        manager->UpdateTargets();
        EXPECT_TRUE(boss->CanBeTargeted()) << "with a bottle in his hand he can be";
        EXPECT_EQ(bot->unmodifiedTargetOverride, Ref<Object>(&bottle->GetObject())) << "the bot aims at the bottle";
        // Waiting shows as no valid target, although the override already points at the bottle.
        const bool waiting = !bot->Target().IsValid();
        if (!waiting) {
            EXPECT_EQ(bot->Target().bossTarget, boss);
            continue;
        }
        EXPECT_EQ(bottle->DamageType(), EDamageType::Enraging) << "a bot waits on an enrage bottle only";
        sawWaiting = true;
        if (!Until([&] { return bottle->HasBeenThrown; }, 10.0f)) continue;  // shot or dropped in his hand
        // UpdateTargets is not called first here, unlike above: the turn has to come with the
        // throw itself, not with the manager's next choice.
        EXPECT_EQ(bot->Target().bossTarget, boss) << "the moment it flies, the bot turns on him";
        sawThrowToBoss = true;
    }
    EXPECT_TRUE(sawWaiting) << "the bot never waited on an enrage bottle";
    EXPECT_TRUE(sawThrowToBoss);

    // The bot's own shot at a bottle in his hand counts here, as the master's: it bursts there and enrages him.
    ASSERT_TRUE(Until([&] { return inHand() != nullptr && inHand()->DamageType() == EDamageType::Enraging; }, 120.0f));
    const Ref<BartenderMolotov> bottle = inHand();
    // The bot is named as the shooter, so the hit is credited to it.
    DamageParams shot(bot, WeaponType::Punisher, 30.0f, bot->Position(), bottle->Position());
    bottle->OnDamaged(shot);
    EXPECT_TRUE(Until([&] { return bartender->State() == BartenderBossBehavior::EState::EnragedAttack; }, 1.0f));
}

TEST_F(ABotBesideTheBoss, ABotDucksTheSkeletonsMaceAimsAtTheCasketAndShootsTheOrbsThatLeaveItToHealHimALittle) {
    Open("spookytown_horde", 2, [] {
        // The tomb-rot attack as soon as he has been hurt a little, and for long.
        std::vector<Ref<SkeletonBossBehavior>> skeletons = Scenes::FindAll<SkeletonBossBehavior>(Inactive::Include);
        // The template is changed along with the skeletons placed in the level, so the settings
        // hold whichever of them the wave's boss comes from.
        skeletons.push_back(Templates::Find("Bosses/Skeleton/SkeletonBoss")->GetComponent<SkeletonBossBehavior>());
        for (const Ref<SkeletonBossBehavior>& skeleton : skeletons) {
            // Every phase gets the same values, so it does not matter which one the wave puts him
            // in.
            for (auto& phase : skeleton->PhaseAttackRandomization) {
                phase.HiddenTimeoutShort = 1.0f;
                phase.HiddenTimeoutLong = 1.5f;
                phase.TombRotTimeout = 4.0f;
                phase.TombRotDuration = 20.0f;
                phase.TombRotValidBossHealthPct = 0.99f;
            }
        }
    });
    const Ref<SkeletonBossBehavior> skeleton = boss->GetBehavior<SkeletonBossBehavior>();
    using EState = SkeletonBossBehavior::EState;
    // 0.9 lies below the 0.99 set above, so the tomb-rot attack is open to him from the start. The
    // loop puts him back to 0.9 when he climbs over 0.95, which keeps him below that mark.
    boss->health = boss->defaultHealth * 0.9f;

    bool ducked = false;
    bool aimedAtCasket = false;
    bool shotOrbs = false;
    for (float secs = 0.0f; secs < 300.0f && !(ducked && aimedAtCasket && shotOrbs); secs += 1.0f / 72.0f) {
        // The state alone is not enough: the mace must be in the air and he must be open to harm
        // before the bot is expected to aim at his chest.
        if (!ducked && skeleton->State() == EState::MaceAttack && skeleton->MaceAirborne() && !boss->IsInvulnerable()) {
            manager->UpdateTargets();
            EXPECT_EQ(bot->unmodifiedTargetOverride, boss->GetAimingTransform()) << "the bot aims at his chest";
            ducked = ducked || Until([&] { return bot->CurrentCoverState() == CoverState::CrouchedRight; }, 1.5f);
        }
        if (skeleton->State() == EState::TombRotLoop && skeleton->CurrentCasket()) {
            const Ref<Object> aimAt = skeleton->CurrentCasket()->GetObject().FindDescendant("AimAt");
            // Who is entombed decides the bot's part. If it is someone else, the bot shoots the
            // casket; if it is the bot itself, the branch below has it shoot the orbs.
            if (!aimedAtCasket && skeleton->TombRotPlayer() != Ref<AvatarBase>(bot)) {
                manager->UpdateTargets();
                EXPECT_EQ(bot->unmodifiedTargetOverride, aimAt) << "the bot shoots at the casket";
                aimedAtCasket = true;
            } else if (!shotOrbs && skeleton->TombRotPlayer() == Ref<AvatarBase>(bot) &&
                       skeleton->LeechOrbCount() > 0) {
                // Entombed itself, the bot stands and shoots the newest orb, which only it can bring down.
                manager->UpdateTargets();
                // A target that is neither null nor the casket should be an orb; the component
                // asserted below confirms it.
                EXPECT_NE(bot->unmodifiedTargetOverride, nullptr);
                EXPECT_NE(bot->unmodifiedTargetOverride, aimAt);
                EXPECT_TRUE(Until([&] { return bot->CurrentCoverState() == CoverState::Standing; }, 1.5f));
                // Read after the wait, because newer orbs may have left the casket in the meantime
                // and the override may have moved on to one of them.
                const Ref<Object> orb = bot->unmodifiedTargetOverride;
                const Ref<DamageableProjectile> target = orb ? orb->GetComponent<DamageableProjectile>() : nullptr;
                ASSERT_TRUE(target);
                DamageParams shot(bot, WeaponType::Punisher, 10.0f, bot->Position(), orb->Position());
                target->OnDamaged(shot);
                EXPECT_FALSE(orb->IsActive()) << "the bot's shot brings the orb down";
                // An orb that reaches him heals him by a fiftieth of his health, not a player's share; the bot,
                // steered no more, lets the next ones through.
                manager->SetEnabled(false);
                // The manager is switched off first, or it could set the override and target
                // again. With both cleared the bot leaves the coming orbs alone.
                bot->unmodifiedTargetOverride = nullptr;
                bot->Target().Reset();
                const float before = boss->health;
                EXPECT_TRUE(Until([&] { return boss->health > before; }, 4.0f)) << "an orb got through";
                // The wait ends on the first frame with more health, so the gain is that of the
                // first orb to arrive. With a maximum of 1000 and a share of 0.02 it would be 20.
                EXPECT_NEAR(boss->health - before, boss->defaultHealth * skeleton->LeechAmountForBots, 0.5f);
                shotOrbs = true;
            }
        }
        if (WaveBoss() != boss) break;
        // Enough from the player to keep him below the mark, never enough to finish him.
        if (boss->health > boss->defaultHealth * 0.95f) boss->health = boss->defaultHealth * 0.9f;
        stage.Step();
    }
    EXPECT_TRUE(ducked) << "no mace in the air with the bot beside him";
    EXPECT_TRUE(aimedAtCasket) << "no casket rose for the player";
    EXPECT_TRUE(shotOrbs) << "the bot was never entombed";
}

// Counts by the start of the name, so any ending after it is accepted. The caller compares two
// counts, which lets bullets already in the air do no harm.
int ReflectedBullets() {
    return static_cast<int>(std::ranges::count_if(Scenes::FindAll<Projectile>(), [](const Ref<Projectile>& bullet) {
        return bullet->Name().starts_with("ReflectedBullet");
    }));
}

TEST_F(ABotBesideTheBoss, TheDandySendsABotsBulletBackAtItAndTheBotLetsHimGo) {
    Open("theater_horde", 1);
    DandyBossBehavior& dandy = Dandy::Behavior(boss);
    using EState = DandyBossBehavior::EState;
    // Searches the records by their Phase member for the one of Phase1; the end check below must
    // pass before the record is read.
    const auto record = std::ranges::find(dandy.PhaseAttackRandomization, EBossMetaState::Phase1,
                                          &DandyBossBehavior::SAttackRandomization::Phase);
    ASSERT_NE(record, dandy.PhaseAttackRandomization.end());
    // Two ready players double the threshold: a record of 100 would give 200.
    EXPECT_EQ(dandy.DamageToStartReflect(), record->DamageAccumStartReflect * 2.0f)
        << "the bot counts among the ready players";

    bool reflected = false;
    // Up to 90 seconds of frames, not counting the waits inside the reflect branch.
    for (int frame = 0; frame < 90 * 72 && !reflected; ++frame) {
        if (dandy.State() == EState::Reflect && Dandy::ChestShows(boss)) {
            // Past the parasol's opening, the bot that shoots him has its bullet sent back.
            Until([] { return false; }, record->ReflectStartDelay + 0.1f);
            // The wait took time and he may have left the reflect state meanwhile; then the loop
            // goes on to his next reflect.
            if (dandy.State() != EState::Reflect) continue;
            // Set by hand, so that the empty target checked after the shot is a change caused by
            // it.
            bot->Target().SetTarget(boss);
            // Both values are taken just before the shot, so earlier reflected bullets and earlier
            // damage do not count.
            const int before = ReflectedBullets();
            const float health = boss->health;
            ASSERT_TRUE(Dandy::Shoot(boss, bot, 40.0f));
            EXPECT_EQ(boss->health, health) << "no harm to him";
            EXPECT_EQ(bot->Target().bossTarget, nullptr) << "the bot stops shooting into the parasol";
            EXPECT_TRUE(Until([&] { return ReflectedBullets() == before + 1; }, 1.0f)) << "its bullet comes back";
            EXPECT_EQ(boss->GetTarget(), Ref<Damageable>(bot)) << "at the bot";
            reflected = true;
        } else if (frame % 18 == 0 && dandy.State() == EState::NormalAttack) {
            // The player's shots, one every 18 frames or four a second, build up the damage that
            // makes him open the parasol.
            Dandy::Shoot(boss, player, 60.0f);
        }
        // This loop steps the stage itself, so it repeats the hardening that Until does.
        if (frame % 72 == 0) Harden();
        stage.Step();
    }
    EXPECT_TRUE(reflected) << "he never opened his parasol";
}

}  // namespace
}  // namespace qh
