#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Marks something that is only there for the level's author, and switches it off.
class EditorOnlyGameObject : public Component {
    void OnCreate() override { GetObject().SetActive(false); }
};

/// Marks an author's construction aid, and destroys it.
class TriangleHelper : public Component {
    void OnCreate() override { Destroy(GetObject()); }
};

/// Marks what a scene needs when it is loaded alone, and must not bring along when it is added to another.
class AdditiveInstance : public Component {
public:
    static void Describe(Type<AdditiveInstance>& type);

    bool autoDisableWithMultipleScenes = true;

private:
    void OnCreate() override;
};

/// An authored identity that all copies of a template share.
class RuntimeIdentifier : public Component {
public:
    static void Describe(Type<RuntimeIdentifier>& type);

    bool m_UsePrefabName = true;
    int m_HashedID = 0;
    std::string m_HashedName;
};

/// Gives its object copies of other objects' components, and removes itself.
class ComponentDuplicator : public Component {
public:
    static void Describe(Type<ComponentDuplicator>& type);

    /// Copies the fields that the type itself describes, not its bases'. Null when the types differ.
    static Ref<Component> Clone(Component& comp, const Component& other);

    Ref<Object> sourceObject;
    std::vector<Ref<Component>> componentsToCopy;

private:
    void OnCreate() override;
};

}  // namespace qh
