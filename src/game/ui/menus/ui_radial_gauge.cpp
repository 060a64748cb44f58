/*
 * Builds every segment of a ring once and shows a leading part of them. RebuildMesh fills the base
 * lists and the vertices; UpdateMesh then only changes the index list, to match the fraction that
 * UpdatePct worked out. Each setter of the value or range therefore runs UpdatePct before
 * UpdateMesh. Changes to the radii, segment count, direction or offset show only after another
 * RebuildMesh.
 */
#include "game/ui/menus/ui_radial_gauge.h"

#include "engine/render/assets/material.h"
#include "engine/render/assets/mesh.h"
#include "engine/render/components/renderer.h"

namespace qh {

void UIRadialGauge::Describe(Type<UIRadialGauge>& type) {
    QH_FIELDS(type, defaultMaterial, startingValue, startingColor, valueRange, innerAndOuterRadius, numSegments,
              direction, startingAngleOffset, textured);
}

void UIRadialGauge::OnCreate() {
    meshRenderer = GetComponent<MeshRenderer>();
    if (meshRenderer) {
        // The default has to be set before OwnMaterial is called, so that the material coloured
        // later belongs to it.
        if (defaultMaterial) meshRenderer->SetSharedMaterial(defaultMaterial);
        meshMaterial = meshRenderer->OwnMaterial();
    }
    currentValue = startingValue;
    // The fraction and the colour must be ready before RebuildMesh, which ends by drawing with
    // both.
    UpdatePct();
    currentColor = startingColor;
    RebuildMesh();
}

void UIRadialGauge::OnDestroy() {
    // A mesh that something else has since put on the renderer is left in place.
    if (meshRenderer && meshRenderer->mesh == mesh) meshRenderer->mesh = nullptr;
    mesh = nullptr;
    meshMaterial = nullptr;
}

void UIRadialGauge::RebuildMesh() {
    mesh = std::make_shared<Mesh>();
    mesh->name = "radial_gauge";
    baseVerts.Clear();
    baseTris.Clear();
    baseUVs.Clear();
    currentTris.Clear();
    const int segments = std::max(numSegments, 0);
    const auto radians = [&](int i) {
        float angle = startingAngleOffset + 360.0f * float(i) / float(segments);
        // Mirrors the whole angle, offset included: an offset of 90 starts this direction at 270
        // degrees.
        if (direction == Dir::CounterClockwise) angle = 360.0f - angle;
        return glm::radians(angle);
    };
    const float inner = innerAndOuterRadius.x;
    const float outer = innerAndOuterRadius.y;
    for (int i = 0; i < segments; ++i) {
        const float a0 = radians(i);
        const float a1 = radians(i + 1);
        // Segments share no vertices, so each can have its own full set of texture coordinates.
        const int c = baseVerts.size;
        baseVerts.Add(Vec3(std::cos(a0) * outer, std::sin(a0) * outer, 0.0f));
        baseVerts.Add(Vec3(std::cos(a0) * inner, std::sin(a0) * inner, 0.0f));
        baseVerts.Add(Vec3(std::cos(a1) * outer, std::sin(a1) * outer, 0.0f));
        baseVerts.Add(Vec3(std::cos(a1) * inner, std::sin(a1) * inner, 0.0f));
        if (textured) {
            baseUVs.Add(Vec2(0.0f, 0.0f));
            baseUVs.Add(Vec2(1.0f, 0.0f));
            baseUVs.Add(Vec2(0.0f, 1.0f));
            baseUVs.Add(Vec2(1.0f, 1.0f));
        }
        const std::array<int, 6> clockwise{c, c + 2, c + 1, c + 2, c + 3, c + 1};
        // The same triangles with their corners reversed. Mirroring the angles flips the winding,
        // and this flips it back, so both directions face the same side.
        const std::array<int, 6> counter{c + 1, c + 2, c, c + 1, c + 3, c + 2};
        for (const int index : direction == Dir::Clockwise ? clockwise : counter) baseTris.Add(index);
    }
    // Only the first size elements are in use; the backing array may be longer.
    mesh->positions.assign(baseVerts.array.begin(), baseVerts.array.begin() + baseVerts.size);
    if (textured) mesh->uvs.assign(baseUVs.array.begin(), baseUVs.array.begin() + baseUVs.size);
    if (meshRenderer) meshRenderer->mesh = mesh;
    UpdateMesh();
}

void UIRadialGauge::UpdatePct() {
    const float range = valueRange.y - valueRange.x;
    // An empty range gives 0 instead of dividing by zero. currentValue itself is not clamped, so
    // CurrentValue can lie outside the range.
    valuePct = range == 0.0f ? 0.0f : std::clamp((currentValue - valueRange.x) / range, 0.0f, 1.0f);
}

void UIRadialGauge::UpdateMesh() {
    if (!mesh) return;
    // Rounds up, so a value just above the minimum already shows a segment: 1% of 50 segments is
    // 0.5, which shows 1. The cap keeps the index within the segments built, should numSegments
    // have grown since.
    const int wanted = std::min(int(std::ceil(valuePct * float(numSegments))), baseTris.size / 6);
    const int shown = currentTris.size / 6;
    // currentTris is always the start of baseTris, so growing appends the next segments and
    // shrinking cuts from the end.
    for (int i = shown * 6; i < wanted * 6; ++i) currentTris.Add(baseTris[i]);
    if (wanted < shown) currentTris.TrimSize(6 * (shown - wanted));
    mesh->indices.assign(currentTris.array.begin(), currentTris.array.begin() + currentTris.size);
    mesh->Changed();
    UpdateColor();
}

void UIRadialGauge::UpdateColor() {
    if (mesh && meshMaterial) meshMaterial->SetColor(currentColor);
}

void UIRadialGauge::SetMinValue(float value) {
    valueRange.x = value;
    UpdatePct();
    UpdateMesh();
}

void UIRadialGauge::SetMaxValue(float value) {
    valueRange.y = value;
    UpdatePct();
    UpdateMesh();
}

void UIRadialGauge::SetCurrentValue(float value) {
    currentValue = value;
    UpdatePct();
    UpdateMesh();
}

void UIRadialGauge::SetCurrentColor(Color value) {
    currentColor = value;
    UpdateColor();
}

}  // namespace qh
