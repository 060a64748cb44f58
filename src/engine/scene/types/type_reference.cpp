#include "engine/scene/types/type_reference.h"

#include <fmt/ranges.h>

#include <map>
#include <set>

#include "engine/scene/component.h"

namespace qh {
namespace {

/// A base's members first. Component's own are left out, since every component has them.
std::string Members(const TypeInfo& type) {
    if (&type == &TypeOf<Component>()) return "";
    std::string lines = type.base ? Members(*type.base) : "";
    for (const FieldInfo& field : type.fields) {
        lines += fmt::format("- `{}`: {}\n", field.name, field.typeName ? field.typeName() : "a shorthand");
    }
    for (const MethodInfo& method : type.methods) {
        if (!method.isRemote) lines += fmt::format("- `{}`: a method\n", method.name);
    }
    return lines;
}

/// A family that is registered under a prefix, as in "Family.Name", has a section of its own.
std::string SectionOf(const TypeInfo& type) {
    if (const size_t dot = type.name.find('.'); dot != std::string::npos) return type.name.substr(0, dot);
    return type.IsA(TypeOf<Component>()) ? "Components" : "Other kinds";
}

/// Naming a field's type describes its record, whose fields may hold further ones.
std::vector<const TypeInfo*> TypesAndTheirRecords() {
    std::vector<const TypeInfo*> types;
    while (types.size() != Types::All().size()) {
        types = Types::All();
        for (const TypeInfo* type : types) {
            for (const FieldInfo& field : type->fields) {
                if (field.typeName) field.typeName();
            }
        }
    }
    return types;
}

}  // namespace

std::string TypeReference() {
    const std::vector<const TypeInfo*> types = TypesAndTheirRecords();
    std::set<const TypeInfo*> bases;
    for (const TypeInfo* type : types) bases.insert(type->base);

    std::map<std::string, std::set<std::string>> sections;
    for (const TypeInfo* type : types) {
        const bool isRegistered = Types::Find(type->name) == type;
        if (!type->create || (!isRegistered && bases.contains(type))) continue;
        const std::string_view name = std::string_view(type->name).substr(type->name.find('.') + 1);
        sections[isRegistered ? SectionOf(*type) : "Records"].insert(
            fmt::format("\n### `{}`\n{}", name, Members(*type)));
    }
    std::string text;
    for (const auto& [title, entries] : sections) text += fmt::format("\n## {}\n{}", title, fmt::join(entries, ""));
    return text;
}

}  // namespace qh
