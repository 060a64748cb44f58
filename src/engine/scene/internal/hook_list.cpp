/*
 * Calls the three recurring hooks on the components listed for them. Each component stores its
 * place in each list, so leaving needs no search: its entry turns null, and the next Run closes
 * the gaps. Components can therefore leave or join while a pass is under way.
 */
#include "engine/scene/internal/hook_list.h"

namespace qh {

HookList HookList::frame(0, &Component::OnFrame);
HookList HookList::lateFrame(1, &Component::OnLateFrame);
HookList HookList::physicsStep(2, &Component::OnPhysicsStep);

void HookList::Enlist(Component& component) {
    for (HookList* list : {&frame, &lateFrame, &physicsStep}) list->Add(component);
}

void HookList::Delist(Component& component) {
    for (HookList* list : {&frame, &lateFrame, &physicsStep}) list->Remove(component);
}

void HookList::Excuse(Component& component) {
    Remove(component);
    // Must follow Remove, which writes kUnlisted; Add would accept the component again with that.
    component.hookSlots[index] = kExcused;
}

void HookList::Run() {
    if (hasGaps) CloseGaps();
    // The count is fixed beforehand, so a component that joins during the pass waits for the next
    // one.
    for (size_t i = 0, count = members.size(); i < count; ++i) {
        Component* component = members[i];
        if (!component) continue;
        try {
            (component->*hook)();
        } catch (const std::exception& fault) {
            ReportFault(component->DebugName(), fault.what());
        }
    }
}

void HookList::Add(Component& component) {
    int& slot = component.hookSlots[index];
    if (slot != kUnlisted) return;
    slot = static_cast<int>(members.size());
    members.push_back(&component);
}

void HookList::Remove(Component& component) {
    int& slot = component.hookSlots[index];
    if (slot < 0) return;
    members[slot] = nullptr;
    slot = kUnlisted;
    hasGaps = true;
}

void HookList::CloseGaps() {
    std::erase(members, nullptr);
    // Closing [A, null, C] moves C from 2 to 1, and its slot must follow.
    for (size_t i = 0; i < members.size(); ++i) members[i]->hookSlots[index] = static_cast<int>(i);
    hasGaps = false;
}

}  // namespace qh
