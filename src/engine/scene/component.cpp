/*
 * Switches components, starts and stops their routines, and calls their methods by type
 * information. SetEnabled leaves it to Lifecycle whether a hook is due. The default frame hooks
 * excuse the component from their HookList, so it costs one call per list.
 */
#include "engine/scene/component.h"

#include "engine/scene/internal/hook_list.h"
#include "engine/scene/internal/lifecycle.h"

namespace qh {

void Component::Describe(Type<Component>& type) {
    QH_FIELDS(type, enabled);
}

std::string Component::DebugName() const {
    return fmt::format("{} on \"{}\"", typeInfo->name, object->Path());
}

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    Lifecycle::Reconcile(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!object->IsActive()) {
        Log::Warning("[Component] {} cannot start a routine while its object is inactive.", DebugName());
        return {};
    }
    hasRoutines = true;
    return Routines::Start(this, std::move(routine));
}

void Component::StopRoutines() {
    if (std::exchange(hasRoutines, false)) Routines::StopAll(*this);
}

bool Component::CallMethod(const MethodInfo& method, std::span<const Value> arguments) {
    // The dynamic_cast gives the address of the whole object, from which CastTo can find the
    // declaring type's part.
    void* self = typeInfo->CastTo(*method.declaredBy, dynamic_cast<void*>(this));
    bool fits = self != nullptr;
    // If the method throws, the assignment is never reached and `fits` stays true.
    if (fits) Guarded(this, [&] { fits = method.call(method, self, arguments); });
    return fits;
}

void Component::OnFrame() {
    HookList::frame.Excuse(*this);
}

void Component::OnLateFrame() {
    HookList::lateFrame.Excuse(*this);
}

void Component::OnPhysicsStep() {
    HookList::physicsStep.Excuse(*this);
}

}  // namespace qh
