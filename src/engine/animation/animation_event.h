#pragma once

#include <string>

#include "engine/scene/object.h"

namespace qh {

/// A call by name at a moment of a clip. The method takes nothing, one of the parameters, or the whole event.
struct AnimationEvent {
    static AnimationEvent Read(const Reader& reader);

    /// Calls the method on every component of the object that has it.
    void SendTo(Ref<Object> receiver) const;
    /// The template that the event names, or null.
    Ref<Object> ObjectParameter() const;

    float time = 0.0f;  ///< seconds into the clip
    std::string method;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string templateName;
};

template <>
struct ValueCodec<AnimationEvent> {
    static Value To(const AnimationEvent& event);
    static std::optional<AnimationEvent> From(const Value& value);
};

}  // namespace qh
