/*
 * Lets the master choose the next mode and map and spreads the choice by remote call. The random
 * and cycling methods pick from the paired lists and end in Announce; OnNextMapRandomized then
 * shows and stores the choice on each receiver. That handler also overwrites the current mode and
 * index, so the next cycling step continues from the last announcement. The pairs must match in
 * length, since one index reads both lists.
 */
#include "game/ui/match/ui_next_map.h"

#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

using enum GameModeType;

// The order here is the cycling order. A mode added here also needs a case in ListsOf, because
// OnCreate dereferences that result unchecked.
constexpr GameModeType kModes[] = {Shootout, Robbery, Horde, Deathmatch, Survival};

std::optional<GameModeType> NextInCycle(GameModeType mode) {
    const auto* found = std::ranges::find(kModes, mode);
    if (found == std::end(kModes)) return std::nullopt;
    // Survival is last and wraps round to Shootout. A mode outside the array, such as Undefined,
    // has no successor and yields nothing.
    return ++found == std::end(kModes) ? kModes[0] : *found;
}

}  // namespace

void UINextMap::Describe(Type<UINextMap>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), mapSwitchSound, gameModeText, mapNameText, shootoutMaps, shootoutMapNames,
              robberyMaps, robberyMapNames, hordeMaps, hordeMapNames, deathmatchMaps, deathmatchMapNames, survivalMaps,
              survivalMapNames);
    type.Remote("OnEnableNextMap", &UINextMap::OnEnableNextMap, Sender::Master)
        .Remote("OnNextMapRandomized", &UINextMap::OnNextMapRandomized, Sender::Master);
}

void UINextMap::OnCreate() {
    BaseNetworkObject::OnCreate();
    if (!netView) Log::Error("[UINextMap] {} needs a NetView to share the next map", GetObject().Path());
    for (const GameModeType mode : kModes) {
        // Reports the first mismatch only. The panel keeps running, and MapsOf later refuses the
        // mismatched mode.
        if (const Maps maps = *ListsOf(mode); maps.shown->size() != maps.levels->size()) {
            Log::Error("[UINextMap] map display names not the same length as the map names!");
            break;
        }
    }
}

void UINextMap::OnEnable() {
    InitCurrentModeAndMap();
}

std::optional<UINextMap::Maps> UINextMap::ListsOf(GameModeType mode) const {
    switch (mode) {
        case Shootout: return Maps{&shootoutMaps, &shootoutMapNames};
        case Robbery: return Maps{&robberyMaps, &robberyMapNames};
        case Horde: return Maps{&hordeMaps, &hordeMapNames};
        case Deathmatch: return Maps{&deathmatchMaps, &deathmatchMapNames};
        case Survival: return Maps{&survivalMaps, &survivalMapNames};
        default: return std::nullopt;
    }
}

std::optional<UINextMap::Maps> UINextMap::MapsOf(GameModeType mode) const {
    const auto maps = ListsOf(mode);
    if (!maps || maps->shown->empty() || maps->shown->size() != maps->levels->size()) return std::nullopt;
    return maps;
}

int UINextMap::FindMapIndex(GameModeType mode, std::string_view level) const {
    const auto maps = ListsOf(mode);
    if (!maps) return -1;
    const std::string wanted = ToLower(level);
    const auto& levels = *maps->levels;
    const auto found = std::ranges::find_if(levels, [&](const std::string& name) { return ToLower(name) == wanted; });
    // A level missing from the list gives 0, while -1 means that the mode has no lists. With
    // levels "Bank" and "Mine", "mine" gives 1 and "Saloon" gives 0. Even an empty list gives 0,
    // so the result alone does not prove that a map exists.
    return found == levels.end() ? 0 : static_cast<int>(found - levels.begin());
}

void UINextMap::InitCurrentModeAndMap() {
    // Takes effect once, as long as no mode is known. The cycling methods call it again in case no
    // game mode was valid when the panel was enabled.
    if (currentGameMode != Undefined || !GameMode::IsValid()) return;
    currentGameMode = GameMode::CurrentGameType();
    const std::string level = GameVariablesManager::LevelNameShort();
    currentMapIdx = FindMapIndex(currentGameMode, level);
    Log::Info("[UINextMap] Current game mode = {} Current game level = {}", EnumName(currentGameMode), level);
}

void UINextMap::SetEnableNextMap(bool enable) {
    if (Network::IsMasterClient() && netView) netView->Call(&UINextMap::OnEnableNextMap, To::All, enable);
}

