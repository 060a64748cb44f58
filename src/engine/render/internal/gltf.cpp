/*
 * Loads a glTF model into a single Mesh. Parse reads the file into a tinygltf model without
 * touching other files, and GltfReader walks the default scene's nodes, appending each primitive
 * with its placement, sub-mesh, bone weights and blend shapes. Vertices, bones and shapes of all
 * primitives share the one mesh, so each step extends its lists in line with the positions so far.
 * Faults thrown on the way reach LoadGltf, which adds the file's name.
 */
#include <tiny_gltf.h>

#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include "engine/render/assets/material.h"
#include "engine/render/assets/texture.h"
#include "engine/render/internal/mesh_sources.h"
#include "engine/scene/loading/content.h"

namespace qh {
namespace {

// glTF is right-handed.
const Mat4 kToLeftHanded = Trs(kZero, kIdentity, {-1.0f, 1.0f, 1.0f});
// AddNode recurses, so a cycle would never end. The limit also refuses a genuine tree with nodes
// more than 128 levels below a root.
constexpr int kDeepestNode = 128;

template <class T>
float ReadAs(const uint8_t* bytes, bool normalized) {
    T value;
    // Copied rather than cast, since the bytes need not be aligned for T.
    std::memcpy(&value, bytes, sizeof value);
    // Normalized integers are spread over 0 to 1: a byte of 51 gives 51 / 255 = 0.2.
    return static_cast<float>(value) / (normalized ? static_cast<float>(std::numeric_limits<T>::max()) : 1.0f);
}

float ReadComponent(const uint8_t* bytes, const tinygltf::Accessor& accessor) {
    switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return ReadAs<float>(bytes, false);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return ReadAs<uint32_t>(bytes, false);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return ReadAs<uint16_t>(bytes, accessor.normalized);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return ReadAs<uint8_t>(bytes, accessor.normalized);
    }
    ThrowFault("an accessor has a kind of number that is not supported");
}

// A full matrix takes precedence over the separate parts, and parts that are absent count as no
// change.
Mat4 LocalMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) return glm::make_mat4(node.matrix.data());
    const auto& r = node.rotation;
    return Trs(node.translation.size() == 3 ? Vec3(glm::make_vec3(node.translation.data())) : kZero,
               r.size() == 4 ? Quat(r[3], r[0], r[1], r[2]) : kIdentity,
               node.scale.size() == 3 ? Vec3(glm::make_vec3(node.scale.data())) : kOne);
}

// Holds only a reference to the model, which has to outlive it. Read is meant to be called once,
// since it hands out the mesh it has been filling.
class GltfReader {
public:
    explicit GltfReader(const tinygltf::Model& model) : model(model) {}

    std::shared_ptr<Mesh> Read() {
        // A file without a default scene gives -1, and the first scene is used.
        for (const int root : At(model.scenes, std::max(model.defaultScene, 0)).nodes) AddNode(root, kToLeftHanded, 0);
        // Primitives added after a shape's last target have no offsets yet; they get zeros, so
        // that every shape covers all vertices.
        for (Mesh::BlendShape& shape : mesh->blendShapes) shape.offsets.resize(mesh->positions.size());
        // Only the placeholder bone is left, so nothing is skinned and the mesh can be drawn
        // rigid.
        if (mesh->bones.size() == 1) {
            mesh->bones.clear();
            mesh->boneWeights.clear();
        }
        if (texturedMaterials.empty()) mesh->materials.clear();
        mesh->Changed();
        return mesh;
    }

private:
    /// Every element as a T of floats; what the accessor lacks of T stays as in `blank`.
    template <class T>
    std::vector<T> ReadAccessor(int index, T blank = {}) const {
        const tinygltf::Accessor& accessor = At(model.accessors, index);
        if (accessor.sparse.isSparse) ThrowFault("sparse accessors are not supported");
        const tinygltf::BufferView& view = At(model.bufferViews, accessor.bufferView);
        const std::vector<uint8_t>& buffer = At(model.buffers, view.buffer).data;
        const size_t size = tinygltf::GetComponentSizeInBytes(accessor.componentType);
        // NOLINTNEXTLINE(bugprone-sizeof-expression): T is a float too, which is one float
        const size_t floatsOfT = sizeof(T) / sizeof(float);
        // Components beyond what T holds are skipped: a four-component tangent read as Vec3 loses
        // its last.
        const size_t width = std::min<size_t>(tinygltf::GetNumComponentsInType(accessor.type), floatsOfT);
        const int stride = accessor.ByteStride(view);
        const size_t start = view.byteOffset + accessor.byteOffset;
        // The last element needs only its own bytes and not a full stride: ten elements of 12
        // bytes at a stride of 20 need 9 * 20 + 12 = 192. Limiting the count by the buffer's size
        // first keeps the product small, and checking `start` first keeps the subtraction from
        // wrapping.
        if (stride <= 0 || start > buffer.size() || accessor.count == 0 || accessor.count > buffer.size() ||
            (accessor.count - 1) * stride + width * size > buffer.size() - start) {
            ThrowFault("an accessor reaches outside its buffer");
        }
        std::vector<T> elements(accessor.count, blank);
        for (size_t i = 0; i < accessor.count * width; ++i) {
            // `i` counts components across all elements. With a width of 3, i = 7 is component 1
            // of element 2, read at two strides plus one component size.
            const float number = ReadComponent(&buffer[start + i / width * stride + i % width * size], accessor);
            std::memcpy(reinterpret_cast<char*>(&elements[i / width]) + i % width * sizeof number, &number,
                        sizeof number);
        }
        return elements;
    }

