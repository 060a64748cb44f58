/*
 * Turns finger-tip touches on the keys of a floating keyboard into edits of a bound string.
 * OnCreate builds a UIKey for each usable child, PopupKeyboard binds the text and shows the keys,
 * and OnFrame first releases held keys whose finger has moved away, then looks for a new touch.
 * Press and Unpress move the key and call back into OnKey or OnSpecialKey, which edit the text and
 * start or stop the repeat routines. Two slots, one of them for special keys, let Shift be held
 * while a letter is pressed. UIKey2 is a single key that tracks its own press without a keyboard.
 */
#include "game/ui/menus/ui_keyboard.h"

#include "engine/base/enum.h"
#include "engine/base/text/text.h"
#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/tween/tween.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/haptics_manager.h"
#include "game/hands/pointers/finger_tip.h"

namespace qh {
namespace {

constexpr float kPressedDepth = -0.01f;  ///< metres, local y
constexpr std::string_view kSpecialPrefix = "key_sp_";
constexpr std::string_view kDigitPrefix = "key_num_";
constexpr std::string_view kTab = "   ";

std::optional<KeyCode> KeyCodeNamed(std::string_view name) {
    for (const EnumMember& member : EnumMembers<KeyCode>()) {
        if (EqualsIgnoreCase(member.name, name)) return KeyCode(member.value);
    }
    return std::nullopt;
}

// A tween already running on the key is cancelled first, so a quick release doesn't fight the
// press. The target y is absolute in local space, so keys are expected to rest at 0: they go to
// -0.01 when pressed and come back to 0.
void MoveKey(const Ref<Object>& key, float y, float secs, Callback<> onDone) {
    if (!key) return;
    Tweens::Cancel(key);
    Vec3 to = key->LocalPosition();
    to.y = y;
    Tweens::MoveLocal(*key, to, secs).OnComplete(std::move(onDone));
}

/// How far the finger tip is from the key, outside the box that bounds it.
float DistanceFromKey(const Ref<Object>& finger, const Ref<Collider>& collider) {
    // A missing finger or collider counts as infinitely far, which makes Released true, so a held
    // key is let go when its finger is gone.
    if (!finger || !collider) return kInfinity;
    return std::sqrt(collider->GetBounds().SqrDistance(finger->Position()));
}

/// Whether the finger tip's forward ray meets the collider this close.
bool Touches(const Ref<Object>& finger, const Ref<Collider>& collider, float within) {
    return finger && collider && collider->Raycast({finger->Position(), finger->Forward()}, within).has_value();
}

void RemoveLastCharacter(std::string& text) {
    if (text.empty()) return;
    // Steps back over UTF-8 continuation bytes so that a whole code point goes, not part of one.
    // For "aé", bytes 61 C3 A9, end moves from 2 to 1, and erasing from there leaves "a".
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
}

}  // namespace

std::optional<KeyCode> UIKey::GetSpecialKeyCode(std::string_view keyName) {
    return KeyCodeNamed(keyName);
}

KeyCode UIKey::GetShiftedKeyCode(KeyCode keyCode) {
    using enum KeyCode;
    switch (keyCode) {
        case Alpha0: return RightParen;
        case Alpha1: return Exclaim;
        case Alpha2: return At;
        case Alpha3: return Hash;
        case Alpha4: return Dollar;
        case Alpha5: return Alpha5;
        case Alpha6: return Caret;
        case Alpha7: return Ampersand;
        case Alpha8: return Asterisk;
        case Alpha9: return LeftParen;
        default: return keyCode;
    }
}

std::string UIKey::GetShiftedText(KeyCode keyCode, std::string_view text) {
    using enum KeyCode;
    static constexpr std::string_view kDigits[] = {")", "!", "@", "#", "$", "%", "^", "&", "*", "("};
    switch (keyCode) {
        case Quote: return "\"";
        case Comma: return "<";
        case Minus: return "_";
        case Period: return ">";
        case Slash: return "?";
        case Semicolon: return ":";
        case Equals: return "+";
        case LeftBracket: return "{";
        case Backslash: return "|";
        case RightBracket: return "}";
        default: break;
    }
    // Relies on Alpha0 to Alpha9 having consecutive values: Alpha7 gives index 7, which is "&".
    // Letters and whatever else is left fall through to upper case.
    if (keyCode >= Alpha0 && keyCode <= Alpha9) return std::string(kDigits[int(keyCode) - int(Alpha0)]);
    return ToUpper(text);
}

std::optional<UIKey> UIKey::InitDefault(Ref<Object> keyTransform) {
    if (!keyTransform) return std::nullopt;
    UIKey key;
    key.transform = keyTransform;
    key.collider = keyTransform->GetComponent<Collider>();
    key.textMesh = keyTransform->GetComponentInChildren<TextMesh>(Inactive::Include);
    const std::string caption = key.textMesh ? key.textMesh->Text() : "";
    const std::string name = ToLower(keyTransform->Name());
    // The code comes from one of three places. "Key_Sp_Comma" is lower-cased and its rest,
    // "comma", names the code; a "key_num_" key with caption "7" is looked up as "Alpha7"; other
    // keys use the caption itself, so "q" gives Q.
    std::optional<KeyCode> code;
    if (name.starts_with(kSpecialPrefix)) {
        key.isSpecial = true;
        code = GetSpecialKeyCode(std::string_view(name).substr(kSpecialPrefix.size()));
    } else if (name.starts_with(kDigitPrefix)) {
        code = KeyCodeNamed("Alpha" + caption);
    } else {
        code = KeyCodeNamed(caption);
    }
    if (!code) {
        Log::Error("[UIKey] {} names no key", keyTransform->Path());
        return std::nullopt;
    }
    key.keyCode = *code;
    key.shiftKeyCode = GetShiftedKeyCode(*code);
    key.key = caption;
    key.shiftKey = GetShiftedText(*code, caption);
    return key;
}

void UIKey::Show(bool show) const {
    if (transform) transform->SetActive(show);
}

void UIKey::Shifted(bool shifted) const {
    if (textMesh) textMesh->SetText(shifted ? shiftKey : key);
}

void UIKey::Press(UIKeyboard& keyboard) {
    // The key counts as pressed at once, without waiting for the move to end. The keyboard must
    // already have stored the key and its finger, since OnKey and OnSpecialKey play the tap for
    // the current finger.
    keyState = KeyState::Pressing;
    MoveKey(transform, kPressedDepth, moveTime, nullptr);
    keyState = KeyState::Pressed;
    const std::string& text = keyboard.IsShifted() ? shiftKey : key;
    if (isSpecial) {
        keyboard.OnSpecialKey(true, keyCode, text);
    } else {
        keyboard.OnKey(true, text);
    }
}

void UIKey::Unpress(UIKeyboard& keyboard) {
    keyState = KeyState::Unpressing;
    // The key becomes Ready only when it is back up. The callback holds this UIKey's address, so
    // the key must stay where it is in memory until then.
    MoveKey(transform, 0.0f, moveTime, {&keyboard, [this] { keyState = KeyState::Ready; }});
    if (isSpecial) {
        keyboard.OnSpecialKey(false, keyCode, keyboard.IsShifted() ? shiftKey : key);
    } else {
        keyboard.OnKey(false, key);
    }
}

void UIKey::ClearCurrentKey(UIKeyboard& keyboard) const {
    // A special key can sit in either slot, so the second test is not limited to ordinary keys.
    if (isSpecial && keyboard.CurrentSpecialKey() == this) {
        keyboard.SetCurrentSpecialKey(nullptr);
    } else if (keyboard.CurrentKey() == this) {
        keyboard.SetCurrentKey(nullptr);
    }
}

void UIKeyboard::Describe(Type<UIKeyboard>& type) {
    QH_FIELDS(type, defaultLanguageCode, defaultKeyboardScale, transitionTime, delayUntilRepeatSecs, repeatDelaySecs,
              keyboardShowSound, keyboardHideSound, keyboardTapSound, depress_haptics, enableDebug);
}

void UIKeyboard::OnCreate() {
    for (Object& child : GetObject().Children()) {
        std::optional<UIKey> key = UIKey::InitDefault(&child);
        if (!key) continue;
        const bool unique = !colliderToKey.contains(key->collider.Get()) && !keyNameToKey.contains(child.Name());
        if (!unique) {
            Log::Error("[UIKeyboard] {} repeats the name or collider of another key", child.Path());
            continue;
        }
        const int index = keys.Add(std::move(*key));
        colliderToKey[keys[index].collider.Get()] = index;
        keyNameToKey.emplace(child.Name(), index);
    }
    Hide(true);
}

void UIKeyboard::PopupKeyboard(Ref<Object> target, Bindable<std::string>* var, const Tracked* owner,
                               Callback<> finishedEditingCallback) {
    // The starting text is kept for Escape. A null target leaves the keyboard where it is; a null
    // var gives a keyboard that shows and taps but edits nothing.
    textVar = var;
    textOwner = owner;
    initialValue = var ? var->Get() : "";
    onFinishedEditing = std::move(finishedEditingCallback);
    if (target) {
        GetObject().SetPosition(target->Position());
        GetObject().SetRotation(target->Rotation());
    }
    Show();
}

Bindable<std::string>* UIKeyboard::Text() const {
    // Both the variable and its owner must be present. The repeat routines ask again after each
    // wait instead of keeping the pointer, so they notice when this turns null.
    return textVar && textOwner ? textVar : nullptr;
}

void UIKeyboard::Show() {
    const auto hands = HandController::GetHands();
    rightHand = hands.right;
    leftHand = hands.left;
    rightFingerTip = FingerTip::Get(FingerTipType::Right);
    leftFingerTip = FingerTip::Get(FingerTipType::Left);
    ShiftKeys(false);
    ShowKeys(true);
    Tweens::Cancel(&GetObject());
    // OnFrame ignores the fingers until visible turns true, which happens only when the keyboard
    // has reached full size.
    Tweens::Scale(GetObject(), defaultKeyboardScale, transitionTime).OnComplete({this, [this] { visible = true; }});
    keyboardShowSound.PlayAt(Position());
}

void UIKeyboard::Hide(bool immediate) {
    Tweens::Cancel(&GetObject());
    if (immediate) {
        GetObject().SetLocalScale(Vec3{});
        ShowKeys(false);
        visible = false;
    } else {
        // The keys stay active while the keyboard shrinks, and visible stays true, so OnFrame can
        // still release a held key in that time.
        Tweens::Scale(GetObject(), Vec3{}, transitionTime).OnComplete({this, [this] {
                                                                           ShowKeys(false);
                                                                           visible = false;
                                                                       }});
        keyboardHideSound.PlayAt(Position());
    }
    // Called as hiding begins, not when the shrinking ends, so the bound text needs its final
    // value before Hide is called; Escape restores it first.
    onFinishedEditing.CallOnce();
}

void UIKeyboard::ShiftKeys(bool shifted) {
    for (const UIKey& key : keys) key.Shifted(shifted);
    isShifted = shifted;
}

void UIKeyboard::ShowKeys(bool show) {
    for (const UIKey& key : keys) key.Show(show);
}

void UIKeyboard::Tap(const Ref<Object>& finger) const {
    keyboardTapSound.PlayAt(Position());
    const Ref<Hand>& hand = finger && finger == rightFingerTip ? rightHand : leftHand;
    if (hand) HapticsManager::PlayHaptics(depress_haptics, hand->controller);
}

void UIKeyboard::OnKey(bool pressed, const std::string& keyText) {
    if (!pressed) return StopRoutines();
    if (Bindable<std::string>* text = Text()) {
        text->Set(text->Get() + keyText);
        StartRoutine(KeyRepeat(keyText));
    }
    Tap(currentFinger);
}

void UIKeyboard::OnSpecialKey(bool pressed, KeyCode keyCode, const std::string& keyText) {
    using enum KeyCode;
    Bindable<std::string>* text = Text();
    if (!pressed) {
        if (keyCode == Backspace) StopRoutines();
        // Letting go of either Shift clears the shifted state however it was set, so it also ends
        // CapsLock.
        if (keyCode == RightShift || keyCode == LeftShift) ShiftKeys(false);
        return;
    }
    const auto append = [&](std::string_view more) {
        if (text) text->Set(text->Get() + std::string(more));
    };
    switch (keyCode) {
        case Backspace:
            if (text) {
                std::string value = text->Get();
                RemoveLastCharacter(value);
                text->Set(value);
                StartRoutine(BackspaceRepeat());
            }
            break;
        case Tab: append(kTab); break;
        case Escape:
            if (text) text->Set(initialValue);
            Hide(false);
            break;
        case Return: Hide(false); break;
        case Space: append(" "); break;
        case Quote:
        case Comma:
        case Minus:
        case Period:
        case Slash:
        case Semicolon:
        case Equals:
        case LeftBracket:
        case Backslash:
        case RightBracket: append(keyText); break;
        case CapsLock: ShiftKeys(!isShifted); break;
        case RightShift:
        case LeftShift: ShiftKeys(true); break;
        default: break;
    }
    Tap(currentSpecialFinger);
}

Routine UIKeyboard::KeyRepeat(std::string keyText) {
    co_await Seconds(delayUntilRepeatSecs);
    while (true) {
        if (Bindable<std::string>* text = Text()) text->Set(text->Get() + keyText);
        Tap(currentFinger);
        co_await Seconds(repeatDelaySecs);
    }
}

Routine UIKeyboard::BackspaceRepeat() {
    co_await Seconds(delayUntilRepeatSecs);
    float delay = repeatDelaySecs;
    // Taken after the first wait, so the speed-up counts only repeating time. With repeatDelaySecs
    // at 0.1, the wait between deletions is 0.1 s at first, 0.05 s once more than 0.35 s have
    // passed, and 0.035 s after 0.8 s.
    const float start = Time::Now();
    while (true) {
        Bindable<std::string>* text = Text();
        if (!text || text->Get().empty()) co_return;
        std::string value = text->Get();
        RemoveLastCharacter(value);
        text->Set(value);
        const float held = Time::Now() - start;
        if (held > 8.0f * repeatDelaySecs) {
            delay = 0.35f * repeatDelaySecs;
        } else if (held > 3.5f * repeatDelaySecs) {
            delay = 0.5f * repeatDelaySecs;
        }
        Tap(currentSpecialFinger);
        co_await Seconds(delay);
    }
}

bool UIKeyboard::Released(UIKey* key, const Ref<Object>& finger) const {
    // Letting go uses the distance to the bounding box rather than the ray used for touching, so a
    // finger that turns away but stays close keeps the key held.
    return key && DistanceFromKey(finger, key->collider) > unpressDistance;
}

void UIKeyboard::OnFrame() {
    if (enableDebug && Keys::WentDown(KeyCode::Return)) {
        if (visible) {
            Hide(false);
        } else {
            Show();
        }
    }
    if (!visible) return;
    for (auto [slot, finger] :
         {std::pair{&currentKey, currentFinger}, std::pair{&currentSpecialKey, currentSpecialFinger}}) {
        UIKey* key = *slot;
        if (!Released(key, finger)) continue;
        key->Unpress(*this);
        key->ClearCurrentKey(*this);
        nextKeyTime = Time::Now() + delayBetweenKeys;
    }
    // A key in the ordinary slot blocks new presses, while one in the special slot does not, so
    // one finger can hold Shift as the other types. After a release, new presses wait until
    // nextKeyTime has passed.
    if (currentKey || Time::Now() <= nextKeyTime) return;
    for (UIKey& key : keys.Items()) {
        const bool right = Touches(rightFingerTip, key.collider, pressDistance);
        if (key.IsPressed() || (!right && !Touches(leftFingerTip, key.collider, pressDistance))) continue;
        const Ref<Object>& finger = right ? rightFingerTip : leftFingerTip;
        // With Shift held, Backspace finds the special slot taken and goes into the ordinary one.
        if (key.isSpecial && !currentSpecialKey) {
            currentSpecialKey = &key;
            currentSpecialFinger = finger;
        } else {
            currentKey = &key;
            currentFinger = finger;
        }
        key.Press(*this);
        // A frame presses one key at most, so a finger touching two keys takes the first in key
        // order.
        break;
    }
}

void UIKey2::OnStart() {
    rightFingerTip = FingerTip::Get(FingerTipType::Right);
    leftFingerTip = FingerTip::Get(FingerTipType::Left);
    collider = GetComponent<Collider>();
}

void UIKey2::OnFrame() {
    if (keyState == KeyState::Ready) {
        if (Touches(rightFingerTip, collider, pressDistance)) {
            Log::Error("RIGHT FINGER ");
            finger = rightFingerTip;
        } else if (Touches(leftFingerTip, collider, pressDistance)) {
            Log::Error("LEFT FINGER ");
            finger = leftFingerTip;
        }
        // The callback below clears finger together with the return to Ready. If it stayed set,
        // the key would press itself again here without a touch.
        if (!finger) return;
        keyState = KeyState::Pressing;
        MoveKey(&GetObject(), kPressedDepth, moveTime, nullptr);
        keyState = KeyState::Pressed;
    } else if (keyState == KeyState::Pressed && finger) {
        const Vec3 offset = finger->Position() - collider->GetBounds().ClosestPoint(finger->Position());
        const Vec3 direction = Normalized(offset);
        Log::Info(" direction =  ({:.3f}, {:.3f}, {:.3f})", direction.x, direction.y, direction.z);
        if (DistanceFromKey(finger, collider) <= unpressDistance) return;
        // Neither branch handles Unpressing, so a touch is ignored until the key is back up.
        keyState = KeyState::Unpressing;
        MoveKey(&GetObject(), 0.0f, moveTime, {this, [this] {
                                                   keyState = KeyState::Ready;
                                                   finger = nullptr;
                                               }});
    }
}

}  // namespace qh
