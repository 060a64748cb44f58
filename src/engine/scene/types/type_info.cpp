/*
 * Keeps the descriptions of types and finds them by name, by C++ type or by method pointer.
 * NewTypeInfo makes an entry when TypeOf first builds a description, and RegisterType gives it a
 * name that content can use. The operations on objects walk the chain of bases and convert the
 * object pointer on the way, since a field's functions expect the type that described it.
 */
#include "engine/scene/types/type_info.h"

#include <map>
#include <typeindex>

namespace qh {
namespace {

struct Registry {
    // Elements of an unordered_map stay put when it grows; the base links, byName and the
    // references held by TypeOf depend on that.
    std::unordered_map<std::type_index, TypeInfo> described;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    // These point into the methods vectors, so a type's list must not grow once one of its methods
    // has been looked up.
    std::vector<const MethodInfo*> recentMethods;  ///< the few that MethodOf has been asked for
};

Registry& TheRegistry() {
    static Registry& registry = *new Registry;  // static things may be destroyed after it would be
    return registry;
}

}  // namespace

Tracked* Remap::Find(Identity original) const {
    const auto found = copies.find(original.Bits());
    return found == copies.end() ? nullptr : found->second;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    return this == &other || (base && base->IsA(other));
}

void* TypeInfo::CastTo(const TypeInfo& other, void* object) const {
    if (this == &other) return object;
    // Goes one base at a time, because each toBase takes exactly its own type and may shift the
    // address.
    return base ? base->CastTo(other, toBase(object)) : nullptr;
}

void TypeInfo::ReadFields(void* object, const Reader& reader, std::string_view skippedKey) const {
    for (const Reader& member : reader.Members()) {
        if (skippedKey.empty() || member.Key() != skippedKey) ReadField(object, member);
    }
}

void TypeInfo::ReadField(void* object, const Reader& member) const {
    // The most derived type is asked first, so its field hides one of the same name in a base.
    for (const TypeInfo* type = this; type; type = type->base) {
        for (const FieldInfo& field : type->fields) {
            if (field.name == member.Key()) return field.read(field, CastTo(*type, object), member);
        }
    }
    member.Fail(fmt::format("{} has no such field", name));
}

void TypeInfo::CopyFields(void* to, const void* from, Remap& remap) const {
    if (base) base->CopyFields(toBase(to), toBase(const_cast<void*>(from)), remap);
    for (const FieldInfo& field : fields) {
        if (field.copy) field.copy(field, to, from, remap);
    }
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName, size_t argumentCount) const {
    for (const MethodInfo& method : methods) {
        if (method.name == methodName && method.argumentCount == argumentCount) return &method;
    }
    return base ? base->FindMethod(methodName, argumentCount) : nullptr;
}

const TypeInfo* Types::Find(std::string_view name) {
    const auto found = TheRegistry().byName.find(name);
    return found == TheRegistry().byName.end() ? nullptr : found->second;
}

const TypeInfo& Types::Of(const std::type_info& type) {
    const auto found = TheRegistry().described.find(type);
    if (found == TheRegistry().described.end()) ThrowFault("the type {} is not registered", NameOfType(type));
    return found->second;
}

std::vector<const TypeInfo*> Types::All() {
    std::vector<const TypeInfo*> all;
    for (const auto& [id, type] : TheRegistry().described) all.push_back(&type);
    return all;
}

const MethodInfo& Types::MethodOf(const MethodKey& member) {
    Registry& registry = TheRegistry();
    for (const MethodInfo* method : registry.recentMethods) {
        if (method->member == member) return *method;
    }
    for (const auto& [id, type] : registry.described) {
        for (const MethodInfo& method : type.methods) {
            // Reached only when the short list had no match, so a method enters that list once and
            // later calls skip the full search.
            if (method.member == member) return *registry.recentMethods.emplace_back(&method);
        }
    }
    ThrowFault("called a method that no Describe lists");
}

const TypeInfo& Types::Require(std::string_view name, const TypeInfo& base, const Reader& place) {
    const TypeInfo* type = Find(name);
    if (!type) place.Fail(fmt::format("there is no type \"{}\"", name));
    if (!type->IsA(base)) place.Fail(fmt::format("{} is no {}", name, base.name));
    if (!type->create) place.Fail(fmt::format("{} is abstract", name));
    return *type;
}

TypeInfo& detail::NewTypeInfo(const std::type_info& type) {
    TypeInfo& info = TheRegistry().described[type];
    info.name = NameOfType(type);
    return info;
}

void detail::RegisterType(TypeInfo& info, std::string_view name) {
    if (!name.empty()) info.name = name;
    // An existing entry is left alone, so registering the same type twice under one name is
    // harmless, while a second type under it is a fault.
    const auto [entry, isNew] = TheRegistry().byName.emplace(info.name, &info);
    if (!isNew && entry->second != &info) ThrowFault("two types are registered as \"{}\"", info.name);
}

}  // namespace qh
