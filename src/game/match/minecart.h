#pragma once

#include <vector>

#include "engine/base/math/geometry.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class ActionFlow;
class Collider;
class Renderer;

/// A cart whose looks, colliders and sparks a trigger switches on and off.
class Minecart : public Component {
public:
    static void Describe(Type<Minecart>& type);

    void OnShowRenderers(bool show);

    std::string fxObjectName = "fx_sparks";  ///< the child holding the cart's effects
    bool startHidden = true;

private:
    void OnCreate() override;

    std::vector<Ref<Renderer>> renderers;
    std::vector<Ref<Collider>> colliders;  ///< those without a rigid body of their own
    Ref<Object> fx;
};

/// Shows or hides the cart that runs into it.
class MinecartTrigger : public Component {
public:
    enum class Trigger { On = 0, Off = 1 };

    static void Describe(Type<MinecartTrigger>& type);

    Trigger turnMinecart = Trigger::On;

private:
    void OnTriggerEnter(Collider& other) override;
};

/// Carts that are flushed together. Every group created joins a list and stays in it, also once destroyed.
class MinecartGroup : public Component {
public:
    static void Describe(Type<MinecartGroup>& type);

    static const FastList<Ref<MinecartGroup>>& GetGroups() { return cartGroups; }

    /// Runs the flush flow again, and cancels every popup target among the group's carts.
    void OnFlushCarts();

    Ref<ActionFlow> flushActions;

private:
    void OnCreate() override;

    static inline FastList<Ref<MinecartGroup>> cartGroups;
};

/// A volume that the level switches on to flush every group that stands inside it.
class MinecartFlusher : public Component {
public:
    static void Describe(Type<MinecartFlusher>& type);

private:
    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;

    Bounds cachedBounds;
};

}  // namespace qh
