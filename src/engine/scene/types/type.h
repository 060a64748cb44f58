#pragma once

#include <tuple>

#include "engine/scene/types/codec.h"

namespace qh {

// The steps of a list macro: each pass of the scanner takes one more element, up to 256 of them.
#define QH_DETAIL_PARENS ()
#define QH_DETAIL_EXPAND(...) QH_DETAIL_EXPAND3(QH_DETAIL_EXPAND3(QH_DETAIL_EXPAND3(QH_DETAIL_EXPAND3(__VA_ARGS__))))
#define QH_DETAIL_EXPAND3(...) QH_DETAIL_EXPAND2(QH_DETAIL_EXPAND2(QH_DETAIL_EXPAND2(QH_DETAIL_EXPAND2(__VA_ARGS__))))
#define QH_DETAIL_EXPAND2(...) QH_DETAIL_EXPAND1(QH_DETAIL_EXPAND1(QH_DETAIL_EXPAND1(QH_DETAIL_EXPAND1(__VA_ARGS__))))
#define QH_DETAIL_EXPAND1(...) QH_DETAIL_EXPAND0(QH_DETAIL_EXPAND0(QH_DETAIL_EXPAND0(QH_DETAIL_EXPAND0(__VA_ARGS__))))
#define QH_DETAIL_EXPAND0(...) __VA_ARGS__
#define QH_DETAIL_EACH(step, owner, ...) __VA_OPT__(QH_DETAIL_EXPAND(QH_DETAIL_EACH_ONE(step, owner, __VA_ARGS__)))
#define QH_DETAIL_EACH_ONE(step, owner, first, ...) \
    step(owner, first) __VA_OPT__(QH_DETAIL_EACH_AGAIN QH_DETAIL_PARENS(step, owner, __VA_ARGS__))
#define QH_DETAIL_EACH_AGAIN() QH_DETAIL_EACH_ONE
#define QH_DETAIL_OWNER(type) ::qh::detail::DescribedBy<decltype(type)>
#define QH_DETAIL_FIELD(owner, member) .Field(#member, &owner::member)
#define QH_DETAIL_METHOD(owner, member) .Method(#member, &owner::member)

/// Describes fields that content names as their members: `QH_FIELDS(type, speed, target)` is
/// `type.Field("speed", &T::speed).Field("target", &T::target)`, and goes on as a chain.
#define QH_FIELDS(type, ...) (type) QH_DETAIL_EACH(QH_DETAIL_FIELD, QH_DETAIL_OWNER(type), __VA_ARGS__)
/// Describes methods called by their own names, as `QH_FIELDS` does fields.
#define QH_METHODS(type, ...) (type) QH_DETAIL_EACH(QH_DETAIL_METHOD, QH_DETAIL_OWNER(type), __VA_ARGS__)

namespace detail {

/// The class that a description (a `Type<T>&`) describes.
template <class Description>
using DescribedBy = typename std::remove_reference_t<Description>::Described;

}  // namespace detail

/// What `static void T::Describe(Type<T>&)` fills in. One description gives loading, copying, calls by name and
/// the sender check. A class that adds nothing to its base needs none of its own.
template <class T>
class Type {
public:
    using Described = T;

    explicit Type(TypeInfo& info) : info(info) {}

    /// Takes over the base's fields, methods and priority. Component itself need not be named.
    template <class B>
    Type& Base() {
        info.base = &TypeOf<B>();
        info.toBase = [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); };
        if (info.priority == Priority::Normal) info.priority = info.base->priority;
        return *this;
    }

    /// A member that content may set and that copies take over.
    template <class F, class Owner>
    Type& Field(std::string_view name, F Owner::* member) {
        info.fields.push_back({name, MethodKey(member), &ReadField<F, Owner>, &CopyField<F, Owner>, &Codec<F>::Name});
        return *this;
    }

    /// A shorthand in content, which sets fields that are described under their own names.
    Type& Setter(std::string_view name, void (*set)(T&, const Reader&)) {
        info.fields.push_back({name, MethodKey(set), [](const FieldInfo& field, void* object, const Reader& reader) {
                                   field.member.As<decltype(set)>()(*static_cast<T*>(object), reader);
                               }});
        return *this;
    }

    /// A method that animation events and flows may call by name.
    template <class Result, class Owner, class... Args>
    Type& Method(std::string_view name, Result (Owner::*method)(Args...)) {
        info.methods.push_back({name, MethodKey(method), sizeof...(Args), &Call<Result, Owner, Args...>, &info});
        return *this;
    }

    /// A method that other clients may call through the object's view.
    template <class Result, class Owner, class... Args>
    Type& Remote(std::string_view name, Result (Owner::*method)(Args...), Sender sender) {
        Method(name, method);
        MethodInfo& described = info.methods.back();
        described.isRemote = true;
        described.sender = sender;
        if constexpr ((std::is_default_constructible_v<std::decay_t<Args>> && ...)) {
            described.blankArguments = [] { return Value::List{ToValue(std::decay_t<Args>{})...}; };
        }
        return *this;
    }

    /// Wakes before the ordinary components of its scene or copy.
    Type& Early(Priority priority = Priority::Early) {
        info.priority = priority;
        return *this;
    }

private:
    template <class F, class Owner>
    static void ReadField(const FieldInfo& field, void* object, const Reader& reader) {
        reader.Into(static_cast<T*>(object)->*field.member.As<F Owner::*>());
    }

    template <class F, class Owner>
    static void CopyField(const FieldInfo& field, void* to, const void* from, Remap& remap) {
        const auto member = field.member.As<F Owner::*>();
        Codec<F>::Copy(static_cast<T*>(to)->*member, static_cast<const T*>(from)->*member, remap);
    }

    template <class Result, class Owner, class... Args>
    static bool Call(const MethodInfo& method, void* object, std::span<const Value> values) {
        if (values.size() != sizeof...(Args)) return false;
        auto arguments = [&]<size_t... I>(std::index_sequence<I...>) {
            return std::tuple<std::optional<std::decay_t<Args>>...>{FromValue<std::decay_t<Args>>(values[I])...};
        }(std::index_sequence_for<Args...>{});
        return std::apply(
            [&](auto&... argument) {
                if (!(argument.has_value() && ...)) return false;
                (static_cast<T*>(object)->*method.member.As<Result (Owner::*)(Args...)>())(std::move(*argument)...);
                return true;
            },
            arguments);
    }

    TypeInfo& info;
};

namespace detail {

template <class T, class Describer>
void RunDescribe(Type<T>& type, void (*describe)(Type<Describer>&)) {
    if constexpr (std::is_same_v<T, Describer>) {
        describe(type);
    } else {
        type.template Base<Describer>();
    }
}

template <class T>
TypeInfo& BuildTypeInfo() {
    TypeInfo& info = NewTypeInfo(typeid(T));
    if constexpr (requires { new T(); }) info.create = []() -> void* { return new T(); };
    Type<T> type(info);
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) type.template Base<Component>();
    RunDescribe(type, &T::Describe);
    return info;
}

}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo& info = detail::BuildTypeInfo<T>();
    return info;
}

namespace Types {

/// Lets content name the type; by default as the source does.
template <class T>
void RegisterAs(std::string_view name) {
    detail::RegisterType(const_cast<TypeInfo&>(TypeOf<T>()), name);
}

template <class... T>
void Register() {
    (RegisterAs<T>({}), ...);
}

}  // namespace Types

}  // namespace qh
