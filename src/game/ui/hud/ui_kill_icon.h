#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class TextMesh;

/// Pops up with a sting whenever the local player kills another avatar, naming the victim.
class UIKillIcon : public Component {
public:
    static void Describe(Type<UIKillIcon>& type);

    SoundRef killStingerSound;
    Ref<TextMesh> targetName;
    std::string killedTextFormat = "ui/message/you_killed";
    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLocalPlayerGotKill(Ref<AvatarBase> killer, Ref<AvatarBase> victim);
};

}  // namespace qh
