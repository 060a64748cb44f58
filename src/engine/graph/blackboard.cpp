/*
 * Holds typed variables by name and finds them either from an object upwards or through a list of
 * named blackboards. Tables read from content create their variables through factories kept by
 * type name, so a type has to be registered before a table that uses it is read.
 */
#include "engine/graph/blackboard.h"

#include <algorithm>

namespace qh {
namespace {

std::map<std::string, std::unique_ptr<Variable> (*)()> variableTypes;
std::vector<Ref<Blackboard>> globals;

}  // namespace

template <>
void Codec<Blackboard::Table>::Read(const Reader& reader, Blackboard::Table& table) {
    for (const Reader& group : reader.Members()) {
        const auto type = variableTypes.find(group.Key());
        if (type == variableTypes.end()) group.Fail("no variable can have this type");
        for (const Reader& member : group.Members()) {
            std::unique_ptr<Variable> variable = type->second();
            variable->name = member.Key();
            variable->Read(member);
            // A name already in the table keeps its variable object and only takes the new value,
            // so references to it stay good. Reading {"int": {"lives": 3}} over lives = 1 changes
            // that one to 3.
            const auto existing = std::ranges::find(table.list, member.Key(), &Variable::name);
            if (existing == table.list.end()) {
                table.list.push_back(std::move(variable));
            } else if (!(*existing)->SetValue(*variable)) {
                member.Fail("this variable already has another type");
            }
        }
    }
}

void Blackboard::Table::CopyFrom(const Table& other, Remap& remap) {
    list.clear();
    // Each table owns its variables, so they are cloned, with the references inside them passed
    // through the remap.
    for (const auto& variable : other.list) list.push_back(variable->Clone(remap));
}

void Blackboard::Describe(Type<Blackboard>& type) {
    QH_FIELDS(type.Early(Priority::Engine), global, variables);
}

void Blackboard::RegisterType(std::string typeName, std::unique_ptr<Variable> (*create)()) {
    variableTypes[std::move(typeName)] = create;
}

Ref<Blackboard> Blackboard::FindGlobal(std::string_view name) {
    for (const Ref<Blackboard>& blackboard : globals) {
        // The list is in order of creation, so the first match is the oldest. Entries may have
        // become null since the last cleanup in OnCreate.
        if (blackboard && blackboard->global == name) return blackboard;
    }
    return nullptr;
}

Ref<Variable> Blackboard::FindNear(const Object& object, std::string_view name) {
    for (Component& component : object.Components()) {
        const auto* blackboard = dynamic_cast<Blackboard*>(&component);
        // A blackboard that lacks the name does not end the search, while a nearer variable hides
        // one of the same name higher up.
        if (blackboard && blackboard->GetVariable(name)) return blackboard->GetVariable(name);
    }
    return object.Parent() ? FindNear(*object.Parent(), name) : nullptr;
}

Ref<Variable> Blackboard::GetVariable(std::string_view name) const {
    const auto found = std::ranges::find(variables.list, name, &Variable::name);
    return found == variables.list.end() ? nullptr : found->get();
}

void Blackboard::OnCreate() {
    // Only a blackboard that has its name by now is listed; naming it later does not make it
    // global.
    if (global.empty()) return;
    std::erase(globals, nullptr);
    globals.push_back(this);
}

}  // namespace qh
