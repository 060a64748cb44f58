#pragma once

#include "engine/scene/component.h"

namespace qh {

class AvatarBase;

/// The icon on a name tag that shows while its avatar talks.
class UIAvatarVoiceSpeaker : public Component {
public:
    static void Describe(Type<UIAvatarVoiceSpeaker>& type);

    /// `xOffset` is the local x that puts the icon beside the tag's text.
    void Init(Ref<AvatarBase> avatar, float xOffset);
    bool CanShow() const;

    Ref<Object> speakerObject;

private:
    void OnStart() override;
    void OnFrame() override;
    void OnPlayerTalking(Ref<AvatarBase> player, bool bEnabled);

    Ref<AvatarBase> owner;
};

}  // namespace qh
