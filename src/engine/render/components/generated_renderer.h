#pragma once

#include "engine/render/components/renderer.h"

namespace qh {

/// A renderer that makes its own mesh, and only when that is looked at.
class GeneratedRenderer : public Renderer {
public:
    enum class Space { Local, World };

    const Mesh* CurrentMesh() final {
        Generate(mesh);
        return &mesh;
    }

protected:
    GeneratedRenderer(std::string_view defaultMaterial, Space space = Space::Local) : space(space) {
        SetSharedMaterial(Material::Find(defaultMaterial));
    }

    /// Brings the mesh up to date. It may be called several times a frame.
    virtual void Generate(Mesh& mesh) = 0;

private:
    Mat4 Placement() const final { return space == Space::Local ? Renderer::Placement() : Mat4(1.0f); }

    Mesh mesh;
    Space space;
};

}  // namespace qh
