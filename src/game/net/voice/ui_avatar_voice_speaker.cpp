/*
 * Switches a name tag's speaker icon by the state of its avatar. Init binds the avatar and
 * subscribes to the talking event that all avatars share. The event and the check in each frame
 * both end in OnPlayerTalking, which ignores other avatars and lets CanShow decide.
 */
#include "game/net/voice/ui_avatar_voice_speaker.h"

#include "game/avatar/avatar_base.h"
#include "game/match/spawning/spawn_point.h"
#include "game/ui/hud/ui_name_tag.h"

namespace qh {

void UIAvatarVoiceSpeaker::Describe(Type<UIAvatarVoiceSpeaker>& type) {
    QH_FIELDS(type, speakerObject);
}

void UIAvatarVoiceSpeaker::Init(Ref<AvatarBase> avatar, float xOffset) {
    owner = avatar;
    const Vec3 place = GetObject().LocalPosition();
    GetObject().SetLocalPosition({xOffset, place.y, place.z});
    // Init may run again for another avatar, and this keeps it from leaving two subscriptions.
    AvatarBase::OnPlayerTalking.Unsubscribe(this);
    AvatarBase::OnPlayerTalking.Subscribe(this, &UIAvatarVoiceSpeaker::OnPlayerTalking);
    OnPlayerTalking(owner, owner->IsTalking());
}

bool UIAvatarVoiceSpeaker::CanShow() const {
    if (!speakerObject || !owner || owner->IsDead() || !owner->IsTalking() || UINameTag::disableNameTags) return false;
    return owner->GetSpawnPoint() && owner->GetSpawnPoint()->enableChatBubbles;
}

void UIAvatarVoiceSpeaker::OnStart() {
    owner = GetComponentInParent<AvatarBase>();
}

// Death, the spawn point and the switch for all tags raise no event.
void UIAvatarVoiceSpeaker::OnFrame() {
    // Passing true leaves the decision to CanShow, so the icon of a dead or silent avatar goes off
    // here too.
    if (owner) OnPlayerTalking(owner, true);
}

void UIAvatarVoiceSpeaker::OnPlayerTalking(Ref<AvatarBase> player, bool bEnabled) {
    if (speakerObject && player == owner) speakerObject->SetActive(bEnabled && CanShow());
}

}  // namespace qh
