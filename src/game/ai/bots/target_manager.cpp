/*
 * Chooses whom the bots shoot at while a round runs. The round-start event stores the mode and
 * opens the gate for OnFrame, which then scans at random intervals on the master client; a change
 * of ready players scans at once. Each scan branches on the mode: team modes look for the nearest
 * enemy, wave modes for a boss or monster, and these also set the bot's stance. The round's end
 * drops the mode and closes the gate. The avail lists are scratch space, cleared before each use.
 */
#include "game/ai/bots/target_manager.h"

#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/monsters/monster_base.h"
#include "game/bosses/boss.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"

namespace qh {
namespace {

// Square metres taken off a person's distance, so that bots prefer people to bots at about the same range.
constexpr float kPlayerPreference = 25.0f;
// A target this much higher than the bot's own aim makes a wave bot crouch.
constexpr float kCrouchBelowTargetHeight = 2.0f;

// The team modes, whose bots shoot at the nearest enemy.
bool IsTeamMode(GameModeType type) {
    return type == GameModeType::Shootout || type == GameModeType::Robbery;
}

bool IsWaveMode(GameModeType type) {
    return type == GameModeType::Horde || type == GameModeType::Survival;
}

bool IsBossPhase(EBossMetaState state) {
    return state == EBossMetaState::Phase1 || state == EBossMetaState::Phase2 || state == EBossMetaState::Phase3;
}

}  // namespace

void TargetManager::Describe(Type<TargetManager>& type) {
    QH_FIELDS(type, targetScanDelaySecs);
}

void TargetManager::OnEnable() {
    GameMode::OnRoundStarted.Subscribe(this, &TargetManager::GameMode_OnRoundStarted);
    GameMode::OnRoundFinished.Subscribe(this, &TargetManager::GameMode_OnRoundFinished);
    GameMode::OnReadyPlayersChanged.Subscribe(this, &TargetManager::GameMode_OnReadyPlayersChanged);
}

void TargetManager::OnDisable() {
    GameMode::OnRoundStarted.Unsubscribe(this);
    GameMode::OnRoundFinished.Unsubscribe(this);
    GameMode::OnReadyPlayersChanged.Unsubscribe(this);
}

void TargetManager::OnFrame() {
    if (!Network::IsMasterClient() || !currentGameMode || !roundStarted) return;
    // RescanTargets sets the due time to zero, which lets the next frame through.
    if (Time::Now() <= nextTargetScanTime) return;
    UpdateTargets();
    // With the default range the next scan falls due 0.25 to 0.75 seconds from now.
    nextTargetScanTime = Time::Now() + Random::Range(targetScanDelaySecs.x, targetScanDelaySecs.y);
}

void TargetManager::GameMode_OnRoundStarted(Ref<GameMode> gameMode) {
    if (!gameMode) return;
    // Any other mode returns before roundStarted is set, so this event starts no scans for it.
    if (!IsTeamMode(gameMode->currentType) && !IsWaveMode(gameMode->currentType)) {
        Log::Warning("[TargetManager] Warning, OnRoundStarted called on TargetManager for non Shootout game mode!");
        return;
    }
    roundStarted = true;
    currentGameMode = gameMode;
}

void TargetManager::GameMode_OnRoundFinished(Ref<GameMode> /*gameMode*/) {
    currentGameMode = nullptr;
    roundStarted = false;
}

void TargetManager::GameMode_OnReadyPlayersChanged(Ref<GameMode> /*gameMode*/) {
    // This scan ignores the delay and leaves the next due time as it was. UpdateTargets checks for
    // the master client itself, so the event needs no check here.
    if (roundStarted) UpdateTargets();
}

void TargetManager::UpdateTargets() {
    if (!Network::IsMasterClient() || !currentGameMode) return;
    if (IsTeamMode(currentGameMode->currentType)) {
        UpdateShootoutTargets();
    } else if (IsWaveMode(currentGameMode->currentType)) {
        UpdateHordeTargets();
    }
}

void TargetManager::UpdateShootoutTargets() {
    // A copy: setting a target may change who is ready.
    const FastList<Ref<AvatarBase>> ready = currentGameMode->ReadyPlayers();
    for (const Ref<AvatarBase>& avatar : ready) {
        const Ref<AvatarBot> bot = avatar.As<AvatarBot>();
        if (!bot) continue;
        // A bot in the open sticks with a valid target even when another enemy comes nearer; only
        // one in cover chooses afresh.
        if (bot->Target().IsValid() && !bot->InCover()) continue;
        availAvatars.Clear();
        for (const Ref<AvatarBase>& enemy : bot->OtherTeam()) {
            if (enemy && !enemy->IsDead()) availAvatars.Add(enemy);
        }
        if (availAvatars.IsEmpty()) {
            bot->Target().Reset();
            continue;
        }
        const auto key = [&bot](const Ref<AvatarBase>& candidate) {
            const float distance = bot->DistanceSquaredFrom(*candidate);
            // The bonus comes off the squared distance, so it is worth less the farther away the
            // person is. A person at 10 m scores 100 - 25 = 75 and beats a bot at 9 m (81), but
            // loses to one at 8 m (64). Within 5 m the score turns negative, which still sorts
            // correctly.
            return candidate->IsBot() ? distance : distance - kPlayerPreference;
        };
        availAvatars.Sort([&key](const Ref<AvatarBase>& a, const Ref<AvatarBase>& b) {
            const float left = key(a);
            const float right = key(b);
            return left > right ? 1 : left < right ? -1 : 0;
        });
        bot->Target().SetTarget(availAvatars[0]);
    }
}

void TargetManager::UpdateHordeTargets() {
    const Ref<HordeSurvivalBase> horde = HordeSurvivalBase::GetHordeMode();
    const FastList<Ref<AvatarBase>> ready = currentGameMode->ReadyPlayers();
    for (const Ref<AvatarBase>& avatar : ready) {
        const Ref<AvatarBot> bot = avatar.As<AvatarBot>();
        if (!bot) continue;
        // Runs before the choice below, so the stance follows the target left by an earlier scan.
        UpdateHordeBotCoverState(*bot);

        Ref<Boss> boss;
        if (horde && IsBossPhase(horde->BossMetaState())) {
            availBosses.Clear();
            for (const Ref<Boss>& registered : EntityManager<Boss>::GetEntries()) {
                if (registered && !registered->IsDead() && registered->CanBeTargeted()) availBosses.Add(registered);
            }
            // Drawn separately for each bot, so several bots may go for different bosses. The
            // upper bound is exclusive, which keeps the index inside the list.
            if (!availBosses.IsEmpty()) boss = availBosses[Random::Range(0, availBosses.Count())];
        }
        AvatarTarget& target = bot->Target();
        if (boss) {
            // When the boss reports that it has set an override, the bot's ordinary choice is
            // skipped for this scan.
            if (boss->SetOverrideTarget(bot)) continue;
        } else if (target.bossTarget || bot->unmodifiedTargetOverride) {
            // With no boss to aim at, a boss target or override left from a phase is cleared, so
            // that the validity check below cannot hold on to it.
            target.Reset();
            bot->unmodifiedTargetOverride = nullptr;
        }
        if (target.IsValid() && !bot->InCover() && !target.IsStale()) continue;

        Ref<MonsterBase> monster;
        // A living monster that last attacked the bot wins over any nearer one.
        if (bot->lastMonsterAttacker && !bot->lastMonsterAttacker->IsDead()) {
            monster = bot->lastMonsterAttacker;
        } else {
            availMonsters.Clear();
            for (const Ref<MonsterBase>& active : MonsterBase::ActiveMonsters) {
                if (active && !active->IsDead()) availMonsters.Add(active);
            }
            // The first of the nearest, so that ties keep the list's order.
            float nearest = 0.0f;
            for (const Ref<MonsterBase>& candidate : availMonsters) {
                const float distance = bot->DistanceSquaredFrom(candidate->GetObject());
                if (!monster || distance < nearest) {
                    monster = candidate;
                    nearest = distance;
                }
            }
        }
        if (boss && monster) {
            // Yields 0 or 1, so boss and monster have even odds.
            if (Random::Range(0, 2) == 1) {
                target.SetTarget(monster);
            } else {
                target.SetTarget(boss);
            }
        } else if (boss) {
            target.SetTarget(boss);
        } else if (monster) {
            target.SetTarget(monster);
        } else {
            target.Reset();
        }
    }
}

void TargetManager::UpdateHordeBotCoverState(AvatarBot& bot) {
    const AvatarTarget& target = bot.Target();
    if (target.IsValid()) {
        const Ref<Object> aimAt = target.GetAimingTransform();
        const Ref<Object> own = bot.GetAimingTransform();
        // Height of the aim point above the bot's own, with the bot's position standing in when it
        // has no aiming transform. An aim point at 5.0 against 1.5 gives 3.5, and the bot
        // crouches; a target without an aiming transform gives 0, and it stands.
        const float rise = aimAt ? aimAt->Position().y - (own ? own->Position().y : bot.Position().y) : 0.0f;
        bot.ChangeCoverState(
            rise >= kCrouchBelowTargetHeight ? AvatarBot::CoverState::Crouched : AvatarBot::CoverState::Standing,
            false);
    } else if (!bot.unmodifiedTargetOverride) {
        // Reached only without an override: a bot that has one but no valid target keeps its
        // present stance.
        bot.ChangeCoverState(AvatarBot::CoverState::Standing, false);
    }
}

}  // namespace qh
