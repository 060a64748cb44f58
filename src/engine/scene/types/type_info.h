#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/method_key.h"
#include "engine/base/value.h"
#include "engine/scene/types/reader.h"

namespace qh {

struct TypeInfo;

/// Who may call a remote method.
enum class Sender { Anyone, Owner, Master, OwnerOrMaster };

/// Among the components that wake together, which are created, enabled and started first.
enum class Priority { Engine, Early, Normal };

/// While something is copied: which copy stands for which original.
class Remap {
public:
    void Add(const Tracked& original, Tracked& copy) { copies[original.Id().Bits()] = &copy; }

    /// The copy when the target is among the originals, else the target itself.
    template <class T>
    Ref<T> operator()(Ref<T> original) const {
        Tracked* copy = Find(original.Id());
        return copy ? Ref<T>(dynamic_cast<T*>(copy)) : original;
    }

private:
    Tracked* Find(Identity original) const;

    std::unordered_map<uint64_t, Tracked*> copies;
};

struct FieldInfo {
    std::string_view name;
    MethodKey member;
    void (*read)(const FieldInfo&, void* object, const Reader&) = nullptr;
    void (*copy)(const FieldInfo&, void* to, const void* from, Remap&) = nullptr;  ///< null for a setter
    std::string (*typeName)() = nullptr;                                           ///< null for a setter
};

struct MethodInfo {
    std::string_view name;
    MethodKey member;
    size_t argumentCount = 0;
    /// False, and no call, when an argument has the wrong type.
    bool (*call)(const MethodInfo&, void* object, std::span<const Value>) = nullptr;
    const TypeInfo* declaredBy = nullptr;
    bool isRemote = false;
    Sender sender = Sender::Anyone;
    /// For a remote method: one argument of each parameter's type at its default, so that a caller can tell what the
    /// method takes (a record that travels as a custom type is null). Null when a parameter has no default.
    Value::List (*blankArguments)() = nullptr;
};

/// What a type's Describe said. Every `void*` here points to an object of exactly this type.
struct TypeInfo {
    bool IsA(const TypeInfo& other) const;

    /// The same object as its base `other`; null when that is no base.
    void* CastTo(const TypeInfo& other, void* object) const;

    /// Reads every member of a map but `skippedKey`; an unknown one is an error.
    void ReadFields(void* object, const Reader& reader, std::string_view skippedKey = {}) const;
    void ReadField(void* object, const Reader& member) const;
    void CopyFields(void* to, const void* from, Remap& remap) const;

    /// Looks here first, then in the bases.
    const MethodInfo* FindMethod(std::string_view methodName, size_t argumentCount) const;

    std::string name;
    const TypeInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;
    void* (*create)() = nullptr;  ///< null for an abstract type
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    Priority priority = Priority::Normal;
};

namespace Types {

/// A registered type, by the name that content uses.
const TypeInfo* Find(std::string_view name);

/// The description of a type that has been registered or used; a fault for any other.
const TypeInfo& Of(const std::type_info& type);

/// Every type that has been registered or used so far, in no order.
std::vector<const TypeInfo*> All();

/// The described method behind a member pointer; a fault when no Describe lists it.
const MethodInfo& MethodOf(const MethodKey& member);

/// The registered type `name`, which must be a concrete kind of `base`; anything else fails at `place`.
const TypeInfo& Require(std::string_view name, const TypeInfo& base, const Reader& place);

}  // namespace Types

namespace detail {
TypeInfo& NewTypeInfo(const std::type_info& type);
void RegisterType(TypeInfo& info, std::string_view name);
}  // namespace detail

}  // namespace qh
