#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace qh {

std::string TemplateFile(std::string_view name);

/// Turns one content file into sleeping objects. The whole tree is made before any field is read, so that a
/// reference may point anywhere; a template's values are read before those that override them.
class Builder {
public:
    /// Fills `root` from a template file, or gives it the objects of a scene file as children.
    /// After a ContentError `root` has been destroyed.
    static void BuildTemplate(Object& root, const std::string& file);
    static void BuildScene(Object& root, const std::string& file);

private:
    struct Values {
        Ref<Component> component;
        Reader reader;
    };

    void Build(Object& root, const std::string& file, void (Builder::*shape)(Object&, const std::string&));
    void ReadValues();
    void ShapeTemplate(Object& object, const std::string& file);
    void ShapeScene(Object& root, const std::string& file);
    void Shape(Object& object, const Reader& description, Object& root);
    void Include(Object& object, const Reader& name, const Object& root);
    void ShapeMember(Object& object, const Reader& member, Object& root);
    void ShapeComponent(Object& object, const Reader& member, Object& root);
    void AddChildren(Object& parent, const Reader& list, Object& root);

    std::vector<Values> values;
    std::vector<std::string> openFiles;
};

}  // namespace qh
