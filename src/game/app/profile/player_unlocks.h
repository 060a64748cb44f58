#pragma once

#include "engine/scene/component.h"
#include "game/app/profile/player_profile.h"
#include "game/core/lists/fast_list.h"

namespace qh {

/// The experience that each level needs, and the looks that it unlocks. The table is the same for every character.
class PlayerUnlocks : public Component {
public:
    struct XPLevel {
        static void Describe(Type<XPLevel>& type);

        std::string name = "Level 1";
        int level = 1;
        int XPRequired = 0;
        std::vector<CharacterVariation> unlocks;
        std::vector<CharacterVariation> nextUnlocks;  ///< shown as coming while this is the highest level reached
    };

    struct Progress {
        int level = 0;
        int minXP = 0;
        int maxXP = 0;  ///< where the next level begins; 0 at the top
    };

    static void Describe(Type<PlayerUnlocks>& type);

    static int MaxLevel();
    /// Level 1 when the scene has no table.
    static Progress QueryLevelForXP(PlayerProfile::Character character, int xp);
    /// Leaves the lists alone when the scene has no table.
    static void QueryForXP(PlayerProfile::Character character, int xp, FastList<CharacterVariation>& avail,
                           FastList<CharacterVariation>& locked);

    std::vector<XPLevel> levels;  ///< by rising XPRequired

private:
    void OnCreate() override { playerUnlocks = this; }

    static inline Ref<PlayerUnlocks> playerUnlocks;
};

}  // namespace qh
