/*
 * Answers what a given amount of experience has earned by walking the level table upward until a
 * row asks for more than the player has. The component registers itself in a static reference when
 * created, and the static queries read the table through it, so their answers depend on the scene.
 */
#include "game/app/profile/player_unlocks.h"

namespace qh {

void PlayerUnlocks::XPLevel::Describe(Type<XPLevel>& type) {
    QH_FIELDS(type, name, level, XPRequired, unlocks, nextUnlocks);
}

void PlayerUnlocks::Describe(Type<PlayerUnlocks>& type) {
    QH_FIELDS(type, levels);
}

int PlayerUnlocks::MaxLevel() {
    constexpr int kWithoutTable = 10;
    return playerUnlocks && !playerUnlocks->levels.empty() ? playerUnlocks->levels.back().level : kWithoutTable;
}

PlayerUnlocks::Progress PlayerUnlocks::QueryLevelForXP(PlayerProfile::Character, int xp) {
    if (!playerUnlocks) return {.level = 1};
    Progress progress;
    for (const XPLevel& row : playerUnlocks->levels) {
        // With rows at 0, 100 and 300, an xp of 150 stops at the third row and gives the second
        // row's level, minXP 100 and maxXP 300.
        if (xp < row.XPRequired) return {progress.level, progress.minXP, row.XPRequired};
        progress = {row.level, row.XPRequired};
    }
    return progress;
}

void PlayerUnlocks::QueryForXP(PlayerProfile::Character character, int xp, FastList<CharacterVariation>& avail,
                               FastList<CharacterVariation>& locked) {
    if (!playerUnlocks) return;
    const auto addOwn = [character](const std::vector<CharacterVariation>& variations, auto& list) {
        for (const CharacterVariation variation : variations) {
            if (PlayerProfile::GetCharacterFromVariation(variation) == character) list.Add(variation);
        }
    };
    avail.Clear();
    locked.Clear();
    for (const XPLevel& row : playerUnlocks->levels) {
        if (xp < row.XPRequired) break;
        addOwn(row.unlocks, avail);
        // Available looks add up from row to row, but the coming ones are replaced, so just those
        // of the highest level reached remain.
        locked.Clear();
        addOwn(row.nextUnlocks, locked);
    }
}

}  // namespace qh
