#pragma once

#include "engine/graph/variable.h"

namespace qh {

/// The name of a blackboard variable, and the variable once it has been found.
class Binding {
public:
    /// In variable mode, whether or not a variable is named.
    bool IsBound() const { return bound; }
    /// In variable mode with no variable named.
    bool IsUnset() const { return bound && path.empty(); }
    /// For messages: "$name" for a variable, "$" for none named, "constant" for a value of its own.
    std::string Text() const { return bound ? "$" + path : "constant"; }

protected:
    /// Takes "$name", "$global/name" or "$"; gives false for anything else, which is a constant.
    bool ReadBinding(const Reader& reader);
    void CopyBinding(const Binding& other, Remap& remap);

    /// Null when no variable is named. A missing or mistyped one is a fault, once, and null as well.
    Variable* Resolve(const std::type_info& variableType) const;

    bool bound = false;

private:
    std::string path;
    Ref<Object> home;
    mutable Ref<Variable> found;
    mutable bool reported = false;
};

/// A field of a node or link: a constant, or a blackboard variable that is read at each use and written through.
/// A `Bindable<Ref<SomeComponent>>` binds to an Object variable, and gives that object's component.
template <class T>
class Bindable : public Binding {
public:
    Bindable() = default;
    Bindable(T constant) : constant(std::move(constant)) {}

    /// For a field that is meant to name a variable, and starts without one.
    static Bindable Unset() {
        Bindable bindable;
        bindable.bound = true;
        return bindable;
    }

    decltype(auto) Get() const {
        const Stored* variable = Find();
        if constexpr (kIsComponent) {
            using Target = std::remove_reference_t<decltype(*constant)>;
            if (!variable) return T(constant);
            return variable->value ? variable->value->template GetComponent<Target>() : T();
        } else {
            return static_cast<const T&>(variable ? variable->value : constant);
        }
    }

    void Set(T value) {
        Stored* variable = Find();
        if (!variable) {
            constant = std::move(value);
        } else if constexpr (kIsComponent) {
            variable->value = value ? &value->GetObject() : nullptr;
        } else {
            variable->value = std::move(value);
        }
    }

private:
    friend struct Codec<Bindable>;

    static constexpr bool kIsComponent = requires(T ref) { ref.Id(); } && !std::is_same_v<T, Ref<Object>>;
    using Stored = VariableOf<std::conditional_t<kIsComponent, Ref<Object>, T>>;

    Stored* Find() const { return bound ? static_cast<Stored*>(Resolve(typeid(Stored))) : nullptr; }

    T constant{};
};

template <class T>
struct Codec<Bindable<T>> {
    static void Read(const Reader& reader, Bindable<T>& bindable) {
        if (bindable.ReadBinding(reader)) return;
        reader.Into(bindable.constant);
        if constexpr (std::is_same_v<T, std::string>) {
            if (bindable.constant.starts_with("$$")) bindable.constant.erase(0, 1);
        }
    }
    static void Copy(Bindable<T>& to, const Bindable<T>& from, Remap& remap) {
        to.CopyBinding(from, remap);
        Codec<T>::Copy(to.constant, from.constant, remap);
    }
    static std::string Name() { return Codec<T>::Name() + ", or $variable"; }
};

}  // namespace qh
