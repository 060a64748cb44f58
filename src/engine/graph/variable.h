#pragma once

#include "engine/base/math/color.h"
#include "engine/scene/component.h"

namespace qh {

/// One named value of a blackboard. It keeps its type for life.
class Variable : public Tracked {
public:
    /// Null for a type that cannot travel.
    virtual Value GetValue() const = 0;
    /// These two give false, and change nothing, when the type differs.
    virtual bool SetValue(const Value& newValue) = 0;
    virtual bool SetValue(const Variable& other) = 0;

    virtual void Read(const Reader& reader) = 0;
    virtual std::unique_ptr<Variable> Clone(Remap& remap) const = 0;

    std::string name;
};

template <class T>
class VariableOf final : public Variable {
public:
    Value GetValue() const override {
        if constexpr (kTravels) return ToValue(value);
        return {};
    }
    bool SetValue(const Value& newValue) override {
        std::optional<T> typed;
        if constexpr (kTravels) typed = FromValue<T>(newValue);
        if (typed) value = std::move(*typed);
        return typed.has_value();
    }
    bool SetValue(const Variable& other) override {
        const auto* typed = dynamic_cast<const VariableOf*>(&other);
        if (typed) value = typed->value;
        return typed != nullptr;
    }
    void Read(const Reader& reader) override { reader.Into(value); }
    std::unique_ptr<Variable> Clone(Remap& remap) const override {
        auto copy = std::make_unique<VariableOf>();
        copy->name = name;
        Codec<T>::Copy(copy->value, value, remap);
        return copy;
    }

    T value{};

private:
    static constexpr bool kTravels = std::is_enum_v<T> || std::is_convertible_v<T, Value>;
};

/// How content names T: in a blackboard, and as the argument of a generic node.
template <class T>
std::string VariableTypeName() {
    if constexpr (std::is_same_v<T, Ref<Object>>) {
        return "Object";
    } else if constexpr (requires(T ref) { ref.Id(); }) {
        return NameOfType(typeid(decltype(*std::declval<T>())));
    } else {
        return detail::NameOfField(typeid(T));
    }
}

}  // namespace qh
