/*
 * Switches an object between looks by turning objects on and off and swapping shared materials. A
 * switch withdraws the current state, shows the new one, and then raises the event. OnCreate has
 * to run before a switch, because it works out the IDs that lookups compare and hides every state.
 */
#include "game/presentation/effects/visual_states.h"

#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "game/core/game_utils.h"
#include "game/core/pools/scene_pool.h"

namespace qh {

void VisualState::VisualStateMaterial::Describe(Type<VisualStateMaterial>& type) {
    QH_FIELDS(type, TargetRenderer, OverrideMaterial, MaterialSlot);
}

bool VisualState::VisualStateMaterial::IsUsable() const {
    return TargetRenderer && OverrideMaterial && MaterialSlot >= 0 &&
           MaterialSlot < std::ssize(TargetRenderer->SharedMaterials());
}

void VisualState::Describe(Type<VisualState>& type) {
    QH_FIELDS(type, Name, VisualRoot, Visuals, Materials);
}

void VisualState::Init() {
    ID = VisualStates::GetID(Name);
    // This comes before m_Initialized is set, so it hides the objects but leaves the materials
    // alone. Nothing has been recorded in OriginalMaterial yet, and writing it back would empty
    // the slots.
    Withdraw(nullptr);
    m_Initialized = true;
}

void VisualState::Show() {
    GameUtils::SetActiveSelf(VisualRoot, true);
    for (const Ref<Object> visual : Visuals) GameUtils::SetActiveSelf(visual, true);
    for (VisualStateMaterial& swap : Materials) {
        if (!swap.IsUsable()) continue;
        swap.OriginalMaterial = swap.TargetRenderer->SharedMaterial(swap.MaterialSlot);
        swap.TargetRenderer->SetSharedMaterial(swap.OverrideMaterial, swap.MaterialSlot);
    }
}

void VisualState::Withdraw(const VisualState* next) {
    if (!next || next->VisualRoot != VisualRoot) GameUtils::SetActiveSelf(VisualRoot, false);
    for (const Ref<Object> visual : Visuals) GameUtils::SetActiveSelf(visual, false);
    if (!m_Initialized) return;
    for (const VisualStateMaterial& swap : Materials) {
        if (swap.IsUsable()) swap.TargetRenderer->SetSharedMaterial(swap.OriginalMaterial, swap.MaterialSlot);
    }
}

void VisualStates::Describe(Type<VisualStates>& type) {
    QH_FIELDS(type, StartState, RandomStartState, States);
    type.Remote("SetVisualStateByID", &VisualStates::SetVisualStateByID, Sender::Anyone);
}

void VisualStates::OnCreate() {
    for (VisualState& state : States) state.Init();
}

void VisualStates::OnEnable() {
    if (ScenePool::isInitializing) return;
    if (RandomStartState) {
        SetVisualState(GetRandomVisualState());
    } else if (!m_CurrentVisualState) {
        SetVisualState(StartState);
    }
}

void VisualStates::SetVisualState(VisualState* state) {
    if (!state) return;
    // Withdrawing must come before Show. A visual that both states list would otherwise end up
    // hidden, and a slot that both swap would record the old override as its original.
    if (m_CurrentVisualState) m_CurrentVisualState->Withdraw(state);
    m_CurrentVisualState = state;
    state->Show();
    evt_OnStateChanged.Raise(*state);
}

VisualState* VisualStates::GetVisualState(int id) {
    const auto found = std::ranges::find(States, id, &VisualState::ID);
    // If two states share an ID, the first in the list wins. The pointer leads into States, so it
    // lasts only until that vector reallocates.
    return found == States.end() ? nullptr : &*found;
}

VisualState* VisualStates::GetRandomVisualState() {
    return States.empty() ? nullptr : &States[Random::Index(States)];
}

}  // namespace qh
