#pragma once

#include "engine/render/components/renderer.h"

namespace qh {

class Camera;

/// Shows one set of renderers, chosen by how much of the picture's height the object fills.
class LodGroup : public Component {
public:
    struct Level {
        static void Describe(Type<Level>& type);

        float screenHeight = 0.0f;  ///< the share down to which this level is shown
        std::vector<Ref<Renderer>> renderers;
    };

    static void Describe(Type<LodGroup>& type);

    /// Has every enabled group choose for this camera.
    static void ChooseAll(const Camera& camera);

    /// Fits `center` and `size` round the renderers of all levels.
    void RecalculateBounds();

    std::vector<Level> levels;  ///< the finest first; below the last, nothing is shown
    Vec3 center = kZero;        ///< in the object's space
    float size = 1.0f;          ///< metres, before the object's scale
    int forcedLevel = -1;

private:
    void OnEnable() override;
    void OnDisable() override;

    float Scale() const;
    int LevelFor(const Camera& camera) const;
    static void SetHidden(const Level& level, bool hidden);
};

}  // namespace qh
