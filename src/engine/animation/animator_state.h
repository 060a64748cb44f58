#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/types/type.h"

namespace qh {

class Animator;

/// The name of a state, a tag or a parameter: its text, or the hash of that.
struct AnimatorId {
    constexpr AnimatorId(int hash) : hash(hash) {}
    constexpr AnimatorId(std::string_view name) {
        for (const char letter : name) hash = int(uint32_t(hash) * 16777619u ^ uint8_t(letter));
    }
    constexpr AnimatorId(const char* name) : AnimatorId(std::string_view(name)) {}
    AnimatorId(const std::string& name) : AnimatorId(std::string_view(name)) {}

    int hash = 0;  ///< 0 for the empty name
};

/// A state as it plays. All zero where there is none.
struct AnimatorStateInfo {
    bool IsName(AnimatorId name) const { return nameHash != 0 && nameHash == name.hash; }
    bool IsTag(AnimatorId tag) const { return tagHash != 0 && tagHash == tag.hash; }

    int nameHash = 0;
    int tagHash = 0;
    float length = 0.0f;          ///< seconds at the state's own speed, whatever the animator's
    float normalizedTime = 0.0f;  ///< runs on past 1, also when the state does not loop
};

/// The fade that a layer is in.
struct AnimatorTransitionInfo {
    std::string_view from;
    std::string_view to;
    bool anyState = false;  ///< asked for by code or by one of the layer's "any" transitions, not by the state itself
};

/// Code on a state of a controller. Each animator has its own copy, and calls it before it poses the model.
class StateScript {
public:
    static void Describe(Type<StateScript>&) {}
    virtual ~StateScript() = default;

    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
};

}  // namespace qh
