/*
 * Draws the voice chat panel and handles its boxes. While the panel is visible and a voice manager
 * exists, each frame rebuilds the sorted player list, fills two groups of rows from it and then
 * updates the push-to-talk box. Presses are polled in the same pass through Button, which wants a
 * trigger press and a laser pointer on the box.
 */
#include "game/net/voice/ui_voice_chat_menu.h"

#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/flow/general/on_button.h"
#include "game/hands/hand_controller.h"
#include "game/net/voice/peer_name.h"
#include "game/net/voice/voip_manager.h"
#include "game/ui/match/ui_client_state.h"

namespace qh {
namespace {

// With no left or right pointer active, either hand is accepted.
HandSelect PointingHand() {
    switch (HandController::ActiveLaserPointer()) {
        case HandID::Left: return HandSelect::Left;
        case HandID::Right: return HandSelect::Right;
        default: return HandSelect::Either;
    }
}

// Needs a VoipManager instance, which OnFrame has checked. The local player's box switches the
// microphone, while the others' boxes change the manager's set of muted players.
void ToggleMute(const AvatarBase& player) {
    VoipManager& voip = *VoipManager::Instance();
    if (player.IsLocalPlayer()) return VoipManager::SetMuteMicrophone(!VoipManager::MuteMicrophone());
    if (voip.IsPlayerMuted(player.OwnerPlayer())) return voip.UnmutePlayer(player.OwnerPlayer());
    voip.MutePlayer(player.OwnerPlayer());
}

// The local player also counts as muted while the microphone is unavailable, so the mark can stay
// on after the mute switch is turned off.
bool IsMuted(const AvatarBase& player) {
    if (!player.IsLocalPlayer()) return player.IsMuted();
    return VoipManager::MuteMicrophone() || !VoipManager::Instance()->IsMicrophoneAvailable();
}

// The local player has no incoming voice to judge by, so what is being transmitted counts instead.
bool IsTalking(const AvatarBase& player) {
    return player.IsLocalPlayer() ? VoipManager::Instance()->IsCurrentlyTransmitting() : player.IsTalking();
}

}  // namespace

void UIVoiceChatMenu::Describe(Type<UIVoiceChatMenu>& type) {
    QH_FIELDS(type, showActions, hideActions, buttonClick, speakerOnMaterial, speakerOffMaterial,
              speakerDisabledMaterial, playerNamesTop, speakersTop, muteChecksTop, muteCollidersTop, playerNamesBottom,
              speakersBottom, muteChecksBottom, muteCollidersBottom, pushToTalkCheck, pushToTalkCollider,
              pushToTalkToolip);
}

void UIVoiceChatMenu::Show() {
    if (GameManager::IsTutorialLoaded()) {
        if (visible) Hide();
        return;
    }
    // A repeated call while the panel is open must not start the opening actions again.
    if (!visible && showActions) {
        showActions->RestartActions();
        HandController::SetLaserPointerLayer(true);
    }
    visible = true;
}

// Restarts the hide actions on each call, even when the panel is already closed, so a caller to
// whom that matters checks the visible flag first, as Show does.
void UIVoiceChatMenu::Hide() {
    if (hideActions) {
        hideActions->RestartActions();
        HandController::SetLaserPointerLayer(false);
    }
    visible = false;
}

void UIVoiceChatMenu::OnFrame() {
    if (!visible || !VoipManager::Instance()) return;
    BuildSortedPlayers();
    UpdateUIGroup(0, *playerNamesTop, speakersTop, muteChecksTop, muteCollidersTop);
    UpdateUIGroup(NUM_PLAYERS_PER_GROUP, *playerNamesBottom, speakersBottom, muteChecksBottom, muteCollidersBottom);
    UpdatePushToTalk();
}

void UIVoiceChatMenu::BuildSortedPlayers() {
    sortedPlayers.Clear();
    sortedPlayers.AddRange(AvatarPlayer::allPlayers);
    // A null left in the list would take up a row between the players.
    sortedPlayers.RemoveNulls();
    sortedPlayers.Sort(UIClientState::SortPlayersByLocalPlayerAlwaysFirst);
}

// Fills one group of rows, starting at the given index in the sorted list. With 8 players the
// bottom group starts at index 6, shows indices 6 and 7, and clears its other four rows. Rows past
// the end of the list are still visited, because their marks and icons have to be switched off.
// The names form a single text with one line for each player, in step with the rows.
void UIVoiceChatMenu::UpdateUIGroup(int firstPlayer, TextMesh& names, const Slots<Renderer>& speakers,
                                    const Slots<Object>& checks, const Slots<Collider>& boxes) {
    namesBuilder.clear();
    for (int row = 0; row < NUM_PLAYERS_PER_GROUP; ++row) {
        const int index = firstPlayer + row;
        const Ref<AvatarBase> player = index < sortedPlayers.Count() ? sortedPlayers[index] : nullptr;
        if (player) {
            if (player->IsLocalPlayer()) namesBuilder += "> ";
            // The name is cut before it is escaped, so the cut cannot split an escape, and markup
            // in a name shows as plain text.
            namesBuilder.append(EscapeRichText(PeerName(player->PlayerName()))).push_back('\n');
            if (Button(boxes[row])) ToggleMute(*player);
        }
        const bool muted = player && IsMuted(*player);
        if (checks[row]) checks[row]->SetActive(muted);
        if (!speakers[row]) continue;
        speakers[row]->GetObject().SetActive(player != nullptr);
        if (player) ShowSpeaker(*speakers[row], IsTalking(*player), muted);
    }
    names.SetText(namesBuilder);
}

// The disabled material wins over talking: it covers a muted player, and every player while the
// platform's party chat is in use.
void UIVoiceChatMenu::ShowSpeaker(Renderer& icon, bool talking, bool muted) const {
    const auto& material = muted || VoipManager::UsesPartyVoip() ? speakerDisabledMaterial
                           : talking                             ? speakerOnMaterial
                                                                 : speakerOffMaterial;
    if (icon.SharedMaterial() != material) icon.SetSharedMaterial(material);
}

void UIVoiceChatMenu::UpdatePushToTalk() {
    // A reference, so the press below changes the manager's own setting; the profile, if there is
    // one, gets a copy.
    bool& enabled = VoipManager::PushToTalkEnabled;
    if (Button(pushToTalkCollider)) {
        enabled = !enabled;
        if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) profile->enablePushToTalk = enabled;
    }
    if (pushToTalkCheck) pushToTalkCheck->SetActive(enabled);
    if (!pushToTalkToolip) return;
    const VoipManager& voip = *VoipManager::Instance();
    // Push-to-talk is shown for the hand that does not steer movement: locomotion on the left
    // gives the right-hand tooltip.
    const bool onRight = GameManager::IsLocomotionOnLeftHand();
    pushToTalkToolip->SetText(onRight ? voip.pushToTalkTooltipRight() : voip.pushToTalkTooltipLeft());
}

bool UIVoiceChatMenu::Button(Ref<Collider> box) const {
    using namespace ActionFlowData;
    if (!OnButton::WasPressed(ActionButton::AnyTrigger) || !HandController::PointingAt(PointingHand(), box))
        return false;
    buttonClick.PlayAt(box->Position());
    return true;
}

}  // namespace qh
