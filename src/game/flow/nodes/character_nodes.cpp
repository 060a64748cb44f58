#include "engine/audio/lip_sync_player.h"
#include "engine/base/math/random.h"
#include "engine/xr/controllers.h"
#include "game/ai/npcs/lip_sync.h"
#include "game/ai/npcs/undertaker.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh::ActionFlowData {
namespace {

// The characters of the hub and the tutorial, directed on this client alone.

using Sequence = std::shared_ptr<LipSyncSequence>;

/// A skip press: the right hand's first face button, in this frame.
bool SkipPressed() {
    return Controllers::WentDown(Controller::Right, Button::One);
}

template <class T>
Ref<T> FindOn(const ActionTarget& target) {
    const Ref<Object> object = target.Get();
    return object ? object->GetComponentInChildren<T>(Inactive::Include) : nullptr;
}

/// Acts on the character that `targetActor` names; without one it logs and completes all the same.
template <class Self>
struct CharacterNode : ActionNode {
    static void Describe(Type<Self>& type) { QH_FIELDS(type.template Base<ActionNode>(), targetActor); }

    Status OnExecute() override {
        const Ref<NPC> npc = FindOn<NPC>(targetActor);
        if (!npc) {
            Log::Error("[{}] ERROR: Invalid NPC specified on {}", NameOfType(typeid(Self)), GetActionName());
            return MarkCompleted();
        }
        return static_cast<Self*>(this)->Act(*npc);
    }

    ActionTarget targetActor;
};

/// Command an NPC character to look at a particular transform + offset
struct NPCLookAt : CharacterNode<NPCLookAt> {
    static void Describe(Type<NPCLookAt>& type) {
        CharacterNode::Describe(type);
        QH_FIELDS(type, lookAtTarget, rotateToTarget, offset);
    }

    Status Act(NPC& npc) {
        npc.SetLookAtTrackingTransform(lookAtTarget.Get());
        npc.SetRotateToTarget(rotateToTarget.Get());
        npc.SetLookAtTrackingOffset(offset.Get());
        return MarkCompleted();
    }

    Bindable<Ref<Object>> lookAtTarget;
    Bindable<bool> rotateToTarget{false};
    Bindable<Vec3> offset{kZero};
};

/// Command an NPC character to look at the camera
struct NPCLookAtCamera : CharacterNode<NPCLookAtCamera> {
    static void Describe(Type<NPCLookAtCamera>& type) {
        CharacterNode::Describe(type);
        QH_FIELDS(type, offset, rotateToTarget, eyesOffset);
    }

    Status Act(NPC& npc) {
        npc.SetLookAtTrackingTransform(CameraTracker::_transform());
        npc.SetRotateToTarget(rotateToTarget.Get());
        npc.SetLookAtTrackingOffset(offset.Get());
        npc.SetLookAtEyesOffset(eyesOffset.Get());
        return MarkCompleted();
    }

    Bindable<Vec3> offset{kZero};
    Bindable<bool> rotateToTarget{false};
    Bindable<Vec3> eyesOffset{kZero};
};

/// Command an NPC character to point at a particular transform
struct NPCPointAt : CharacterNode<NPCPointAt> {
    enum class PointAt { LeftHand, RightHand };

    static void Describe(Type<NPCPointAt>& type) {
        CharacterNode::Describe(type);
        QH_FIELDS(type, pointAtTarget, hand);
    }

    Status Act(NPC& npc) {
        if (hand == PointAt::LeftHand) {
            npc.SetLeftHandTrackingTransform(pointAtTarget.Get());
        } else {
            npc.SetRightHandTrackingTransform(pointAtTarget.Get());
        }
        return MarkCompleted();
    }

    Bindable<Ref<Object>> pointAtTarget;
    PointAt hand = PointAt::LeftHand;
};

/// Command an NPC character to play the specified animation state
struct NPCPlayAnim : CharacterNode<NPCPlayAnim> {
    static void Describe(Type<NPCPlayAnim>& type) {
        CharacterNode::Describe(type);
        QH_FIELDS(type, animName);
    }

    Status Act(NPC& npc) {
        npc.PlayAnim(animName);
        return MarkCompleted();
    }

    std::string animName;
};

/// Command an NPC character to play a random animation state
struct NPCPlayRandomAnim : CharacterNode<NPCPlayRandomAnim> {
    static void Describe(Type<NPCPlayRandomAnim>& type) {
        CharacterNode::Describe(type);
        QH_FIELDS(type, animNames);
    }

