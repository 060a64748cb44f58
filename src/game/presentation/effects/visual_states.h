#pragma once

#include "engine/scene/component.h"
#include "game/core/name_id.h"

namespace qh {

class Material;
class Renderer;

/// One look of an object: what is shown, and which materials are swapped.
struct VisualState {
    struct VisualStateMaterial {
        static void Describe(Type<VisualStateMaterial>& type);

        bool IsUsable() const;

        Ref<Renderer> TargetRenderer;
        std::shared_ptr<Material> OverrideMaterial;
        int MaterialSlot = 0;
        std::shared_ptr<Material> OriginalMaterial;  ///< what the slot held when the state was last shown
    };

    static void Describe(Type<VisualState>& type);

    void Init();
    void Show();
    /// A root that the next state shares stays active.
    void Withdraw(const VisualState* next);

    std::string Name;
    Ref<Object> VisualRoot;
    std::vector<Ref<Object>> Visuals;
    std::vector<VisualStateMaterial> Materials;

    int ID = 0;
    bool m_Initialized = false;
};

/// Names a state. Content writes the name.
struct VisualStateRef {
    static VisualStateRef Read(const Reader& reader) { return {ReadNameId(reader)}; }

    int ID = 0;
};

/// An object's named looks, of which one is applied at a time. Asking for an unknown one changes nothing.
class VisualStates : public Component {
public:
    static void Describe(Type<VisualStates>& type);

    static int GetID(std::string_view name) { return NameId(name); }

    void SetVisualState(VisualState* state);
    void SetVisualState(std::string_view name) { SetVisualStateByID(GetID(name)); }
    void SetVisualState(VisualStateRef ref) { SetVisualStateByID(ref.ID); }
    void SetVisualStateByID(int id) { SetVisualState(GetVisualState(id)); }

    VisualState* GetVisualState(int id);
    VisualState* GetRandomVisualState();

    /// Also when the same state is applied again.
    Event<const VisualState&> evt_OnStateChanged;

    VisualStateRef StartState;
    bool RandomStartState = false;  ///< on every enable
    std::vector<VisualState> States;

private:
    void OnCreate() override;
    void OnEnable() override;

    VisualState* m_CurrentVisualState = nullptr;
};

}  // namespace qh
