/*
 * Turns a recipe, a tree of nested parts, into one mesh. RecipeBuilder walks the tree depth first:
 * Add settles what a part inherits, AddCopies places its repeats, and AddShape writes colour,
 * glow, bone and blend shapes for the vertices it appends. The Style goes down by value, so a
 * part's settings reach its own contents but not its siblings, while the mesh, the random
 * generator and the part count are shared by the whole build. Mesh::Load and Mesh::Find are the
 * ways in by name, and Load also takes a recipe written in place.
 */
#include <algorithm>
#include "engine/base/math/random.h"
#include "engine/base/text/text.h"
#include "engine/render/internal/asset_cache.h"
#include "engine/render/internal/mesh_sources.h"
#include "engine/render/internal/shapes.h"
#include "engine/render/render.h"

namespace qh {
namespace {

// Caps one "repeat" as well as the running total for a whole build.
constexpr int kMostParts = 20000;
// A list counts as a level of its own, so a group whose "parts" is a list uses up two.
constexpr int kDeepestNesting = 24;

/// What a group hands down to its parts.
struct Style {
    // Leads from the part's surroundings to the space of the finished mesh.
    Mat4 placement{1.0f};
    Color color = kWhite;
    float glow = 0.0f;
    // The widest change of brightness either way: 0.1 gives factors from 0.9 to 1.1.
    float vary = 0.0f;
    std::string bone;
    bool mirrored = false;
    // Names that a part's "color" may refer to.
    std::map<std::string, Color> colors;
    int depth = 0;
};

// A single number scales all three axes alike, and a missing scale leaves the size as it is.
Mat4 ReadPlacement(const Reader& part) {
    const std::optional<Reader> scale = part.Find("scale");
    return Trs(part.Get("position", kZero), part.Get("rotation", kIdentity),
               !scale              ? kOne
               : scale->IsNumber() ? Vec3(scale->As<float>())
                                   : scale->As<Vec3>());
}

std::vector<Vec2> ReadPoints(const Reader& reader, size_t fewest) {
    const auto points = reader.As<std::vector<Vec2>>();
    if (points.size() < fewest) reader.Fail(fmt::format("expected at least {} points", fewest));
    return points;
}

// The first member that names a shape decides, and the others only serve as its settings. Nothing
// found means that the part is a group, which AddCopies then opens through Contents.
std::optional<Mesh> ReadShape(const Reader& part) {
    const int sides = Clamp(part.Get("sides", 8), 3, 64);
    for (const Reader& shape : part.Members()) {
        const std::string& kind = shape.Key();
        if (kind == "box") return Shapes::Box(shape.As<Vec3>(), part.Get("taper", Vec2(1.0f)), part.Get("bevel", 0.0f));
        if (kind == "wedge") return Shapes::Wedge(shape.As<Vec3>());
        if (kind == "quad") return Shapes::Quad(shape.As<Vec2>());
        // With no height the capsule's two halves meet, which makes a sphere.
        if (kind == "sphere") return Shapes::Capsule(shape.As<float>(), 0.0f, sides);
        if (kind == "capsule") return Shapes::Capsule(shape.As<Vec2>().x, shape.As<Vec2>().y, sides);
        if (kind == "torus") return Shapes::Torus(shape.As<Vec2>().x, shape.As<Vec2>().y, sides);
        if (kind == "lathe") return Shapes::Lathe(ReadPoints(shape, 2), sides);
        if (kind == "extrude") return Shapes::Extrude(ReadPoints(shape, 3), part["depth"].As<float>());
        if (kind == "cylinder" || kind == "cone") {
            // The size is radius and height: (0.5, 2) gives a cylinder the profile (0.5, -1),
            // (0.5, 1), and a cone ends in (0, 1) instead.
            const auto size = shape.As<Vec2>();
            return Shapes::Lathe({{size.x, -size.y / 2.0f}, {kind == "cone" ? 0.0f : size.x, size.y / 2.0f}}, sides);
        }
    }
    return std::nullopt;
}

// A name with neither word comes back unchanged, so parts on a middle bone stay on it when
// mirrored.
std::string OtherSide(const std::string& bone) {
    return Contains(bone, "Right") ? ReplaceAll(bone, "Right", "Left") : ReplaceAll(bone, "Left", "Right");
}

class RecipeBuilder {
public:
    std::shared_ptr<Mesh> Build(const Reader& recipe) {
        Add(recipe, {});
        // A lone bone without a name means that no part asked for one, so the mesh needs no
        // skinning.
        if (mesh->bones.size() == 1 && mesh->bones[0].name.empty()) {
            mesh->bones.clear();
            mesh->boneWeights.clear();
        }
        // Offsets reach only as far as the last part that changed the shape. The rest are filled
        // with zeros, to have one for each vertex.
        for (Mesh::BlendShape& shape : mesh->blendShapes) shape.offsets.resize(mesh->positions.size());
        mesh->Changed();
        return mesh;
    }

private:
    void Add(const Reader& part, Style style) {
        // The depth belongs to this branch, as style is a copy, while partCount adds up over the
        // whole tree. Together they stop a recipe that uses itself, and also one that merely
        // multiplies: five nested groups that each repeat 10 times would ask for 100000 parts.
        if (++style.depth > kDeepestNesting || ++partCount > kMostParts) part.Fail("the recipe has no end");
        if (part.IsList()) {
            for (const Reader& item : part.Items()) Add(item, style);
            return;
        }
        part.AllowOnly({"box",   "wedge",    "quad",     "sphere", "capsule", "torus",      "lathe",  "extrude",
                        "cone",  "cylinder", "parts",    "use",    "taper",   "bevel",      "sides",  "depth",
                        "color", "colors",   "position", "scale",  "glow",    "vary",       "smooth", "rotation",
                        "bone",  "mirror",   "repeat",   "step",   "turn",    "blendShapes"});
        Inherit(part, style);
        AddCopies(part, style);
        if (!part.Get("mirror", false)) return;
        // The flip comes before the part's own position and steps, so it mirrors about the x = 0
        // plane of the surrounding group: a part at x = 2 gets a twin at x = -2.
        style.placement *= Trs(kZero, kIdentity, {-1.0f, 1.0f, 1.0f});
        // Toggled rather than set, because a mirrored part within a mirrored group is back on its
        // first side.
        style.mirrored = !style.mirrored;
        AddCopies(part, style);
    }

