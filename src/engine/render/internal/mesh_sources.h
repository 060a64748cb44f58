#pragma once

#include "engine/render/assets/mesh.h"
#include "engine/scene/types/reader.h"

namespace qh {

/// docs/drawing.md describes recipes.
std::shared_ptr<Mesh> BuildMeshRecipe(const Reader& recipe);

/// Every mesh of a glTF file's scene as one, coloured and textured by its materials. A broken file is a ContentError.
std::shared_ptr<Mesh> LoadGltf(const std::string& file);

}  // namespace qh
