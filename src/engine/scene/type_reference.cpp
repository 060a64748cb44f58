#include "engine/scene/type_reference.h"

#include <fmt/format.h>

#include <map>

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

}  // namespace

std::string TypeReference() {
    std::map<std::string, std::string> sections;
    for (const TypeInfo* type : Types::All()) {
        const std::string_view name = std::string_view(type->name).substr(type->name.find('.') + 1);
        if (type->create) sections[SectionOf(*type)] += fmt::format("\n### `{}`\n{}", name, Members(*type));
    }
    std::string text;
    for (const auto& [title, entries] : sections) text += fmt::format("\n## {}\n{}", title, entries);
    return text;
}

}  // namespace qh
