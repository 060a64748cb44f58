/*
 * Keeps a list of fixed length whose live lines sit at the end, and draws it as one text with a
 * line break after each entry. The static functions hand a line to the single instance, which
 * moves the older lines up and puts the new one last. Each frame counts the live lines down,
 * rebuilds the text and then fades the lines that are near their end. The show flow starts with
 * the first live line, the hide flow when the last one expires.
 */
#include "game/ui/hud/ui_kill_notification.h"

#include "engine/base/text/format.h"
#include "engine/render/text/text_mesh.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"

namespace qh {

const UIKillNotification::NotificationData UIKillNotification::EMPTY{};

void UIKillNotification::Describe(Type<UIKillNotification>& type) {
    QH_FIELDS(type, text, textDisplaySeconds, textFadeOutSeconds, maxTextLines, showActions, hideActions,
              youKilledFormat, youWereKilledByFormat, youDiedFormat, avatarKilledFormat, avatarKilledByWeaponFormat,
              avatarDiedFormat);
}

void UIKillNotification::OnCreate() {
    if (theKillNotification && theKillNotification != this) {
        Log::Error("[UIKillNotification] Duplicate instance found.  Deleting...");
        // A duplicate leaves before it touches the pointer, so its OnDestroy finds another holder
        // there and does not clear it.
        DestroyImmediate(Ref<Component>(this));
        return;
    }
    theKillNotification = this;
    if (text) {
        text->richText = false;  // the lines hold players' names
        text->SetText("");
    }
    // Blank entries count towards this length too, which keeps a single line at the bottom of the
    // feed. A maxTextLines of zero or less gives an empty list, and Add then stores nothing.
    notificationList.assign(size_t(std::max(maxTextLines, 0)), EMPTY);
}

void UIKillNotification::OnDisable() {
    const int lines = int(notificationList.size());
    // With 5 entries and 2 of them live, this clears entries 3 and 4.
    for (int i = lines - activeNotifications; i < lines; ++i) notificationList[size_t(i)] = EMPTY;
    activeNotifications = 0;
}

void UIKillNotification::OnDestroy() {
    if (theKillNotification == this) theKillNotification = nullptr;
}

void UIKillNotification::AddMsgNotification(std::string_view line) {
    if (!theKillNotification || !GameMode::EnableKillNotifications()) return;
    theKillNotification->Add(line);
}

void UIKillNotification::AddKillNotification(Ref<AvatarBase> killer, WeaponType weaponType, Ref<AvatarBase> target) {
    if (!theKillNotification || !GameMode::EnableKillNotifications()) return;
    theKillNotification->Add(ComposeKillLine(*theKillNotification, killer, weaponType, target));
}

std::string UIKillNotification::ComposeKillLine(const UIKillNotification& feed, Ref<AvatarBase> killer,
                                                WeaponType weaponType, Ref<AvatarBase> target) {
    const Ref<AvatarBase> local = AvatarPlayer::GetLocalAvatar();
    const bool noWeapon = weaponType == WeaponType::Undefined;
    std::optional<std::string> line;
    if (!local) return {};
    if (local == killer && target) {
        line = TryFormat(feed.youKilledFormat, target->PlayerName());
    } else if (local == target && killer) {
        line = TryFormat(feed.youWereKilledByFormat, killer->PlayerName());
    } else if (local == target) {
        // The local player died without a killer: the weapon, if there is one, takes the killer's
        // place in the sentence.
        line = noWeapon ? TryFormat(feed.youDiedFormat) : TryFormat(feed.youWereKilledByFormat, weaponType);
    } else if (!target) {
        return {};
    } else if (killer) {
        line = TryFormat(feed.avatarKilledFormat, killer->PlayerName(), target->PlayerName());
    } else if (noWeapon) {
        line = TryFormat(feed.avatarDiedFormat, target->PlayerName());
    } else {
        line = TryFormat(feed.avatarKilledByWeaponFormat, target->PlayerName(), weaponType);
    }
    // A format that could not be filled in gives an empty line, which Add drops.
    return line.value_or(std::string());
}

void UIKillNotification::Add(std::string_view line) {
    if (line.empty()) return;
    // Show tests the number of live lines, so it has to run before that number goes up below.
    Show();
    const int count = int(notificationList.size());
    if (count == 0) return;
    // Moves the live lines up by one. With 5 entries and 2 live, i starts at 3, so entries 3 and 4
    // move to 2 and 3. With all 5 live it starts at 1, and the oldest line, in entry 0, is
    // overwritten.
    for (int i = std::max(count - activeNotifications - 1, 0) + 1; i < count; ++i) {
        notificationList[size_t(i - 1)] = std::move(notificationList[size_t(i)]);
    }
    notificationList[size_t(count - 1)] = {std::string(line), textDisplaySeconds + textFadeOutSeconds, -1, -1};
    activeNotifications = std::min(activeNotifications + 1, count);
}

void UIKillNotification::Show() {
    if (activeNotifications > 0) return;
    if (hideActions) hideActions->StopActions();
    if (showActions) showActions->RestartActions();
}

void UIKillNotification::Hide() {
    if (showActions) showActions->StopActions();
    if (hideActions) hideActions->RestartActions();
}

void UIKillNotification::OnFrame() {
    if (activeNotifications <= 0) return;
    textBuilder.clear();
    bool fading = false;
    for (NotificationData& line : notificationList) {
        if (line.timer > 0.0f) {
            line.timer -= Time::Delta();
            if (line.timer <= 0.0f) {
                line = EMPTY;
                --activeNotifications;
            } else if (line.timer < textFadeOutSeconds) {
                // The range is taken while the text is being put together, since a line's position
                // depends on the lines above it in this same frame.
                line.fadeStartIndex = int(textBuilder.size());
                line.fadeEndIndex = line.fadeStartIndex + int(line.text.size());
                fading = true;
            }
        }
        // An expired entry still adds its line break, so the lines below it keep their height.
        textBuilder += line.text;
        textBuilder += '\n';
    }
    if (text && text->Text() != textBuilder) text->SetText(textBuilder);
    if (activeNotifications <= 0) return Hide();
    // The test for a fade time of zero or less also guards the division below.
    if (!fading || !text || textFadeOutSeconds <= 0.0f) return;
    for (const NotificationData& line : notificationList) {
        if (line.timer <= 0.0f || line.timer >= textFadeOutSeconds) continue;
        // Alpha goes down in steps of 1/255: with 0.25 of 0.5 seconds left, 127.5 is floored to
        // 127, which gives about 0.498.
        const float alpha = std::floor(line.timer * 255.0f / textFadeOutSeconds) / 255.0f;
        text->SetLetterAlpha(line.fadeStartIndex, line.fadeEndIndex + 1, alpha);
    }
}

}  // namespace qh
