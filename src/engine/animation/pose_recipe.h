#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/scene/object.h"

namespace qh {

/// A pose as content writes it: offsets from the rest pose, by object name.
struct PoseRecipe {
    struct Part {
        std::optional<Vec3> position;
        std::optional<Vec3> angles;  ///< kept as angles, so that a key may lie whole turns from the last
        std::optional<Vec3> scale;
    };

    /// A map of parts, the name of a pose ("~Name" for its mirror image), or a list of poses, each laid over the last.
    static PoseRecipe Read(const Reader& reader);

    void Overlay(const PoseRecipe& top);
    /// With left and right exchanged.
    PoseRecipe Mirrored() const;

    std::map<std::string, Part> parts;
};

/// The entry `name` in the `section` of the file that `place` is in, or for "File/Name" of animations/File.json.
Reader FindAnimationRecipe(const Reader& place, std::string_view section, std::string_view name);

}  // namespace qh
