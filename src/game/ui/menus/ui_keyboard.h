#pragma once

#include "engine/audio/sound.h"
#include "engine/graph/bindable.h"
#include "engine/scene/component.h"
#include "engine/window/keys.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class Collider;
class Hand;
class TextMesh;
class UIKeyboard;

/// How far a key has gone down.
enum class KeyState { Ready = 0, Pressing = 1, Pressed = 2, Unpressing = 3 };

/// One key of the keyboard, built from its object: its name says whether it is special ("key_sp_" and a key code
/// name) or a digit ("key_num_"); otherwise its caption is its key code name.
class UIKey {
public:
    /// Null when the object's name or caption names no key code.
    static std::optional<UIKey> InitDefault(Ref<Object> keyTransform);
    static std::optional<KeyCode> GetSpecialKeyCode(std::string_view keyName);
    static KeyCode GetShiftedKeyCode(KeyCode keyCode);
    static std::string GetShiftedText(KeyCode keyCode, std::string_view text);

    void Show(bool show) const;
    void Shifted(bool shifted) const;
    void Press(UIKeyboard& keyboard);
    void Unpress(UIKeyboard& keyboard);
    void ClearCurrentKey(UIKeyboard& keyboard) const;

    bool IsReady() const { return keyState == KeyState::Ready; }
    bool IsPressed() const { return keyState == KeyState::Pressed; }
    bool IsMoving() const { return keyState == KeyState::Pressing || keyState == KeyState::Unpressing; }
    bool IsUnpressing() const { return keyState == KeyState::Unpressing; }

    std::string key = "a";
    std::string shiftKey = "A";
    bool isSpecial = false;
    KeyCode keyCode = KeyCode::A;
    KeyCode shiftKeyCode = KeyCode::A;
    KeyState keyState = KeyState::Ready;
    Ref<Object> transform;
    Ref<Collider> collider;
    Ref<TextMesh> textMesh;
    float moveTime = 0.03f;  ///< seconds
};

/// A keyboard in the world that the player types on with the tips of the index fingers. A flow pops it up to edit a
/// text parameter in place; return, or escape with the text as it was, closes it.
class UIKeyboard : public Component {
public:
    static void Describe(Type<UIKeyboard>& type);

    /// Edits `var`, which belongs to `owner` (its value is left alone once the owner has gone), before `target`.
    void PopupKeyboard(Ref<Object> target, Bindable<std::string>* var, const Tracked* owner,
                       Callback<> finishedEditingCallback);
    void Show();
    void Hide(bool immediate);
    void ShiftKeys(bool shifted);
    void ShowKeys(bool show);
    void OnKey(bool pressed, const std::string& keyText);
    void OnSpecialKey(bool pressed, KeyCode keyCode, const std::string& keyText);
    /// A layout file is not read; the keys are the keyboard's children.
    bool LoadXML(std::string_view /*xmlFile*/) { return false; }

    bool IsVisible() const { return visible; }
    bool IsShifted() const { return isShifted; }
    UIKey* CurrentKey() const { return currentKey; }
    void SetCurrentKey(UIKey* key) { currentKey = key; }
    UIKey* CurrentSpecialKey() const { return currentSpecialKey; }
    void SetCurrentSpecialKey(UIKey* key) { currentSpecialKey = key; }
    const FastList<UIKey>& Keys() const { return keys; }

    std::string defaultLanguageCode = "en";
    Vec3 defaultKeyboardScale{0.35f, 0.35f, 0.35f};
    float transitionTime = 0.1f;        ///< seconds
    float delayUntilRepeatSecs = 0.5f;  ///< seconds
    float repeatDelaySecs = 0.25f;      ///< seconds
    SoundRef keyboardShowSound;
    SoundRef keyboardHideSound;
    SoundRef keyboardTapSound;
    std::string depress_haptics = "keyboard_tap";
    bool enableDebug = false;

private:
    void OnCreate() override;
    void OnFrame() override;
    /// The edited text, or null without a parameter or once its owner has gone.
    Bindable<std::string>* Text() const;
    void Tap(const Ref<Object>& finger) const;
    Routine KeyRepeat(std::string keyText);
    Routine BackspaceRepeat();
    bool Released(UIKey* key, const Ref<Object>& finger) const;

    Ref<Object> rightFingerTip, leftFingerTip;
    Ref<Hand> rightHand, leftHand;
    UIKey* currentKey = nullptr;
    UIKey* currentSpecialKey = nullptr;
    Ref<Object> currentFinger, currentSpecialFinger;
    float pressDistance = 0.01f;     ///< metres
    float unpressDistance = 0.005f;  ///< metres
    bool visible = false;
    bool isShifted = false;
    float nextKeyTime = 0.0f;  ///< game time
    float delayBetweenKeys = 0.075f;
    Bindable<std::string>* textVar = nullptr;
    Ref<const Tracked> textOwner;
    std::string initialValue;
    Callback<> onFinishedEditing;
    FastList<UIKey> keys;
    std::map<const Collider*, int> colliderToKey;
    std::map<std::string, int, std::less<>> keyNameToKey;
};

/// A key on its own, that goes down under a finger and comes up again, and types nothing.
class UIKey2 : public Component {
public:
    static void Describe(Type<UIKey2>& /*type*/) {}

    KeyState State() const { return keyState; }

private:
    void OnStart() override;
    void OnFrame() override;

    Ref<Object> finger, rightFingerTip, leftFingerTip;
    Ref<Collider> collider;
    KeyState keyState = KeyState::Ready;
    float pressDistance = 0.015f;    ///< metres
    float unpressDistance = 0.003f;  ///< metres
    float moveTime = 0.03f;          ///< seconds
};

}  // namespace qh
