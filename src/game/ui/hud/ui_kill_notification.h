#pragma once

#include "engine/scene/component.h"
#include "game/core/types/weapon_type.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class TextMesh;

/// The scene's kill feed: at most `maxTextLines` lines on one text, the newest at the bottom, each at full alpha for
/// `textDisplaySeconds` and then fading out. It shows lines only in modes that allow kill notifications.
class UIKillNotification : public Component {
public:
    /// One line of the feed. While it fades, the indices are its first byte in the composed text and the position of
    /// its line break.
    struct NotificationData {
        std::string text;
        float timer = -1.0f;  ///< seconds left, display and fade together
        int fadeStartIndex = -1;
        int fadeEndIndex = -1;
    };
    static const NotificationData EMPTY;

    static void Describe(Type<UIKillNotification>& type);

    static void AddMsgNotification(std::string_view text);
    /// A line from the local player's point of view; `weaponType` Undefined means no weapon.
    static void AddKillNotification(Ref<AvatarBase> killer, WeaponType weaponType, Ref<AvatarBase> target);
    /// The line that the rules give, or empty.
    static std::string ComposeKillLine(const UIKillNotification& feed, Ref<AvatarBase> killer, WeaponType weaponType,
                                       Ref<AvatarBase> target);
    static Ref<UIKillNotification> Instance() { return theKillNotification; }

    void Add(std::string_view line);
    /// The show flow runs only while no line is live.
    void Show();
    void Hide();

    const std::vector<NotificationData>& Lines() const { return notificationList; }
    int ActiveNotifications() const { return activeNotifications; }

    Ref<TextMesh> text;
    float textDisplaySeconds = 5.0f;
    float textFadeOutSeconds = 0.5f;
    int maxTextLines = 5;
    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;
    std::string youKilledFormat = "You killed {0}";
    std::string youWereKilledByFormat = "You were killed by {0}";
    std::string youDiedFormat = "You died";
    std::string avatarKilledFormat = "{0} killed {1}";
    std::string avatarKilledByWeaponFormat = "{0} killed by {1}";
    std::string avatarDiedFormat = "{0} died";

private:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;

    static inline Ref<UIKillNotification> theKillNotification;

    std::vector<NotificationData> notificationList;
    int activeNotifications = 0;
    std::string textBuilder;  ///< kept for its capacity
};

}  // namespace qh
