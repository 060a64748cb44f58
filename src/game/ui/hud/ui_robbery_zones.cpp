/*
 * Builds a row of icons from `zoneList` and keeps the indices of the current and the next zone in
 * it. `OnAdvanceLocalPlayer` sets those indices, the direction and the labels; the static
 * `StartCommand` later plays them out on the one live panel, so the news has to arrive before the
 * commands that show it. The row is mirrored while the local player is blue, and the indices are
 * mirrored with it, so list order always runs from the defeat marker to the goal marker.
 */
#include "game/ui/hud/ui_robbery_zones.h"

#include "engine/base/text/log.h"
#include "engine/base/text/text.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/texture.h"
#include "engine/render/components/renderer.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/match/modes/robbery.h"

namespace qh {
namespace {

void Start(const Ref<ActionFlow>& flow) {
    if (flow) flow->StartActions();
}

void SetText(const Ref<TextMesh>& text, std::string_view value) {
    if (text) text->SetText(value);
}

}  // namespace

void UIRobberyZones::Zone::Describe(Type<Zone>& type) {
    QH_FIELDS(type, name, zoneImage);
}

void UIRobberyZones::Describe(Type<UIRobberyZones>& type) {
    QH_FIELDS(type, zoneIconPrefab, spaceBetweenZones, startingZone, timeBetweenTransitions, disableShootingWhenVisible,
              timerText, directionText, actionText, winLoseText, advancingStinger, fallingBackStinger, advanceText,
              fallbackText, advancingText, fallingBackText, wonBattleText, lostBattleText, zoneList);
}

void UIRobberyZones::OnCreate() {
    theRobberyZoneUI = this;
    zoneParent = GameUtils::FindChild(&GetObject(), "zones");
    iconParent = GameUtils::FindChild(zoneParent, "icons");
    zoneDefeat = GameUtils::FindChild(zoneParent, "zone_defeat");
    zoneGoal = GameUtils::FindChild(zoneParent, "zone_goal");
    showActions = ActionFlow::Find(&GetObject(), "show");
    hideActions = ActionFlow::Find(&GetObject(), "hide");
    // Comes after the markers are looked up, because it moves them over the ends of the row.
    InitIcons();
    for (std::string* text :
         {&advanceText, &fallbackText, &advancingText, &fallingBackText, &wonBattleText, &lostBattleText}) {
        *text = LocalizedStrings::Localize(*text);
    }
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, [this](Ref<AvatarBase>, Vec3, Vec3) { FollowLocalTeam(); });
    Robbery::OnAdvanceLocalPlayer.Subscribe(this, &UIRobberyZones::OnAdvanceLocalPlayer);
}

void UIRobberyZones::OnDestroy() {
    for (Zone& zone : zoneList) zone.material.reset();
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this);
    Robbery::OnAdvanceLocalPlayer.Unsubscribe(this);
    if (theRobberyZoneUI == this) theRobberyZoneUI = nullptr;
}

void UIRobberyZones::InitIcons() {
    const int count = zoneList.Length();
    // Centres the row on its parent and places it from high x to low: five zones 0.8 apart stand
    // at 1.6, 0.8, 0, -0.8 and -1.6.
    float x = spaceBetweenZones * float(count) * 0.5f - spaceBetweenZones * 0.5f;
    for (Zone& zone : zoneList) {
        // Without a prefab the zones have no icons, but their names and order still serve the zone
        // searches.
        if (!zoneIconPrefab) break;
        Object& icon = Instantiate(*zoneIconPrefab, iconParent);
        icon.SetName(zone.name);
        icon.SetLocalPose(Vec3(x, 0.0f, 0.0f), kIdentity);
        zone.transform = &icon;
        x -= spaceBetweenZones;

        if (const Ref<Object> image = icon.Find("icon/zone_image")) {
            if (const Ref<Renderer> renderer = image->GetComponent<Renderer>()) {
                // The picture is set on the icon's own material, so the icons can each show a
                // different one.
                zone.material = renderer->OwnMaterial();
                if (zone.material) zone.material->SetTexture("_Reflection", zone.zoneImage);
            }
        }
        if (const Ref<TextMesh> label = icon.GetComponentInChildren<TextMesh>(Inactive::Include)) {
            bool found = false;
            const std::string text = Localization::GetLocalizedText(zone.name, found);
            if (!found) {
                Log::Warning("[UIRobberyZones:InitIcons] '{}' was unable to find localized term '{}'", Name(),
                             zone.name);
            }
            // A name without a translation is shown as it is.
            label->SetText(found ? text : zone.name);
        }
        zone.highlightActions = ActionFlow::Find(&icon, "highlight");
        zone.unhighlightActions = ActionFlow::Find(&icon, "unhighlight");
        zone.resetActions = ActionFlow::Find(&icon, "reset");
    }
    // The markers of defeat and of the goal stand over the two ends of the row.
    const auto alignWith = [](const Ref<Object>& marker, const Ref<Object>& icon) {
        if (!marker || !icon) return;
        const Vec3 at = marker->Position();
        // Only x is taken from the icon; the marker keeps its own height and depth.
        marker->SetPosition(Vec3(icon->Position().x, at.y, at.z));
    };
    if (count > 0) {
        alignWith(zoneDefeat, zoneList.First().transform);
        alignWith(zoneGoal, zoneList.Last().transform);
    }
    // Until the mode names a zone, the middle one is current: index 2 of five.
    cachedZone = count > 0 ? count / 2 : -1;
}

// The local player's side.

void UIRobberyZones::OnFrame() {
    // Checked each frame as well as on spawning, so a change of team without a new spawn is
    // followed too.
    FollowLocalTeam();
}

