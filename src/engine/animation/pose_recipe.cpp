/*
 * Turns the text of a pose into parts keyed by bone name. ReadNested follows references and lists
 * down to plain objects, Expand turns each key of those into parts, and Overlay merges the results
 * in reading order, so that a later value wins channel by channel.
 */
#include "engine/animation/pose_recipe.h"

#include "engine/animation/humanoid.h"
#include "engine/scene/loading/content.h"

namespace qh {
namespace {

// Cycles are caught by depth alone, so a sound pose nested deeper fails too. Lists count as levels
// just as references do.
constexpr int kMaxNesting = 16;

// A bare list gives angles only; channels left empty let those of a lower pose show through in
// Overlay.
PoseRecipe::Part ReadPart(const Reader& reader) {
    if (reader.IsList()) return {.angles = reader.As<Vec3>()};
    reader.AllowOnly({"position", "rotation", "scale"});
    const auto channel = [&](std::string_view key) { return reader.Get<std::optional<Vec3>>(key, std::nullopt); };
    return {channel("position"), channel("rotation"), channel("scale")};
}

// A finger's name stands for its three joints, and "Both" for the right side and its mirror image.
PoseRecipe Expand(const std::string& name, const PoseRecipe::Part& part) {
    PoseRecipe pose;
    if (name.starts_with("Both")) {
        pose = Expand("Right" + name.substr(4), part);
        // Mirrored builds a separate pose first, so Overlay doesn't read the map that it is adding
        // to.
        pose.Overlay(pose.Mirrored());
    } else if (ParseEnum<HumanoidBone>(name + "Proximal")) {
        for (const char* joint : {"Proximal", "Intermediate", "Distal"}) pose.parts[name + joint] = part;
    } else {
        pose.parts[name] = part;
    }
    return pose;
}

PoseRecipe ReadNested(const Reader& reader, int depth) {
    if (depth > kMaxNesting) reader.Fail("this pose is made of itself");
    PoseRecipe pose;
    if (reader.IsText()) {
        // "~wave" looks up "wave" and flips the finished result, with all that it refers to.
        const bool mirrored = reader.Text().starts_with('~');
        pose = ReadNested(FindAnimationRecipe(reader, "poses", reader.Text().substr(mirrored ? 1 : 0)), depth + 1);
        return mirrored ? pose.Mirrored() : pose;
    }
    if (reader.IsList()) {
        for (const Reader& item : reader.Items()) pose.Overlay(ReadNested(item, depth + 1));
        return pose;
    }
    for (const Reader& member : reader.Members()) pose.Overlay(Expand(member.Key(), ReadPart(member)));
    return pose;
}

std::string OtherSide(const std::string& name) {
    if (name.starts_with("Left")) return "Right" + name.substr(4);
    if (name.starts_with("Right")) return "Left" + name.substr(5);
    return name;
}

}  // namespace

PoseRecipe PoseRecipe::Read(const Reader& reader) {
    return ReadNested(reader, 0);
}

void PoseRecipe::Overlay(const PoseRecipe& top) {
    for (const auto& [name, given] : top.parts) {
        Part& part = parts[name];
        if (given.position) part.position = given.position;
        if (given.angles) part.angles = given.angles;
        if (given.scale) part.scale = given.scale;
    }
}

// Mirrors across the plane x = 0: angles (10, 20, 30) become (10, -20, -30), and scale stays. The
// parts are copied, so this pose keeps its own.
PoseRecipe PoseRecipe::Mirrored() const {
    PoseRecipe image;
    for (auto [name, part] : parts) {
        if (part.position) *part.position *= Vec3(-1.0f, 1.0f, 1.0f);
        if (part.angles) *part.angles *= Vec3(1.0f, -1.0f, -1.0f);
        image.parts[OtherSide(name)] = part;
    }
    return image;
}

// The last slash splits file from key: "hands/grips/fist" is "fist" in
// animations/hands/grips.json. A name without one is sought in the file of `place`.
Reader FindAnimationRecipe(const Reader& place, std::string_view section, std::string_view name) {
    const size_t slash = name.rfind('/');
    const bool local = slash == name.npos;
    const std::string file = local ? place.File() : fmt::format("animations/{}.json", name.substr(0, slash));
    const std::string_view key = local ? name : name.substr(slash + 1);
    const std::optional<Reader> entries = Content::Exists(file) ? Content::Open(file).Find(section) : std::nullopt;
    const std::optional<Reader> entry = entries ? entries->Find(key) : std::nullopt;
    if (!entry) place.Fail(fmt::format("\"{}\" is not among the {} of {}", key, section, file));
    return *entry;
}

}  // namespace qh
