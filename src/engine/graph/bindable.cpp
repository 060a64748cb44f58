/*
 * Turns a field's stored text into a path, and the path into a variable at first use. ReadBinding
 * or CopyBinding sets the path and the home object from which Resolve later searches.
 */
#include "engine/graph/bindable.h"

#include "engine/graph/blackboard.h"

namespace qh {
namespace {

Ref<Variable> LookUp(std::string_view path, Ref<Object> home) {
    // "party/gold" means the variable "gold" on the global blackboard "party"; without a slash the
    // search starts at the home object.
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) return home ? Blackboard::FindNear(*home, path) : nullptr;
    const Ref<Blackboard> global = Blackboard::FindGlobal(path.substr(0, slash));
    return global ? global->GetVariable(path.substr(slash + 1)) : nullptr;
}

}  // namespace

bool Binding::ReadBinding(const Reader& reader) {
    bound = reader.IsText() && reader.Text().starts_with('$') && !reader.Text().starts_with("$$");
    path = bound ? reader.Text().substr(1) : "";
    home = reader.Self();
    return bound;
}

void Binding::CopyBinding(const Binding& other, Remap& remap) {
    bound = other.bound;
    path = other.path;
    // The found variable is not copied, so that the copy searches from its own home.
    home = remap(other.home);
}

Variable* Binding::Resolve(const std::type_info& variableType) const {
    if (found || path.empty()) return found.Get();
    Variable* variable = LookUp(path, home).Get();
    // The type must match exactly, because Bindable casts the result statically. A failed search
    // is repeated at the next use, but reported once.
    if (variable && typeid(*variable) == variableType) {
        found = variable;
    } else if (!std::exchange(reported, true)) {
        ReportFault(home ? home->Path() : "",
                    fmt::format("the variable \"{}\" {}", path, variable ? "has another type" : "does not exist"));
    }
    return found.Get();
}

}  // namespace qh
