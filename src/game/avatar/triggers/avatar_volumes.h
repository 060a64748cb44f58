#pragma once

#include "engine/scene/component.h"
#include "game/core/types/game_types.h"

namespace qh {

class ActionFlow;
class Shader;

/// Kills the local player who walks in, of its team or of any.
class AvatarKillTrigger : public Component {
public:
    static void Describe(Type<AvatarKillTrigger>& type);

    Team team = Team::Undefined;  ///< any

protected:
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
};

/// Gives the character of an avatar that walks in another shader, and runs flows.
class AvatarShaderTrigger : public Component {
public:
    static void Describe(Type<AvatarShaderTrigger>& type);

    std::shared_ptr<Shader> overrideShader;
    bool localPlayerOnly = false;
    Ref<ActionFlow> localPlayerActions;
    Ref<ActionFlow> allPlayerActions;

protected:
    void OnTriggerEnter(Collider& other) override;
};

/// Makes an animated thing tagged "AnimTrigger" that comes in cross-fade to a state.
class AnimationTrigger : public Component {
public:
    static void Describe(Type<AnimationTrigger>& type);

    std::string animState = "Idle";
    float blendTimeSecs = 0.25f;

protected:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace qh