void UINextMap::RandomizeNextMap(bool randomizeGameMode) {
    if (!Network::IsMasterClient()) return;
    const GameModeType mode =
        randomizeGameMode ? kModes[Random::Range(0, int(std::size(kModes)))] : GameMode::CurrentGameType();
    const auto maps = MapsOf(mode);
    // A mode with unusable lists ends the attempt; no other mode is drawn in its place.
    if (!maps) return;
    Announce(mode, Random::Range(0, int(maps->shown->size())));
}

void UINextMap::CycleNextMode() {
    if (!Network::IsMasterClient()) return;
    InitCurrentModeAndMap();
    const auto next = NextInCycle(currentGameMode);
    if (!next) return;
    // The mode moves on before its lists are checked, so a mode without usable maps cannot block
    // the cycle. If Robbery has none, one call from Shootout reaches it silently and the next
    // announces Horde.
    currentGameMode = *next;
    currentMapIdx = 0;
    if (MapsOf(currentGameMode)) Announce(currentGameMode, 0);
}

void UINextMap::CycleNextMap() {
    if (!Network::IsMasterClient()) return;
    InitCurrentModeAndMap();
    const auto maps = MapsOf(currentGameMode);
    if (!maps) return;
    const int count = static_cast<int>(maps->shown->size());
    // With three maps the index runs 0, 1, 2, 0. An index of -1 or one past the end also restarts
    // at 0, which keeps the list access in Announce within range.
    currentMapIdx = currentMapIdx + 1 >= count || currentMapIdx < 0 ? 0 : currentMapIdx + 1;
    Announce(currentGameMode, currentMapIdx);
}

void UINextMap::Announce(GameModeType mode, int index) {
    // Callers must have had a result from MapsOf for this mode and pass an index inside its lists;
    // neither is checked again here.
    const Maps maps = *MapsOf(mode);
    if (netView)
        netView->Call(&UINextMap::OnNextMapRandomized, To::All, mode, (*maps.shown)[index], (*maps.levels)[index]);
}

void UINextMap::OnEnableNextMap(bool enable) {
    Log::Info("[UINextMap] Received OnEnableNextMap = {}", ToText(enable));
    GameVariablesManager::SetEnableNextMap(enable);
}

void UINextMap::OnNextMapRandomized(GameModeType nextGameMode, const std::string& nextMap,
                                    const std::string& nextMapName) {
    // The mode arrives over the network and may be no member of the enum, so it is checked before
    // anything is shown or stored.
    if (!IsEnumMember(nextGameMode)) return;
    Log::Info("[NextMap] Next game mode: {} Next map: {}", EnumName(nextGameMode), nextMapName);
    mapSwitchSound.PlayAt(Position());
    if (gameModeText) gameModeText->SetText(ToUpper(EnumName(nextGameMode)));
    if (mapNameText) mapNameText->SetText(ToUpper(nextMap));

    currentGameMode = nextGameMode;
    GameVariablesManager::SetNextGameMode(nextGameMode);
    // The index is looked up in this client's own lists by level name. Of the two strings, nextMap
    // is the display name and nextMapName the level name, so they must not be swapped in the calls
    // around this line.
    currentMapIdx = FindMapIndex(nextGameMode, nextMapName);
    GameVariablesManager::SetNextMapName(nextMap);
    GameVariablesManager::SetNextLevelName(nextMapName);
    if (Platform::IsRoomOwner()) WriteRoomInfo(nextGameMode, nextMapName);
}

void UINextMap::WriteRoomInfo(GameModeType mode, const std::string& level) {
    Online::DataStore entries{{"gamemode", EnumName(mode)}};
    switch (mode) {
        case Shootout:
        case Deathmatch: entries["killcount"] = std::to_string(GameVariablesManager::KillCount()); break;
        case Robbery: entries["killsperarea"] = std::to_string(GameVariablesManager::KillsPerArea()); break;
        case Horde:
        case Survival: entries["friendlyfire"] = ToText(GameVariablesManager::FriendlyFire()); break;
        // Modes without a rule entry of their own leave before the call below, so the room is not
        // given a half-filled set.
        default: return;
    }
    entries["timelimit"] = ToText(GameVariablesManager::DefaultRoundTimeOut());
    entries["levelname"] = level;
    // The outcome is only logged; the choice stored on this client stands even if the write fails.
    Platform::SetCurrentRoomInfo(std::move(entries), {this, [](bool success) {
                                                          Log::Info("[UINextMap] SetCurrentRoomInfo returned: {}",
                                                                    ToText(success));
                                                          Platform::LogRoomDetails(Platform::CurrentRoom().get());
                                                      }});
}

}  // namespace qh
