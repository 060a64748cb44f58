#pragma once

#include "engine/graph/variable.h"

namespace qh {

/// Named, typed values that flows and code share. One with a `global` name can be found from anywhere.
class Blackboard : public Component {
public:
    static void Describe(Type<Blackboard>& type);

    /// Lets content declare variables of type T.
    template <class T>
    static void RegisterType() {
        RegisterType(VariableTypeName<T>(), [] { return std::unique_ptr<Variable>(new VariableOf<T>); });
    }

    /// Of two with one name, the older.
    static Ref<Blackboard> FindGlobal(std::string_view name);

    /// The variable of the nearest blackboard, on the object or above it, that has one of this name.
    static Ref<Variable> FindNear(const Object& object, std::string_view name);

    Ref<Variable> GetVariable(std::string_view name) const;
    /// Null also when the variable has another type.
    template <class T>
    Ref<VariableOf<T>> GetVariable(std::string_view name) const {
        return GetVariable(name).As<VariableOf<T>>();
    }
    const std::vector<std::unique_ptr<Variable>>& Variables() const { return variables.list; }

    /// T's default when there is no such variable.
    template <class T>
    T GetValue(std::string_view name) const {
        const Ref<VariableOf<T>> variable = GetVariable<T>(name);
        return variable ? variable->value : T{};
    }

    /// Adds the variable when there is none; one of another type is a fault.
    template <class T>
    void SetValue(std::string_view name, T value) {
        if (!GetVariable(name)) variables.list.emplace_back(new VariableOf<T>)->name = name;
        GetVariable<T>(name)->value = std::move(value);
    }

    std::string global;

    /// Written by type: `{"int": {"lives": 3}, "bool": {"open": false}}`. An override changes and adds.
    struct Table {
        void CopyFrom(const Table& other, Remap& remap);

        std::vector<std::unique_ptr<Variable>> list;
    };

private:
    static void RegisterType(std::string typeName, std::unique_ptr<Variable> (*create)());

    void OnCreate() override;

    Table variables;
};

}  // namespace qh
