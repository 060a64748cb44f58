#pragma once

#include "engine/scene/component.h"

namespace qh {

class ActionFlow;

/// The scene's end menu, which starts its show flow on request.
class UIEndMenu : public Component {
public:
    static void Describe(Type<UIEndMenu>& type);

    static bool IsValid() { return theEndMenu != nullptr; }
    static void Show();

    Ref<ActionFlow> showActions;

    /// The last one created.
    static inline Ref<UIEndMenu> theEndMenu;

private:
    void OnCreate() override;
};

}  // namespace qh
