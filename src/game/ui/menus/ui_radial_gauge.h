#pragma once

#include "engine/base/math/color.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class Material;
class Mesh;
class MeshRenderer;

/// A ring in the object's xy plane that fills in proportion to a value; it needs a mesh renderer beside it. A change
/// of value only shows more or fewer of the segments built at creation.
class UIRadialGauge : public Component {
public:
    enum class Dir { Clockwise, CounterClockwise };

    static void Describe(Type<UIRadialGauge>& type);

    float MinValue() const { return valueRange.x; }
    void SetMinValue(float value);
    float MaxValue() const { return valueRange.y; }
    void SetMaxValue(float value);
    float CurrentValue() const { return currentValue; }
    void SetCurrentValue(float value);
    Color CurrentColor() const { return currentColor; }
    void SetCurrentColor(Color value);
    /// The fraction of the range shown, 0 to 1.
    float ValuePct() const { return valuePct; }
    /// Segments shown.
    int ShownSegments() const { return currentTris.size / 6; }

    void RebuildMesh();
    void UpdateMesh();
    void UpdateColor();

    std::shared_ptr<Material> defaultMaterial;
    float startingValue = 0.0f;
    Color startingColor{0.0f, 1.0f, 0.0f, 1.0f};
    Vec2 valueRange{0.0f, 100.0f};          ///< minimum and maximum
    Vec2 innerAndOuterRadius{0.1f, 0.15f};  ///< metres
    int numSegments = 50;
    Dir direction = Dir::Clockwise;
    float startingAngleOffset = 90.0f;  ///< degrees
    bool textured = false;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void UpdatePct();

    float currentValue = 0.0f;
    Color currentColor{0.0f, 1.0f, 0.0f, 1.0f};
    float valuePct = 0.0f;
    Ref<MeshRenderer> meshRenderer;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> meshMaterial;
    FastList<Vec3> baseVerts;
    FastList<int> baseTris;
    FastList<Vec2> baseUVs;
    FastList<int> currentTris;
};

}  // namespace qh
