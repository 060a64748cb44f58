#pragma once

#include <memory>
#include <string>

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "game/core/lists/reorderable_list.h"
#include "game/core/types/game_types.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class Material;
class TextMesh;
class Texture;

/// The Robbery panel of the zones on the route: a row of icons, whether the local player's side advances or falls
/// back, a countdown, and the highlight moving on to the next zone. One per level; level scripts drive it through
/// `StartCommand`, and the mode tells it of each zone won.
class UIRobberyZones : public Component {
public:
    enum class Command { Show = 0, Hide = 1, ResetIcons = 2, AdvanceIcons = 3 };

    /// A zone of the route, as the level lists it; the rest is filled when the icons are built.
    struct Zone {
        static void Describe(Type<Zone>& type);

        std::string name = "unnamed";  ///< also the term of the icon's label; matched to zone ids ignoring case
        std::shared_ptr<Texture> zoneImage;
        Ref<Object> transform;  ///< the icon
        Ref<ActionFlow> highlightActions;
        Ref<ActionFlow> unhighlightActions;
        Ref<ActionFlow> resetActions;
        std::shared_ptr<Material> material;  ///< the icon picture's own copy
    };
    using ZoneList = ReorderableList<Zone>;

    static void Describe(Type<UIRobberyZones>& type);

    /// Runs the command on the scene's panel; nothing without one.
    static void StartCommand(Command command);
    /// Kept for scripts; shooting is the mode's to allow.
    static void EnableShooting(bool /*enable*/) {}

    void OnAdvanceLocalPlayer(bool advancing, Team advancingTeam, std::string currentZone);
    /// The index of the first zone of that name, ignoring case; -1, logged, for none.
    int FindZone(std::string_view zoneName) const;
    /// The zone after the current one in list order when advancing, before it when falling back, held at the ends.
    int FindNextZone(bool advancing, int currentZone) const;
    void PlayStinger() const;

    bool RedTeamAdvancing() const { return redTeamAdvancing; }
    bool Mirrored() const { return mirrored; }
    int CachedZone() const { return cachedZone; }
    int CachedNextZone() const { return cachedNextZone; }

    Ref<Object> zoneIconPrefab;
    float spaceBetweenZones = 0.8f;  ///< metres
    std::string startingZone = "undefined";
    float timeBetweenTransitions = 1.0f;  ///< seconds
    bool disableShootingWhenVisible = true;
    Ref<TextMesh> timerText;
    Ref<TextMesh> directionText;
    Ref<TextMesh> actionText;
    Ref<TextMesh> winLoseText;
    SoundRef advancingStinger;
    SoundRef fallingBackStinger;
    std::string advanceText = "ADVANCE";
    std::string fallbackText = "FALLBACK";
    std::string advancingText = "moving up in...";
    std::string fallingBackText = "falling back in...";
    std::string wonBattleText = "Battle Won!";
    std::string lostBattleText = "Battle Lost!";
    ZoneList zoneList;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

    void Run(Command command);
    void InitIcons();
    /// Mirrors the chain, or undoes that, so that it is mirrored exactly while the local player is blue.
    void FollowLocalTeam();
    void Mirror();
    Routine UpdateTimerText();
    Routine StartZoneTransition();

    static inline Ref<UIRobberyZones> theRobberyZoneUI;

    Ref<Object> zoneParent;
    Ref<Object> iconParent;
    Ref<Object> zoneDefeat;
    Ref<Object> zoneGoal;
    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;
    bool cachedAdvancing = true;
    int cachedZone = -1;  ///< an index into `zoneList`, -1 for none
    int cachedNextZone = -1;
    bool redTeamAdvancing = true;
    bool mirrored = false;
};

}  // namespace qh
