#pragma once

#include "engine/audio/sound.h"
#include "game/match/game_mode.h"

namespace qh {

/// A small one-on-one duel placed in a level: two players ready up, a clock strikes after a random stand-off, and the
/// first to shoot the other wins. The round starts as the last duelist readies, ends at the first kill, and comes
/// round again by itself; each duelist readies anew for every round.
class MiniDuel : public GameMode {
public:
    /// The values travel.
    enum class MiniGameMsg { StartDuel = 100, DisableShooting = 101 };

    static void Describe(Type<MiniDuel>& type);

    void ActivateGameMode() override;
    /// On the master only.
    bool CheckEndRound() override;
    HandModelChange GetDefaultHandModel() override { return HandModelChange::SelectedCharacter; }
    bool OnEnableShooting(bool /*enable*/, Ref<AvatarBase> /*shooter*/) override { return allowShooting; }
    void OnRequestRespawn(int viewID, int teamIdx, int currentSpawnIdx) override;
    void OnWaitingForPlayers() override;
    void OnRoundStart() override;
    void OnRoundOver() override;
    void AddReadyPlayer(Ref<AvatarBase> avatar) override;
    void RemoveReadyPlayer(Ref<AvatarBase> avatar, bool disconnecting) override;
    void OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                        float scoreMultiplier) override;
    /// The master's draw, on every client.
    virtual void OnMiniGameMessage(MiniGameMsg msg);

    void ShowWaitingForDuelists(bool show);
    bool AllowShooting() const { return allowShooting; }

    int numDuelists = 2;                   ///< ready players that start a round; one fewer kills end it
    Vec2 delayBeforeShooting{3.0f, 4.0f};  ///< seconds of stand-off, a range
    float respawnDelaySecs = 4.0f;         ///< with colocation on
    float delayBeforeShowingWaitingSecs = 2.0f;
    Ref<ActionFlow> showWaitingForDuelistsActions;
    Ref<ActionFlow> hideWaitingForDuelistsActions;
    Ref<ActionFlow> startDuelActions;  ///< restarted at the draw
    SoundRef bothPlayersReady;
    SoundRef clockStrike;
    SoundRef playerWon;
    SoundRef playerDefeated;

protected:
    void OnCreate() override;

private:
    void DelayedWaitingSetup();
    void DelayedStartDuel();
    void PlayGlobalSound(const SoundRef& sound) const;
    bool LocalAvatarReady() const;

    bool allowShooting = false;
};

}  // namespace qh
