#pragma once

#include "engine/scene/component.h"

namespace qh {

/// A logo that spectators see; one switch shows or hides it.
class UISpectatorLogo : public Component {
public:
    static void Describe(Type<UISpectatorLogo>& type);

    /// Nothing without a logo.
    static void Show(bool show);

    bool autohideOnStart = true;
    Ref<Object> parent;

private:
    void OnCreate() override;
    void OnDestroy() override;

    static inline Ref<UISpectatorLogo> thisLogo;
};

}  // namespace qh
