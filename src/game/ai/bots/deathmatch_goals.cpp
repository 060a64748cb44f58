/*
 * Two goals that steer a bot by pushing and popping entries on its near-term goals. In both,
 * LTEvaluate decides whether the goal belongs there, while Think does the work and pops the goal
 * once it no longer applies. Roaming leads into combat; the weapon goal keeps the bot roaming and
 * hands it a pickup to fetch.
 */
#include "game/ai/bots/deathmatch_goals.h"

#include "game/ai/bots/avatar_bot.h"
#include "game/match/spawning/item_spawner.h"

namespace qh {
namespace {

// An engaged target counts even while it is out of view.
bool Sees(const AvatarBot& bot) {
    return bot.TargetIsVisible() || bot.TargetIsEngaged();
}

void KeepRoaming(AvatarBot& bot) {
    if (bot.CurrentState() != AvatarBot::BotState::Roam) bot.ChangeState(AvatarBot::BotState::Roam);
}

}  // namespace

void RoamGoal::LTEvaluate() {
    bot->NearTermGoals().Push(BotGoal::Roam);
    if (Sees(*bot)) bot->NearTermGoals().Push(BotGoal::Combat);
}

void RoamGoal::Think() {
    // The long-term goals decide: once roaming has left them, the near-term entry goes too.
    if (!bot->LongTermGoals().CheckForGoal(BotGoal::Roam)) {
        bot->NearTermGoals().Pop(BotGoal::Roam);
        return;
    }
    if (Sees(*bot)) {
        bot->NearTermGoals().Push(BotGoal::Combat);
    } else if (bot->CurrentState() == AvatarBot::BotState::Idle ||
               bot->CurrentState() == AvatarBot::BotState::Undefined) {
        bot->ChangeState(AvatarBot::BotState::Roam);
    }
}

void UpgradeWeapon::LTEvaluate() {
    if (bot->CurrentWeaponRating() > ItemRating::Better) {
        bot->NearTermGoals().Pop(BotGoal::UpgradeWeapon);
    } else {
        bot->NearTermGoals().Push(BotGoal::UpgradeWeapon);
    }
}

void UpgradeWeapon::Think() {
    if (bot->CurrentWeaponRating() == ItemRating::Best) {
        bot->NearTermGoals().Pop(BotGoal::UpgradeWeapon);
        return;
    }
    // The delay starts only when a pickup is chosen, so a search that finds nothing repeats on the
    // next Think.
    if (Time::Now() < nextWeaponUpgradeTime || bot->PendingWeaponPickup()) return;
    KeepRoaming(*bot);

    const FastList<Ref<IBotAware>>* items = bot->CurrentSectorItems();
    if (!items) return;
    ItemRating best = bot->CurrentWeaponRating();
    Ref<ItemSpawner> candidate;
    for (const Ref<IBotAware>& item : *items) {
        if (!item || !item->IsAvailable() || item->GetItemType() != ItemType::Item) continue;
        // The comparison is strict: an item merely equal to the held weapon is passed over.
        if (item->GetItemRating() <= best) continue;
        const Ref<Object> object = item->GetItemObject();
        candidate = object ? object->GetComponent<ItemSpawner>() : nullptr;
        best = item->GetItemRating();
    }
    if (!candidate) return;
    KeepRoaming(*bot);
    bot->SetWeaponPickup(candidate);
    nextWeaponUpgradeTime = Time::Now() + weaponUpgradeDelaySecs;
}

}  // namespace qh
