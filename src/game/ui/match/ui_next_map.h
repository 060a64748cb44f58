#pragma once

#include "engine/audio/sound.h"
#include "game/core/types/game_types.h"
#include "game/net/base_network_object.h"

namespace qh {

class TextMesh;

/// Shows which mode and level come after this match. The master chooses, every client shows and keeps the choice for
/// the next level's flows, and the platform room's owner writes it into the room for those who look for one.
class UINextMap : public BaseNetworkObject {
public:
    static void Describe(Type<UINextMap>& type);

    /// Each of these sends only from the master.
    void SetEnableNextMap(bool enable);
    void RandomizeNextMap(bool randomizeGameMode);
    void CycleNextMode();
    void CycleNextMap();

    GameModeType CurrentGameMode() const { return currentGameMode; }
    int CurrentMapIndex() const { return currentMapIdx; }

    SoundRef mapSwitchSound;
    Ref<TextMesh> gameModeText;
    Ref<TextMesh> mapNameText;
    /// Each pair holds display names and level names, position by position.
    std::vector<std::string> shootoutMaps, shootoutMapNames;
    std::vector<std::string> robberyMaps, robberyMapNames;
    std::vector<std::string> hordeMaps, hordeMapNames;
    std::vector<std::string> deathmatchMaps, deathmatchMapNames;
    std::vector<std::string> survivalMaps, survivalMapNames;

private:
    struct Maps {
        const std::vector<std::string>* shown;
        const std::vector<std::string>* levels;
    };

    void OnCreate() override;
    void OnEnable() override;

    void OnEnableNextMap(bool enable);
    void OnNextMapRandomized(GameModeType nextGameMode, const std::string& nextMap, const std::string& nextMapName);

    /// None for a mode without lists.
    std::optional<Maps> ListsOf(GameModeType mode) const;
    /// None also when the lists are empty or of different lengths, so that nothing can be chosen from them.
    std::optional<Maps> MapsOf(GameModeType mode) const;
    int FindMapIndex(GameModeType mode, std::string_view level) const;
    void InitCurrentModeAndMap();
    void Announce(GameModeType mode, int index);
    void WriteRoomInfo(GameModeType mode, const std::string& level);

    GameModeType currentGameMode = GameModeType::Undefined;
    int currentMapIdx = -1;
};

}  // namespace qh