void UIRobberyZones::FollowLocalTeam() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // No local avatar counts as not blue, which puts the row back in its listed order.
    const bool blue = local && local->CurrentTeam() == Team::Blue;
    if (blue != mirrored && zoneList.Length() >= 2) Mirror();
}

void UIRobberyZones::Mirror() {
    // Blue sees its own start on the other side, and the next zone in list order follows the mirrored order.
    const int count = zoneList.Length();
    // Works inwards from both ends; with an odd count the middle zone stays put.
    for (int i = 0; i < count / 2; ++i) {
        Zone& a = zoneList[i];
        Zone& b = zoneList[count - 1 - i];
        if (a.transform && b.transform) {
            const Vec3 at = a.transform->Position();
            a.transform->SetPosition(b.transform->Position());
            b.transform->SetPosition(at);
        }
        // The icons have already traded places, so swapping the records leaves each index at the
        // same spot in the row. The end markers therefore need no move, and a second call restores
        // the first order.
        std::swap(a, b);
    }
    // The indices must follow their zones: of five, 1 becomes 3, while -1 still means none.
    const auto mirrorIndex = [count](int index) { return index < 0 ? index : count - 1 - index; };
    cachedZone = mirrorIndex(cachedZone);
    cachedNextZone = mirrorIndex(cachedNextZone);
    mirrored = !mirrored;
}

// The mode's news.

int UIRobberyZones::FindZone(std::string_view zoneName) const {
    for (int i = 0; i < zoneList.Length(); ++i) {
        if (EqualsIgnoreCase(zoneList[i].name, zoneName)) return i;
    }
    Log::Error("[FindZone] couldn't find '{}'", zoneName);
    return -1;
}

int UIRobberyZones::FindNextZone(bool advancing, int currentZone) const {
    if (currentZone < 0 || currentZone >= zoneList.Length()) {
        Log::Error("[UIRobberyZones] couldn't find player's current zone in the list!");
        return -1;
    }
    // At an end the next zone is the current one: advancing from index 4 of five gives 4 again.
    return std::clamp(currentZone + (advancing ? 1 : -1), 0, zoneList.Length() - 1);
}

void UIRobberyZones::OnAdvanceLocalPlayer(bool advancing, Team advancingTeam, std::string currentZone) {
    Log::Info("[UIRobberyZone] OnAdvanceLocalPlayer({}, {}, {})", advancing, EnumName(advancingTeam), currentZone);
    // The news is stored before it is checked. An unknown zone leaves -1 in both indices, which
    // the icon commands pass over, and the labels keep their earlier text.
    cachedAdvancing = advancing;
    cachedZone = FindZone(currentZone);
    cachedNextZone = cachedZone >= 0 ? FindNextZone(advancing, cachedZone) : -1;
    redTeamAdvancing = advancingTeam == Team::Red;
    if (cachedZone < 0 || cachedNextZone < 0) {
        Log::Error("[UIRobberyZone] ERROR - current zone or next zone were null!");
        return;
    }
    Log::Info("Current Zone: {} Next Zone: {} Advancing Team: {}", zoneList[cachedZone].name,
              zoneList[cachedNextZone].name, EnumName(advancingTeam));
    SetText(directionText, advancing ? advancingText : fallingBackText);
    SetText(actionText, advancing ? advanceText : fallbackText);
    SetText(winLoseText, advancing ? wonBattleText : lostBattleText);
}

void UIRobberyZones::PlayStinger() const {
    (cachedAdvancing ? advancingStinger : fallingBackStinger).Play();
}

// Commands.

void UIRobberyZones::StartCommand(Command command) {
    if (theRobberyZoneUI) theRobberyZoneUI->Run(command);
}

void UIRobberyZones::Run(Command command) {
    switch (command) {
        case Command::Show:
            PlayStinger();
            Start(showActions);
            StartRoutine(UpdateTimerText());
            break;
        case Command::Hide:
            // The mode is told that the advance is over as soon as hiding starts, without waiting
            // for the hide flow. Outside Robbery there is nobody to tell.
            if (const Ref<Robbery> robbery = GameMode::Get<Robbery>()) robbery->OnAdvanceFinished();
            // Ends the endless timer loop, and also a zone transition that is still waiting.
            StopRoutines();
            Start(hideActions);
            break;
        case Command::ResetIcons:
            for (int i = 0; i < zoneList.Length(); ++i) {
                // Lights the current zone and resets the others; with `cachedZone` at -1 every
                // icon is reset.
                Start(i == cachedZone ? zoneList[i].highlightActions : zoneList[i].resetActions);
            }
            break;
        case Command::AdvanceIcons: StartRoutine(StartZoneTransition()); break;
    }
}

// Refreshes the countdown twice a second and has no end of its own; `StopRoutines` in the hide
// command stops it.
Routine UIRobberyZones::UpdateTimerText() {
    if (!timerText) co_return;
    for (;;) {
        timerText->SetText(GameUtils::FormatTime(GameVariablesManager::RoundTimerRemaining()));
        co_await Seconds(0.5f);
    }
}

// By default the old icon fades after 1 second and the new one lights 0.15 seconds later. The
// indices are read and checked after each wait, so a mirroring or fresh news in between is taken
// into account. At an end of the route both steps act on the same icon.
Routine UIRobberyZones::StartZoneTransition() {
    co_await Seconds(timeBetweenTransitions);
    if (cachedZone >= 0 && cachedZone < zoneList.Length()) Start(zoneList[cachedZone].unhighlightActions);
    co_await Seconds(0.15f);
    if (cachedNextZone >= 0 && cachedNextZone < zoneList.Length()) Start(zoneList[cachedNextZone].highlightActions);
}

}  // namespace qh
