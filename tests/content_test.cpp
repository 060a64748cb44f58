#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(Content, EveryTemplateMeshAndMaterialLoads) {
    Stage stage;
    for (const std::string& name : Content::List("templates", ".json"))
        Guarded(nullptr, [&] { Templates::Find(name); });
    for (const std::string& name : Content::List("meshes", ".json")) Guarded(nullptr, [&] { Mesh::Find(name); });
    for (const std::string& name : Content::List("materials", ".json")) Guarded(nullptr, [&] { Material::Find(name); });
}

}  // namespace
}  // namespace qh
