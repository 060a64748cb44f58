#include "engine/scene/loading/templates.h"

#include "engine/scene/internal/builder.h"
#include "engine/scene/internal/lifecycle.h"
#include "engine/scene/internal/loading.h"
#include "engine/scene/loading/content.h"

namespace qh {
namespace {

auto& loaded = *new std::map<std::string, Ref<Object>, std::less<>>;  // never destroyed, like the objects in it

}  // namespace

bool Templates::Exists(std::string_view name) {
    return Content::Exists(TemplateFile(name));
}

Ref<Object> Templates::Find(std::string_view name) {
    if (const auto found = loaded.find(name); found != loaded.end() && found->second) return found->second;
    if (!Exists(name)) return nullptr;

    // Listed before it is filled, so that templates may refer to each other.
    Object& root = Lifecycle::NewObject({}, nullptr);
    Lifecycle::NameTemplate(root, std::string(name));
    loaded[std::string(name)] = root;
    Builder::BuildTemplate(root, TemplateFile(name));
    return root;
}

void DropAllTemplates() {
    for (const auto& [name, root] : std::exchange(loaded, {})) DestroyImmediate(root);
}

}  // namespace qh