    /// One for each of `count` vertices, or none.
    template <class T>
    std::vector<T> ReadAttribute(const std::map<std::string, int>& attributes, const char* name, size_t count) const {
        const auto found = attributes.find(name);
        if (found == attributes.end()) return {};
        // An attribute that is absent gives an empty list, while one of the wrong length is a
        // fault, so callers need only tell empty from full.
        std::vector<T> values = ReadAccessor<T>(found->second);
        if (values.size() != count) ThrowFault("{} does not match the positions", name);
        return values;
    }

    void AddNode(int index, const Mat4& parent, int depth) {
        if (depth > kDeepestNode) ThrowFault("the nodes form a cycle");
        const tinygltf::Node& node = At(model.nodes, index);
        const Mat4 placement = parent * LocalMatrix(node);
        if (node.mesh >= 0) {
            const tinygltf::Mesh& source = At(model.meshes, node.mesh);
            const std::vector<uint8_t> joints =
                node.skin >= 0 ? AddBones(At(model.skins, node.skin)) : std::vector<uint8_t>();
            for (const tinygltf::Primitive& primitive : source.primitives) {
                // A skinned mesh is placed by its joints and not by its own node, so it gets only
                // the change of handedness. For the others that change is already in `placement`,
                // which starts from it at the root.
                AddPrimitive(source, primitive, node.skin >= 0 ? kToLeftHanded : placement, joints);
            }
        }
        for (const int child : node.children) AddNode(child, placement, depth + 1);
    }

    /// Gives the mesh's bone for each joint of the skin.
    std::vector<uint8_t> AddBones(const tinygltf::Skin& skin) {
        const std::vector<Mat4> binds = skin.inverseBindMatrices >= 0 ? ReadAccessor<Mat4>(skin.inverseBindMatrices)
                                                                      : std::vector(skin.joints.size(), Mat4(1.0f));
        std::vector<uint8_t> bones;
        for (const int joint : skin.joints) {
            const std::string& name = At(model.nodes, joint).name;
            // Bones are matched by name, so skins that share a joint share its bone, and the bind
            // matrix of the first one stays.
            const auto index = std::ranges::find(mesh->bones, name, &Mesh::Bone::name) - mesh->bones.begin();
            if (index >= Mesh::kMaxBones) ThrowFault("too many bones");
            // The position one past the end means not found, and is also where the new bone lands.
            if (index == std::ssize(mesh->bones)) {
                // Mirroring on both sides turns the matrix into one that takes and gives
                // left-handed points: a shift of 2 along x becomes -2. `bones` grows by one for
                // each joint, so its size is the present joint's place in the skin.
                mesh->bones.push_back({name, kToLeftHanded * At(binds, bones.size()) * kToLeftHanded});
            }
            // The cast relies on kMaxBones being no more than 256.
            bones.push_back(static_cast<uint8_t>(index));
        }
        return bones;
    }

    // Gives the primitive on its own, still in glTF's handedness and with indices from zero;
    // AddPrimitive places it when appending.
    Mesh ReadTriangles(const tinygltf::Primitive& primitive) const {
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES) ThrowFault("only triangles are supported");
        Mesh part;
        part.positions = ReadAccessor<Vec3>(primitive.attributes.at("POSITION"));
        const size_t count = part.positions.size();
        if (primitive.indices < 0) {
            // Without indices, each three vertices in a row make a triangle.
            for (uint32_t i = 0; i < count; ++i) part.indices.push_back(i);
        } else {
            for (const float index : ReadAccessor<float>(primitive.indices)) part.indices.push_back(ToInt(index));
        }
        for (const uint32_t index : part.indices) At(part.positions, index);

