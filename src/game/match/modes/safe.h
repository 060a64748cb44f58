#pragma once

#include <memory>

#include "engine/audio/sound.h"
#include "engine/base/math/color.h"
#include "game/core/lists/fast_list.h"
#include "game/net/base_network_object.h"

namespace qh {

class ActionFlow;
class ItemHighlight;
class Material;
class Renderer;
class RotatingHandle;

/// The Robbery safe. Its dial is turned to three numbers in turn, each the other way from the last; then the handle
/// opens the door. The master draws the combination, the client that turns the dial or the handle decides each step,
/// and every client follows the state that it sends.
class Safe : public BaseNetworkObject {
public:
    enum class State {
        AutoAdvance = -1,
        Locked = 0,
        FirstTurnUnlocked = 1,
        SecondTurnUnlocked = 2,
        ThirdTurnUnlocked = 3,
        Opened = 4
    };
    /// Clockwise raises the dial's value, CounterClockwise lowers it.
    enum class Dir { Either = 0, Clockwise = 1, CounterClockwise = 2 };
    enum class Sound { TumblerMiss = 0 };

    static void Describe(Type<Safe>& type);

    /// Draws three numbers into `list`, and sends them to every client when `setCombination` is set.
    void GenerateCombination(FastList<int>& list, bool setCombination);
    /// Sends this combination to every client.
    void SetCombination(int val0, int val1, int val2);
    /// As this client last heard it.
    const FastList<int>& GetCombination() const { return combination; }
    /// AutoAdvance goes to the state after the current one.
    void AdvanceState(State nextState);
    void PlaySound(Sound sound, Vec3 position, float volume);

    State GetState() const { return state; }
    int ComboIndex() const { return comboIndex; }
    Dir NextComboDir() const { return nextComboDir; }

    // Remote calls, to all; the sender runs them at once.

    void OnSetCombination(int val0, int val1, int val2);
    void OnAdvanceState(int nextState);
    void OnHandlePlaySound(int sound, float x, float y, float z, float volume);

    int minComboValue = 1;
    int maxComboValue = 8;  ///< inclusive
    FastList<int> combination{3, 6, 2};
    bool openWithDissolve = false;
    Vec3 openedAngles{0.0f, 130.0f, 0.0f};  ///< the door's local angles, degrees
    float openTime = 1.0f;                  ///< seconds
    Ref<ActionFlow> comboRotatedActions;
    Ref<ActionFlow> comboUnlockedActions;
    Ref<ActionFlow> openedActions;
    Color successColor{0.0f, 1.0f, 0.0f, 1.0f};
    Color failureColor{1.0f, 0.0f, 0.0f, 1.0f};
    Ref<ItemHighlight> dialHighlight;
    Ref<ItemHighlight> handleHighlight;
    bool forceHighlights = true;
    SoundRef tumblerMiss;
    SoundRef tumblerClick01;
    SoundRef tumblerClick02;
    SoundRef tumblerClick03;
    SoundRef tumblerReset;
    SoundRef handleUnlocked;
    SoundRef safeOpenSound;

private:
    void OnCreate() override;
    void OnDestroy() override;

    void OnDialStep(RotatingHandle& handle, float angle);
    void OnHandleCompleted(RotatingHandle& handle);
    void ResetDial();
    void LockDial(bool dialLocked);
    void SetHighlights(bool dialOn, bool handleOn);
    void SetEmission(float level);
    void Flash(Color color);
    void DelayedHandleUnlockedSound();

    Ref<RotatingHandle> combo;
    Ref<RotatingHandle> handle;
    Ref<Object> door;
    State state = State::Locked;
    int comboIndex = 0;
    Dir nextComboDir = Dir::Either;
    int lastComboValue = -1;
    float lastComboAngle = -1.0f;
    bool comboRotated = false;
    Vec3 startingDoorAngles{0.0f};
    std::vector<Ref<Renderer>> doorRenderers;
    std::shared_ptr<Material> doorMaterial;
    std::shared_ptr<Material> defaultMaterial;
    Color defaultGlowColor = kBlack;
};

}  // namespace qh