    static void Inherit(const Reader& part, Style& style) {
        // What is already there stays, so whoever uses a recipe can recolour it.
        style.colors.merge(part.Get<std::map<std::string, Color>>("colors", {}));
        // Text is looked up among the names first, including those this part has just added, and
        // is read as a colour itself if no name fits.
        if (const std::optional<Reader> color = part.Find("color")) {
            const auto slot = color->IsText() ? style.colors.find(color->Text()) : style.colors.end();
            style.color = slot != style.colors.end() ? slot->second : color->As<Color>();
        }
        style.glow = part.Get("glow", style.glow);
        style.vary = part.Get("vary", style.vary);
        style.bone = part.Get("bone", style.bone);
    }

    // Takes the style by value, so that the mirrored pass in Add starts from the placement the
    // first pass started from.
    void AddCopies(const Reader& part, Style style) {
        const Mat4 outer = style.placement;
        const Mat4 own = ReadPlacement(part);
        const Vec3 step = part.Get("step", kZero);
        const Vec3 turn = part.Get("turn", kZero);
        const std::optional<Mesh> shape = ReadShape(part);
        // A repeat of 0 or less adds nothing.
        for (int i = 0, count = std::min(part.Get("repeat", 1), kMostParts); i < count; ++i) {
            const auto steps = static_cast<float>(i);
            // Copy 0 stands at the part's own placement. The turn acts after that placement, about
            // the group's origin: position (2, 0, 0), turn (0, 90, 0) and repeat 4 make a ring of
            // radius 2. The step is added last and so is not turned.
            style.placement = outer * Trs(step * steps, Euler(turn * steps), kOne) * own;
            shape ? AddShape(part, *shape, style) : Add(Contents(part), style);
        }
    }

    // "use" wins over "parts". The recipe it opens goes through Add with the current style, so its
    // depth counts on from here.
    static Reader Contents(const Reader& group) {
        const std::optional<Reader> name = group.Find("use");
        if (!name) return group["parts"];
        const std::string file = fmt::format("meshes/{}.json", name->Text());
        if (!Content::Exists(file)) name->Fail("there is no such recipe");
        return Content::Open(file);
    }