        part.normals = ReadAttribute<Vec3>(primitive.attributes, "NORMAL", count);
        // Comes after the indices, because normals are worked out from the triangles.
        if (part.normals.empty()) part.RecalculateNormals();
        part.uvs = ReadAttribute<Vec2>(primitive.attributes, "TEXCOORD_0", count);
        // glTF measures v from the top of the picture and the engine from the bottom, so 0.25
        // becomes 0.75.
        for (Vec2& uv : part.uvs) uv.y = 1.0f - uv.y;

        part.colors = ReadAttribute<Color>(primitive.attributes, "COLOR_0", count);
        // Vertices without colours of their own start white, so that the material's tint below
        // reaches them.
        part.colors.resize(count, kWhite);
        const std::vector<double> tint =
            primitive.material < 0 ? std::vector(4, 1.0)
                                   : At(model.materials, primitive.material).pbrMetallicRoughness.baseColorFactor;
        // Our colours are as the screen shows them; glTF's are linear.
        const auto shown = [&](float channel, int i) { return std::pow(channel * float(At(tint, i)), 1.0f / 2.2f); };
        // A linear 0.5 with a tint of 1 is stored as about 0.73. Alpha is a share and not a
        // brightness, so it is only multiplied.
        for (Color& c : part.colors) c = {shown(c.r, 0), shown(c.g, 1), shown(c.b, 2), c.a * float(At(tint, 3))};
        return part;
    }

    // The span points into the model and is good only as long as the model lives.
    std::span<const uint8_t> ImageBytes(const tinygltf::Image& image) const {
        if (image.bufferView < 0) return image.image;
        const tinygltf::BufferView& view = At(model.bufferViews, image.bufferView);
        const std::span<const uint8_t> buffer = At(model.buffers, view.buffer).data;
        // Comparing with what is left after the offset avoids adding the two, as a huge length
        // could make the sum wrap around.
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
            ThrowFault("an image reaches outside its buffer");
        }
        return buffer.subspan(view.byteOffset, view.byteLength);
    }

    std::shared_ptr<Texture> ReadTexture(int index) const {
        const tinygltf::Texture& source = At(model.textures, index);
        const std::shared_ptr<Texture> texture = Texture::Decode(ImageBytes(At(model.images, source.source)));
        if (!texture) ThrowFault("image {} is no PNG or JPEG picture held in the file", source.source);
        if (source.sampler < 0) return texture;
        const tinygltf::Sampler& sampler = At(model.samplers, source.sampler);
        // Only the magnifying filter and the horizontal wrap are consulted; other settings leave
        // the texture as decoded.
        if (sampler.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) texture->filter = Texture::Filter::Nearest;
        if (sampler.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) texture->wrap = Texture::Wrap::Clamp;
        return texture;
    }

    /// Plain colours go into the vertices, so only a texture calls for a material of its own.
    std::shared_ptr<Material> MaterialOf(const tinygltf::Primitive& primitive) {
        if (primitive.material < 0) return Material::Standard();
        const tinygltf::Material& source = At(model.materials, primitive.material);
        const int texture = source.pbrMetallicRoughness.baseColorTexture.index;
        if (texture < 0) return Material::Standard();
        // Materials that differ only in tint share one entry here, as the tint is already in the
        // vertex colours. The shared material is named after the first of them.
        std::shared_ptr<Material>& material = texturedMaterials[texture];
        if (material) return material;
        material = std::make_shared<Material>(Shader::Find("Textured"));
        material->name = source.name;
        material->SetTexture(ReadTexture(texture));
        return material;
    }

    /// Neighbours with one material share a sub-mesh.
    void StartSubMesh(std::shared_ptr<Material> material) {
        if (!mesh->materials.empty()) {
            if (mesh->materials.back() == material) return;
            mesh->subMeshStarts.push_back(static_cast<int>(mesh->indices.size()));
        }
        mesh->materials.push_back(std::move(material));
    }

    void AddPrimitive(const tinygltf::Mesh& source, const tinygltf::Primitive& primitive, const Mat4& placement,
                      std::span<const uint8_t> bones) {
        const Mesh part = ReadTriangles(primitive);
        // The number of vertices before this primitive. It has to be taken before Append, since
        // the weights and offsets below are placed by it.
        const size_t first = mesh->positions.size();
        const size_t count = part.positions.size();
        StartSubMesh(MaterialOf(primitive));
        mesh->Append(part, placement);

        // Grown for unskinned primitives as well, so that the weights stay level with the
        // positions.
        mesh->boneWeights.resize(first + count);
        const auto joints = ReadAttribute<Vec4>(primitive.attributes, "JOINTS_0", count);
        const auto weights = ReadAttribute<Vec4>(primitive.attributes, "WEIGHTS_0", count);
        for (size_t i = 0; i < count && !bones.empty(); ++i) {
            BoneWeights& vertex = mesh->boneWeights[first + i];
            vertex.weights = At(weights, i);
            // JOINTS_0 counts within the skin, and `bones` translates that into the mesh's own
            // bones.
            for (int k = 0; k < 4; ++k) vertex.bones[k] = At(bones, ToInt(At(joints, i)[k]));
        }

        for (size_t target = 0; target < primitive.targets.size(); ++target) {
            const std::string name = TargetName(source, target);
            // Primitives with a target of the same name feed one shape.
            if (mesh->BlendShapeIndex(name) < 0) mesh->blendShapes.push_back({name});
            std::vector<Vec3>& offsets = mesh->blendShapes[mesh->BlendShapeIndex(name)].offsets;
            // Fills in zeros for earlier primitives that lack this target: a shape first met at
            // vertex 100 gets 100 zeros before its own offsets.
            offsets.resize(first);
            for (const Vec3 offset : ReadAttribute<Vec3>(primitive.targets[target], "POSITION", count)) {
                offsets.push_back(MultiplyVector(placement, offset));
            }
        }
    }

    // Names are an optional extra. Without them, or past the end of their list, the target's
    // number serves: with two names the third target is called "2".
    static std::string TargetName(const tinygltf::Mesh& source, size_t target) {
        if (!source.extras.Has("targetNames")) return std::to_string(target);
        const tinygltf::Value& names = source.extras.Get("targetNames");
        return target < names.ArrayLen() ? names.Get(static_cast<int>(target)).Get<std::string>()
                                         : std::to_string(target);
    }

    // Not owned.
    const tinygltf::Model& model;
    std::map<int, std::shared_ptr<Material>> texturedMaterials;  ///< by texture
    /// Bone 0 carries what is not skinned.
    std::shared_ptr<Mesh> mesh = [] {
        auto made = std::make_shared<Mesh>();
        made->bones = {{}};
        return made;
    }();
};

