/*
 * Builds a tree of objects from a content file in two passes. The Shape methods first make objects
 * and components and note each component's description in `values`; ReadValues then fills in the
 * fields. An included template is shaped before the other members of the object that includes it,
 * so its values come earlier in the list and later ones override them. One Builder serves one
 * build, and an exception in either pass destroys the root.
 */
#include "engine/scene/internal/builder.h"

#include <algorithm>

#include "engine/scene/internal/lifecycle.h"
#include "engine/scene/loading/content.h"

namespace qh {

std::string TemplateFile(std::string_view name) {
    return fmt::format("templates/{}.json", name);
}

void Builder::BuildTemplate(Object& root, const std::string& file) {
    Builder().Build(root, file, &Builder::ShapeTemplate);
}

void Builder::BuildScene(Object& root, const std::string& file) {
    Builder().Build(root, file, &Builder::ShapeScene);
}

void Builder::Build(Object& root, const std::string& file, void (Builder::*shape)(Object&, const std::string&)) {
    try {
        (this->*shape)(root, file);
        ReadValues();
    } catch (...) {
        DestroyImmediate(root);
        throw;
    }
}

// A value that an override replaces is never read: it may name a child that the same override has removed.
void Builder::ReadValues() {
    std::unordered_map<Ref<Component>, std::vector<Reader>> overrides;  // the first to be read comes last
    // Filled backwards, so that pop_back below removes the reader in hand and leaves just the
    // later ones. For readers A, B, C the list is C, B, A; while A is read, C and B remain to be
    // searched.
    for (auto next = values.rbegin(); next != values.rend(); ++next) overrides[next->component].push_back(next->reader);

    for (const auto& [component, reader] : values) {
        // A null override can have removed the component after its values were noted.
        if (!component) continue;
        std::vector<Reader>& later = overrides[component];
        later.pop_back();
        for (const Reader& field : reader.Members()) {
            // Only a later value that is not a map replaces this one. Maps themselves are read
            // each time, since a later map may name just some of the members.
            const auto replaces = [&](const Reader& other) {
                const std::optional<Reader> value = other.Find(field.Key());
                return value && !value->IsMap();
            };
            if (!field.IsMap() && std::ranges::any_of(later, replaces)) continue;
            component->GetType().ReadField(dynamic_cast<void*>(component.Get()), field);
        }
    }
}

void Builder::ShapeTemplate(Object& object, const std::string& file) {
    openFiles.push_back(file);
    object.SetName(std::filesystem::path(file).stem());
    // The object is passed as the root too, so the readers of a template's components are bound to
    // the template's own top, even when it is included deep in another tree.
    Shape(object, Content::Open(file), object);
    openFiles.pop_back();
}

void Builder::ShapeScene(Object& root, const std::string& file) {
    const Reader scene = Content::Open(file);
    scene.AllowOnly({"objects"});
    AddChildren(root, scene["objects"], root);
}

void Builder::Shape(Object& object, const Reader& description, Object& root) {
    // Taken first wherever it stands among the members, as the others are meant to change what it
    // brings.
    if (const std::optional<Reader> name = description.Find("template")) Include(object, *name, root);
    for (const Reader& member : description.Members()) {
        if (member.Key() != "template") ShapeMember(object, member, root);
    }
}

void Builder::Include(Object& object, const Reader& name, const Object& root) {
    const std::string file = TemplateFile(name.Text());
    if (!Content::Exists(file)) name.Fail(fmt::format("there is no template \"{}\"", name.Text()));
    // `openFiles` holds only the chain of templates now being shaped. If a includes b, then b
    // cannot include a, but a may include b twice, since b is popped in between.
    if (std::ranges::find(openFiles, file) != openFiles.end()) {
        name.Fail(fmt::format("the template \"{}\" includes itself", name.Text()));
    }
    // At the root, one template builds on another: "boss" based on "enemy" is called "enemy" for a
    // moment and then gets "boss" back. A child keeps the included template's name unless its own
    // "name" member follows.
    const bool isDerivedTemplate = &object == &root;
    const std::string ownName = object.Name();
    ShapeTemplate(object, file);
    if (isDerivedTemplate) object.SetName(ownName);
}

void Builder::ShapeMember(Object& object, const Reader& member, Object& root) {
    const std::string& key = member.Key();
    // A capital letter marks a component type, so object fields must begin otherwise.
    if (!key.empty() && key[0] >= 'A' && key[0] <= 'Z') return ShapeComponent(object, member, root);
    if (key == "name") return object.SetName(member.Text());
    if (key == "position") return object.SetLocalPosition(member.As<Vec3>());
    if (key == "rotation") return object.SetLocalRotation(member.As<Quat>());
    if (key == "scale") return object.SetLocalScale(member.IsNumber() ? Vec3(member.As<float>()) : member.As<Vec3>());
    if (key == "active") return object.SetActive(member.Bool());
    if (key == "tag") return object.SetTag(member.Text());
    if (key == "layer") return object.SetLayer(member.As<Layer>());
    if (key == "children") return AddChildren(object, member, root);
    if (key != "overrides") member.Fail("an object has no such field");

    for (const Reader& change : member.Members()) {
        const Ref<Object> target = object.Find(change.Key());
        // An override reaches only below its object; a path that leads to the object itself or out
        // of it is an error.
        if (!target || target == &object || !target->IsWithin(object)) change.Fail("there is no such child");
        if (change.IsNull()) {
            DestroyImmediate(target);
        } else {
            // Bound to the root of the overriding description, not to that of the template which
            // brought the child.
            Shape(*target, change, root);
        }
    }
}

void Builder::ShapeComponent(Object& object, const Reader& member, Object& root) {
    const std::string_view key = member.Key();
    // "Light#left" has its mark at 5, giving type "Light" and label "left". Without "#" the mark
    // is the length, and the second min keeps substr from starting past the end, so the label is
    // empty.
    const size_t mark = std::min(key.find('#'), key.size());
    const TypeInfo& type = Types::Require(key.substr(0, mark), TypeOf<Component>(), member);
    const std::string_view label = key.substr(std::min(mark + 1, key.size()));

    Ref<Component> component;
    // Type and label together identify a component. A match is one made earlier, for instance by a
    // template, and gets further values instead of a twin.
    for (Component& existing : object.Components()) {
        if (&existing.GetType() == &type && existing.Label() == label) component = existing;
    }
    if (member.IsNull()) {
        if (!component) member.Fail("there is no such component to remove");
        return DestroyImmediate(component);
    }
    if (!component) component = Lifecycle::NewComponent(object, type, std::string(label));
    values.push_back({component, member.Within(object, root)});
}

void Builder::AddChildren(Object& parent, const Reader& list, Object& root) {
    // These join any children a template has brought; to change those takes "overrides".
    for (const Reader& description : list.Items()) Shape(Lifecycle::NewObject("Object", &parent), description, root);
}

}  // namespace qh
