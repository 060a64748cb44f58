/*
 * Picks one level of detail for each enabled group as seen by one camera, and hides the renderers
 * of the other levels. The choice lives in each renderer's hiddenByLod flag, so every ChooseAll
 * overwrites the one made for the camera before.
 */
#include "engine/render/lod_group.h"

#include "engine/render/camera.h"

namespace qh {
namespace {

std::vector<LodGroup*> groups;

}  // namespace

void LodGroup::Level::Describe(Type<Level>& type) {
    type.Field("screenHeight", &Level::screenHeight).Field("renderers", &Level::renderers);
}

void LodGroup::Describe(Type<LodGroup>& type) {
    type.Early(Priority::Engine).Field("levels", &LodGroup::levels).Field("size", &LodGroup::size);
}

void LodGroup::ChooseAll(const Camera& camera) {
    for (const LodGroup* group : groups) {
        // Everything is hidden before the chosen level is shown, so a renderer that several levels
        // share ends up visible if the chosen one has it.
        for (const Level& level : group->levels) SetHidden(level, true);
        const int chosen = group->LevelFor(camera);
        // An index equal to the number of levels means that the group is too small for all of
        // them, and it stays hidden.
        if (chosen < std::ssize(group->levels)) SetHidden(group->levels[chosen], false);
    }
}

void LodGroup::OnEnable() {
    groups.push_back(this);
}

void LodGroup::OnDisable() {
    std::erase(groups, this);
    // ChooseAll no longer visits this group, so renderers left hidden here would not come back.
    for (const Level& level : levels) SetHidden(level, false);
}

int LodGroup::LevelFor(const Camera& camera) const {
    if (forcedLevel >= 0) return forcedLevel;
    const float viewHeight =
        2.0f * Distance(Position(), camera.Position()) * std::tan(camera.fieldOfView * kDegToRad / 2.0f);
    // The first fit wins, so levels belong in order of falling screenHeight. At 10 m and a 60
    // degree field of view the view is about 11.5 m high, and a screenHeight of 0.5 needs a size
    // of about 5.8.
    const auto fits = [&](const Level& level) { return size >= level.screenHeight * viewHeight; };
    return static_cast<int>(std::ranges::find_if(levels, fits) - levels.begin());
}

void LodGroup::SetHidden(const Level& level, bool hidden) {
    for (const Ref<Renderer>& renderer : level.renderers) {
        if (renderer) renderer->hiddenByLod = hidden;
    }
}

}  // namespace qh