/// Leaves an image encoded: only those that are drawn are worth decoding.
bool KeepImage(tinygltf::Image* image, int, std::string*, std::string*, int, int, const uint8_t* bytes, int size,
               void*) {
    // The parser does not check the range of an image in a buffer, so that kind is left to ImageBytes.
    if (image->bufferView < 0) image->image.assign(bytes, bytes + size);
    // Returning false would make the parser refuse the whole model.
    return true;
}

// Only a name ending in ".glb" is read as binary; anything else is taken as JSON text. Warnings
// from the parser are dropped, and an error becomes a fault.
tinygltf::Model Parse(const std::string& file) {
    const std::string bytes = Content::ReadFile(file);
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(KeepImage, nullptr);
    // A model holds all its data, so that it can name no other file.
    parser.SetFsCallbacks({[](const std::string&, void*) { return false; },
                           [](const std::string& path, void*) { return path; },
                           [](std::vector<uint8_t>*, std::string*, const std::string&, void*) { return false; }});
    tinygltf::Model model;
    std::string error, warning;
    const auto length = static_cast<unsigned>(bytes.size());
    const bool parsed = file.ends_with(".glb")
                            ? parser.LoadBinaryFromMemory(&model, &error, &warning,
                                                          reinterpret_cast<const uint8_t*>(bytes.data()), length)
                            : parser.LoadASCIIFromString(&model, &error, &warning, bytes.data(), length, "");
    if (!parsed) ThrowFault(error);
    return model;
}

}  // namespace

std::shared_ptr<Mesh> LoadGltf(const std::string& file) {
    try {
        // The parsed model is a temporary that lasts to the end of this expression. Keeping the
        // reader in a variable for a later Read would leave its reference dangling.
        return GltfReader(Parse(file)).Read();
    } catch (const std::exception& error) {
        // Messages from further down do not know the file, so a fault reads like "chair.glb:
        // sparse accessors are not supported".
        throw ContentError(fmt::format("{}: {}", file, error.what()));
    }
}

}  // namespace qh
