/*
 * Describes the fields of the marker components and runs the creation hooks that are too long for
 * the header. Each hook acts once, when its component is created.
 */
#include "game/core/markers.h"

#include "engine/scene/loading/scenes.h"

namespace qh {

void AdditiveInstance::Describe(Type<AdditiveInstance>& type) {
    QH_FIELDS(type, autoDisableWithMultipleScenes);
}

void AdditiveInstance::OnCreate() {
    if (!autoDisableWithMultipleScenes || Scenes::LoadedNames().size() <= 1) return;
    Log::Error("[AdditiveInstance] ERROR THIS OBJECT SHOULD NOT BE ENABLED: {}", Name());
    Destroy(GetObject());
}

void RuntimeIdentifier::Describe(Type<RuntimeIdentifier>& type) {
    QH_FIELDS(type, m_UsePrefabName, m_HashedID, m_HashedName);
}

void ComponentDuplicator::Describe(Type<ComponentDuplicator>& type) {
    QH_FIELDS(type, sourceObject, componentsToCopy);
}

Ref<Component> ComponentDuplicator::Clone(Component& comp, const Component& other) {
    if (&comp.GetType() != &other.GetType()) return nullptr;
    Remap unchanged;
    for (const FieldInfo& field : comp.GetType().fields) {
        // The cast to void gives the start of the complete object, even where the Component part
        // lies elsewhere inside it.
        if (field.copy) field.copy(field, dynamic_cast<void*>(&comp), dynamic_cast<const void*>(&other), unchanged);
    }
    return comp;
}

void ComponentDuplicator::OnCreate() {
    // sourceObject only gates the copying, since the components themselves come from
    // componentsToCopy. Without it nothing is copied and this component stays.
    if (!sourceObject) return;
    for (const Ref<Component>& original : componentsToCopy) {
        if (original) GetObject().AddComponent(original->GetType(), [&](Component& copy) { Clone(copy, *original); });
    }
    Destroy(this);
}

}  // namespace qh
