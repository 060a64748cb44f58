#pragma once

#include "engine/scene/component.h"

namespace qh {

class Animator;
class ItemHighlight;

/// A small animated figure that plays its highlight while the item it watches is held highlighted, and starts an
/// effect from its animation events.
class UIMiniDude : public Component {
public:
    static void Describe(Type<UIMiniDude>& type);

    void AE_PlayFX();
    void AE_PlayFX2();
    bool IsAnimating() const { return animating; }

    Ref<ItemHighlight> itemHighlightToWatch;
    Ref<Object> animFxPrefab;
    Ref<Object> fxPlayPos;
    Ref<Object> fxPlayPos2;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void PlayFX(const Ref<Object>& at);

    Ref<Animator> animator;
    bool animating = false;
};

}  // namespace qh