    // Takes its own copy of the shape, since each repeat gets its own shade.
    void AddShape(const Reader& part, Mesh shape, const Style& style) {
        // Counted here as well as in Add, so that the repeats of a single part are limited too.
        if (++partCount > kMostParts) part.Fail("the recipe has no end");
        if (part.Get("smooth", false)) Shapes::Smooth(shape);
        // Drawn once for the shape, which therefore has one even shade.
        const float brightness = 1.0f + random.Range(-style.vary, style.vary);
        shape.colors.assign(shape.positions.size(), (style.color * brightness).WithAlpha(style.color.a));
        shape.glows.assign(shape.positions.size(), style.glow);

        const size_t first = mesh->positions.size();
        mesh->Append(shape, style.placement);
        // The resize leaves the weights of earlier parts alone and binds the new vertices wholly
        // to one bone.
        mesh->boneWeights.resize(mesh->positions.size(), {.bones = {BoneIndex(part, style)}});
        const std::optional<Reader> changes = part.Find("blendShapes");
        for (const Reader& change : changes ? changes->Members() : std::vector<Reader>()) {
            change.AllowOnly({"position", "rotation", "scale"});
            // Parts that use the same name add to one blend shape.
            if (mesh->BlendShapeIndex(change.Key()) < 0) mesh->blendShapes.push_back({change.Key()});
            std::vector<Vec3>& offsets = mesh->blendShapes[mesh->BlendShapeIndex(change.Key())].offsets;
            // Parts before this one that lack the blend shape get zero offsets, which keeps
            // offsets and vertices in step.
            offsets.resize(first);
            const Mat4 changed = style.placement * ReadPlacement(change);
            for (const Vec3 point : shape.positions) {
                // Offsets are differences in the finished mesh's space: a move of 0.1 within a
                // part scaled by 2 is stored as 0.2.
                offsets.push_back(MultiplyPoint(changed, point) - MultiplyPoint(style.placement, point));
            }
        }
    }

    // Finds the bone by name or appends it. Parts without a bone share one with an empty name,
    // which Build drops if it is the only one.
    uint8_t BoneIndex(const Reader& part, const Style& style) {
        const std::string name = style.mirrored ? OtherSide(style.bone) : style.bone;
        const auto index = std::ranges::find(mesh->bones, name, &Mesh::Bone::name) - mesh->bones.begin();
        // Checked before the bone is added and before the index is narrowed to a byte.
        if (index >= Mesh::kMaxBones) part.Fail("too many bones");
        if (index == std::ssize(mesh->bones)) mesh->bones.push_back({name});
        return static_cast<uint8_t>(index);
    }

    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    RandomGenerator random;
    int partCount = 0;
};

}  // namespace

std::shared_ptr<Mesh> BuildMeshRecipe(const Reader& recipe) {
    return RecipeBuilder().Build(recipe);
}

namespace {

// "car" means meshes/car.json, while "car.glb" keeps its ending. A missing file gives null, not an
// error.
std::shared_ptr<Mesh> MakeNamed(const std::string& name) {
    const bool isGltf = name.ends_with(".gltf") || name.ends_with(".glb");
    const std::string file = fmt::format("meshes/{}{}", name, isGltf ? "" : ".json");
    if (!Content::Exists(file)) return nullptr;
    return isGltf ? LoadGltf(file) : BuildMeshRecipe(Content::Open(file));
}

/// Until something is drawn, what a scene reads is only the vertex lists' summary.
std::shared_ptr<Mesh> LeaveOutUnlessDrawing(std::shared_ptr<Mesh> mesh, std::function<std::shared_ptr<Mesh>()> remake) {
    // The remake may run long after the load, so both callers capture what it needs by value.
    if (!Render::IsStarted()) mesh->LeaveOutVertices(std::move(remake));
    return mesh;
}

}  // namespace

// Text names a mesh, and anything else is taken as a recipe written in place.
std::shared_ptr<Mesh> Mesh::Load(const Reader& reader) {
    if (reader.IsText()) {
        return LeaveOutUnlessDrawing(RequireAsset<Mesh>(reader, "mesh"),
                                     [name = reader.Text()] { return MakeNamed(name); });
    }
    return SharedAsset<Mesh>(reader, [](const Reader& recipe) {
        return LeaveOutUnlessDrawing(BuildMeshRecipe(recipe), [recipe] { return BuildMeshRecipe(recipe); });
    });
}

std::shared_ptr<Mesh> Mesh::Find(std::string_view name) {
    return NamedAsset<Mesh>(name, [&] { return MakeNamed(std::string(name)); });
}

}  // namespace qh