    Status Act(NPC& npc) {
        if (animNames.empty()) return FailWith("NPCPlayerRandomAnim] missing animNames!");
        npc.PlayAnim(animNames[Random::Index(animNames)]);
        return MarkCompleted();
    }

    std::vector<std::string> animNames;
};

/// Spawn a weapon on the NPC
struct NPCSpawnWeapon : CharacterNode<NPCSpawnWeapon> {
    Status Act(NPC& npc) {
        npc.SpawnWeapon();
        return MarkCompleted();
    }
};

/// Enable or disable chatter comments from an NPC character
struct NPCEnableComments : CharacterNode<NPCEnableComments> {
    static void Describe(Type<NPCEnableComments>& type) {
        CharacterNode::Describe(type);
        QH_FIELDS(type, enable);
    }

    Status Act(NPC& npc) {
        npc.SetAllowComments(enable);
        return MarkCompleted();
    }

    bool enable = false;
};

/// Play a random or sequential VO lipsync data file on an NPC character
struct NPCChatter : ActionNode {
    static void Describe(Type<NPCChatter>& type) { QH_FIELDS(type.Base<ActionNode>(), voDefs, playSequential); }

    Status OnExecute() override {
        if (voDefs.empty()) return MarkFailure();
        int pick = Random::Index(voDefs);
        if (playSequential) {
            pick = std::clamp(nextIdx, 0, int(voDefs.size()) - 1);
            nextIdx = (pick + 1) % int(voDefs.size());
        }
        Undertaker::PlayVO(voDefs[pick]);
        return MarkCompleted();
    }

    std::vector<Sequence> voDefs;
    bool playSequential = true;

private:
    int nextIdx = 0;
};

/// Play a VO lipsync data file on an NPC character. The host speaks it, whoever the target is.
struct NPCPlayVO : ActionWaitNode {
    static void Describe(Type<NPCPlayVO>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), targetActor, voDef, clip, attachTo, priority, canSkip);
    }

    Status OnExecute() override {
        if (IsRunning()) return canSkip && SkipPressed() ? MarkCompleted() : CompleteIfFinished();
        const Ref<Object> target = targetActor.Get();
        if ((!voDef && !clip) || !target) {
            Log::Error("[PlayVO] Missing LipSync or audio clip on {}", target ? target->Name() : std::string());
            return MarkCompleted();
        }
        finishTime = GameTime() + Undertaker::PlayVO(voDef, clip, attachTo) + 0.1f;
        return MarkRunning();
    }

    ActionTarget targetActor;
    Sequence voDef;
    std::shared_ptr<AudioClip> clip;
    Ref<Object> attachTo;
    int priority = 0;
    bool canSkip = true;
};

/// Play a random VO lipsync data file on an NPC character
struct NPCPlayRandomVO : ActionWaitNode {
    static void Describe(Type<NPCPlayRandomVO>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), targetActor, voDefs, priority, canSkip);
    }

    Status OnExecute() override {
        if (IsRunning()) {
            if (IsFinished()) return MarkCompleted();
            if (!canSkip || !SkipPressed()) return status;
            if (cachedLipSync) cachedLipSync->Stop(true);
            return MarkCompleted();
        }
        const Ref<Object> target = targetActor.Get();
        if (voDefs.empty() || !target) return MarkFailure();
        cachedLipSync = FindOn<LipSync>(targetActor);
        if (!cachedLipSync) return FailWith("[NPCPlayRandomVO] Missing LipSync on {}", target->Name());
        finishTime = GameTime() + cachedLipSync->Play(voDefs[Random::Index(voDefs)], priority) + 0.1f;
        return MarkRunning();
    }

    ActionTarget targetActor;
    std::vector<Sequence> voDefs;
    int priority = 0;
    bool canSkip = true;

private:
    Ref<LipSync> cachedLipSync;
};

}  // namespace

void RegisterCharacterNodes() {
    RegisterNodes<NPCLookAt, NPCLookAtCamera, NPCPointAt, NPCPlayAnim, NPCPlayRandomAnim, NPCSpawnWeapon,
                  NPCEnableComments, NPCChatter, NPCPlayVO, NPCPlayRandomVO>();
}

}  // namespace qh::ActionFlowData
