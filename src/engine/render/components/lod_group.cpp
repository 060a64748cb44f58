/*
 * Picks a level of detail for each enabled group from its apparent height in a camera's picture.
 * The choice is kept in the renderers themselves, as hiddenByLod, so it holds for one camera until
 * ChooseAll runs for the next.
 */
#include "engine/render/components/lod_group.h"

#include "engine/render/components/camera.h"

namespace qh {
namespace {

std::vector<LodGroup*> groups;

float LargestOf(Vec3 v) {
    return std::max({v.x, v.y, v.z});
}

}  // namespace

void LodGroup::Level::Describe(Type<Level>& type) {
    QH_FIELDS(type, screenHeight, renderers);
}

void LodGroup::Describe(Type<LodGroup>& type) {
    QH_FIELDS(type.Early(Priority::Engine), levels, center, size);
}

void LodGroup::ChooseAll(const Camera& camera) {
    for (const LodGroup* group : groups) {
        // Hiding all before showing one keeps a renderer visible when it is listed in the chosen
        // level and in another.
        for (const Level& level : group->levels) SetHidden(level, true);
        const int chosen = group->LevelFor(camera);
        if (chosen < std::ssize(group->levels)) SetHidden(group->levels[chosen], false);
    }
}

void LodGroup::RecalculateBounds() {
    std::optional<Bounds> whole;
    for (const Level& level : levels) {
        for (const Ref<Renderer>& renderer : level.renderers) {
            if (!renderer) continue;
            const Bounds part = renderer->WorldBounds();
            (whole ? *whole : whole.emplace(part)).Encapsulate(part);
        }
    }
    // A scale of 0 cannot be divided by, so the old fit stays.
    if (!whole || Scale() == 0.0f) return;
    center = GetObject().InverseTransformPoint(whole->center);
    // LevelFor multiplies by the scale again: half extents of 3 at a scale of 2 give a size of 3.
    size = 2.0f * LargestOf(whole->extents) / Scale();
}

void LodGroup::OnEnable() {
    groups.push_back(this);
}

void LodGroup::OnDisable() {
    std::erase(groups, this);
    // Without this, renderers hidden by the last choice would stay hidden.
    for (const Level& level : levels) SetHidden(level, false);
}

float LodGroup::Scale() const {
    return LargestOf(glm::abs(GetObject().WorldScale()));
}

int LodGroup::LevelFor(const Camera& camera) const {
    if (forcedLevel >= 0) return forcedLevel;
    const float distance = Distance(GetObject().TransformPoint(center), camera.Position());
    // At 10 metres and 90 degrees the view is 20 metres high, so a 5 metre object fits a level
    // with a screenHeight of 0.25 or less.
    const float viewHeight = 2.0f * distance * std::tan(camera.fieldOfView * kDegToRad / 2.0f);
    const float height = size * Scale();
    const auto fits = [&](const Level& level) { return height >= level.screenHeight * viewHeight; };
    return static_cast<int>(std::ranges::find_if(levels, fits) - levels.begin());
}

void LodGroup::SetHidden(const Level& level, bool hidden) {
    for (const Ref<Renderer>& renderer : level.renderers) {
        if (renderer) renderer->hiddenByLod = hidden;
    }
}

}  // namespace qh
