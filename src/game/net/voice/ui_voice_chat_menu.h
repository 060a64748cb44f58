#pragma once

#include <array>

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class Material;
class Renderer;
class TextMesh;

/// The panel that opens with the pause menu: who is talking, a box to mute each player, and one for push-to-talk.
class UIVoiceChatMenu : public Component {
public:
    static constexpr int NUM_PLAYERS_PER_GROUP = 6;

    /// One for each row of a group. Any may be missing.
    template <class T>
    using Slots = std::array<Ref<T>, NUM_PLAYERS_PER_GROUP>;

    static void Describe(Type<UIVoiceChatMenu>& type);

    bool IsVisible() const { return visible; }
    /// In the tutorial it stays closed.
    void Show();
    void Hide();

    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;
    SoundRef buttonClick;
    std::shared_ptr<Material> speakerOnMaterial;
    std::shared_ptr<Material> speakerOffMaterial;
    std::shared_ptr<Material> speakerDisabledMaterial;

    Ref<TextMesh> playerNamesTop;
    Slots<Renderer> speakersTop;
    Slots<Object> muteChecksTop;
    Slots<Collider> muteCollidersTop;

    Ref<TextMesh> playerNamesBottom;
    Slots<Renderer> speakersBottom;
    Slots<Object> muteChecksBottom;
    Slots<Collider> muteCollidersBottom;

    Ref<Object> pushToTalkCheck;
    Ref<Collider> pushToTalkCollider;
    Ref<TextMesh> pushToTalkToolip;

private:
    void OnFrame() override;

    void BuildSortedPlayers();
    void UpdateUIGroup(int firstPlayer, TextMesh& names, const Slots<Renderer>& speakers, const Slots<Object>& checks,
                       const Slots<Collider>& boxes);
    void ShowSpeaker(Renderer& icon, bool talking, bool muted) const;
    void UpdatePushToTalk();
    /// Whether the box was pressed in this frame; it clicks if so.
    bool Button(Ref<Collider> box) const;

    bool visible = false;
    FastList<Ref<AvatarBase>> sortedPlayers;
    std::string namesBuilder;  ///< kept for its capacity
};

}  // namespace qh
