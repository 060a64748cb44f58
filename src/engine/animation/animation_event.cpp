/*
 * Reads animation events from content, calls the method they name on an object's components, and
 * turns events into values and back. The value form is also what lets a method take the whole
 * event as its argument.
 */
#include "engine/animation/animation_event.h"

#include "engine/scene/component.h"
#include "engine/scene/loading/templates.h"

namespace qh {
namespace {

// A method without parameters wins over one with a single parameter. A component that has neither
// is passed over silently, as the event goes to all components of the object.
void Deliver(const AnimationEvent& event, Component& component) {
    const TypeInfo& type = component.GetType();
    if (const MethodInfo* method = type.FindMethod(event.method, 0)) {
        component.CallMethod(*method, {});
        return;
    }
    const MethodInfo* method = type.FindMethod(event.method, 1);
    if (!method) return;
    const auto takes = [&](const Value& argument) { return component.CallMethod(*method, {&argument, 1}); };
    // Stops at the first argument the method accepts, so the order matters: float, int, string,
    // then the whole event.
    if (takes(event.floatParameter) || takes(event.intParameter) || takes(event.stringParameter)) return;
    if (takes(ToValue(event))) return;
    ReportFault(component.DebugName(), event.method + " takes an argument that no animation event has");
}

}  // namespace

AnimationEvent AnimationEvent::Read(const Reader& reader) {
    reader.AllowOnly({"time", "call", "string", "float", "int", "template"});
    AnimationEvent event{reader["time"].As<float>(), reader["call"].Text(), reader.Get<std::string>("string", ""),
                         reader.Get("float", 0.0f),  reader.Get("int", 0),  reader.Get<std::string>("template", "")};
    // Checked only when the key is present, so a missing template fails at loading and not when
    // the event fires.
    if (reader.Find("template") && !Templates::Exists(event.templateName)) reader["template"].Fail("no such template");
    return event;
}

void AnimationEvent::SendTo(Ref<Object> receiver) const {
    if (!receiver) return;
    for (Component& component : receiver->Components()) Deliver(*this, component);
}

Ref<Object> AnimationEvent::ObjectParameter() const {
    return Templates::Find(templateName);
}

// The order of the fields must match the indices in From.
Value ValueCodec<AnimationEvent>::To(const AnimationEvent& event) {
    return Value::List{event.time,           event.method,       event.stringParameter,
                       event.floatParameter, event.intParameter, event.templateName};
}

std::optional<AnimationEvent> ValueCodec<AnimationEvent>::From(const Value& value) {
    const Value::List* fields = value.If<Value::List>();
    if (!fields || fields->size() != 6) return std::nullopt;
    // Copies the field only if the value holds exactly that type, and tells whether it did.
    const auto take = [&]<class T>(size_t index, T& field) {
        const T* content = (*fields)[index].If<T>();
        if (content) field = *content;
        return content != nullptr;
    };
    AnimationEvent event;
    const bool fits = take(0, event.time) && take(1, event.method) && take(2, event.stringParameter) &&
                      take(3, event.floatParameter) && take(4, event.intParameter) && take(5, event.templateName);
    // One field of the wrong type rejects the whole event, so a half-filled one is not returned.
    return fits ? std::optional(event) : std::nullopt;
}

}  // namespace qh
