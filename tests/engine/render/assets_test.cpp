/*
 * Tests how meshes and materials are made from text content: JSON recipes, glTF files and the
 * errors that broken ones raise. Recipe and Triangle supply small sources, which Mesh::Find or a
 * component on a Stage then loads. Several tests cover meshes that a renderer names before drawing
 * has begun: these keep their counts, bounds and bones but leave out the vertex data until Fill,
 * or a collider that needs the triangles, brings it in.
 */
#include "engine/base/hash.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/mesh.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "support/stage.h"

namespace qh {
namespace {

// Each call registers its text under a new number, so no two recipes share a name and an earlier
// mesh cannot be found in place of this one.
std::shared_ptr<Mesh> Recipe(std::string json) {
    static int count = 0;
    Content::AddText(fmt::format("meshes/Test{}.json", ++count), std::move(json));
    return Mesh::Find(fmt::format("Test{}", count));
}

// Sums the signed volumes of the tetrahedra between the origin and each triangle. For a closed
// mesh the parts outside it cancel, wherever it stands. A face wound inwards subtracts instead of
// adding, so a wrong winding shows as a wrong or negative sum.
float Volume(const Mesh& mesh) {
    float volume = 0.0f;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        const auto corner = [&](size_t k) { return mesh.positions[mesh.indices[i + k]]; };
        volume += Dot(corner(0), Cross(corner(1), corner(2))) / 6.0f;
    }
    return volume;
}

TEST(MeshRecipes, MakeClosedShapesThatFaceOutwards) {
    Stage stage;
    // The volumes follow from the forms: the box holds 1 * 2 * 3 = 6 and its mirrored copy as much
    // again; a wedge is half a box, 3, taken three times; the four-sided cylinder has a base of
    // area 2 and a height of 2; the L-shaped outline has area 3 and depth 2.
    const std::pair<const char*, float> cases[] = {
        {R"({"box": [1, 2, 3], "position": [5, 0, 0], "mirror": true})", 12.0f},
        {R"({"wedge": [1, 2, 3], "repeat": 3, "turn": [0, 40, 0]})", 9.0f},
        {R"({"cylinder": [1, 2], "sides": 4})", 4.0f},
        {R"({"sphere": 1, "sides": 64})", 4.18f},
        {R"({"extrude": [[0, 0], [0, 2], [1, 2], [1, 1], [2, 1], [2, 0]], "depth": 2})", 6.0f},
    };
    for (const auto& [json, volume] : cases) EXPECT_NEAR(Volume(*Recipe(json)), volume, 0.02f) << json;
}

TEST(MeshRecipes, CanBeRecolouredByTheirUser) {
    Stage stage;
    Content::AddText("meshes/Post.json", R"({"colors": {"paint": "#ff0000"}, "box": [1, 1, 1], "color": "paint"})");
    EXPECT_EQ(Recipe(R"({"use": "Post", "colors": {"paint": "#0000ff"}})")->colors.at(0), kBlue);
    // The user's colours must not reach the mesh that it builds on.
    EXPECT_EQ(Mesh::Find("Post")->colors.at(0), kRed);
}

/// One skinned triangle with a blend shape; `count` is what its accessors claim.
std::string Triangle(int count) {
    // The 96 bytes hold three positions (36 bytes), three weights of 1, 0, 0, 0 (48 bytes from
    // byte 36) and twelve zero bytes as joints (from byte 84). The blend shape takes the same
    // positions as its offsets. A count above 3 claims more than the buffer holds.
    const float floats[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    return fmt::format(R"({{"asset": {{"version": "2.0"}}, "scenes": [{{"nodes": [0, 1]}}],
        "nodes": [{{"mesh": 0, "skin": 0}}, {{"name": "Hips"}}], "skins": [{{"joints": [1]}}],
        "meshes": [{{"extras": {{"targetNames": ["Grin"]}}, "primitives": [{{"targets": [{{"POSITION": 0}}],
                     "attributes": {{"POSITION": 0, "WEIGHTS_0": 1, "JOINTS_0": 2}}}}]}}],
        "accessors": [{{"bufferView": 0, "componentType": 5126, "count": {0}, "type": "VEC3"}},
                      {{"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": {0}, "type": "VEC4"}},
                      {{"bufferView": 0, "byteOffset": 84, "componentType": 5121, "count": {0}, "type": "VEC4"}}],
        "bufferViews": [{{"buffer": 0, "byteLength": 96}}],
        "buffers": [{{"byteLength": 96, "uri": "data:application/octet-stream;base64,{1}"}}]}})",
                       count, ToBase64({reinterpret_cast<const char*>(floats), sizeof floats}));
}

TEST(Gltf, ArrivesLeftHandedWithSkinAndShapes) {
    Stage stage;
    Content::AddText("meshes/Sail.gltf", Triangle(3));
    const Mesh& mesh = *Mesh::Find("Sail.gltf");
    const auto corner = [&](int i) { return mesh.positions.at(mesh.indices.at(i)); };
    EXPECT_THAT(mesh.positions.at(1), IsNear(kLeft));
    // Negating x alone would turn this triangle's normal to -z, so the order of its corners has to
    // be reversed as well.
    EXPECT_THAT(Cross(corner(1) - corner(0), corner(2) - corner(0)), IsNear(kForward));
    // Joint 0 counts in the skin's own list, whose first entry is node 1, Hips.
    EXPECT_EQ(mesh.bones.at(mesh.boneWeights.at(2).bones[0]).name, "Hips");
    EXPECT_THAT(mesh.blendShapes.at(mesh.BlendShapeIndex("Grin")).offsets.at(1), IsNear(kLeft));
}

TEST(MeshesBeforeDrawing, KeepWhatTheSceneReadsAndAreFilledAgainAsTheyWere) {
    Stage stage;
    Content::AddText("meshes/Sail.gltf", Triangle(3));
    Content::AddText("meshes/Mast.json", R"({"box": [1, 2, 3], "position": [5, 0, 0], "mirror": true})");
    // The same sources under other names give meshes of their own, so filling the scene's meshes
    // leaves something independent to compare them with.
    Content::AddText("meshes/SailAsItIs.gltf", Triangle(3));
    Content::AddText("meshes/MastAsItIs.json", R"({"use": "Mast"})");
    auto& mast = stage.Add<MeshRenderer>(R"({"position": [0, 0, 4], "MeshRenderer": {"mesh": "Mast"}})");
    auto& sail = stage.Add<SkinnedMeshRenderer>(
        R"({"SkinnedMeshRenderer": {"mesh": "Sail.gltf"}, "children": [{"name": "Hips", "position": [0, 0, 7]}]})");
    const std::pair<const Mesh*, std::shared_ptr<Mesh>> pairs[] = {
        {mast.mesh.get(), Mesh::Find("MastAsItIs")}, {sail.GetMesh().get(), Mesh::Find("SailAsItIs.gltf")}};
    const Bounds mastBounds = mast.WorldBounds();
    const Bounds sailBounds = sail.WorldBounds();
    for (const auto& [leftOut, whole] : pairs) {
        ASSERT_FALSE(leftOut->IsFilled()) << leftOut->name;
        EXPECT_TRUE(leftOut->positions.empty() && leftOut->indices.empty() && leftOut->colors.empty());
        EXPECT_EQ(leftOut->VertexCount(), whole->VertexCount());
        EXPECT_EQ(leftOut->TriangleCount(), whole->TriangleCount());
        EXPECT_EQ(leftOut->SubMesh(0).count, whole->SubMesh(0).count);
        EXPECT_THAT(leftOut->bounds.center, IsNear(whole->bounds.center));
        EXPECT_THAT(leftOut->bounds.extents, IsNear(whole->bounds.extents));
        EXPECT_EQ(leftOut->BoneReaches(), whole->BoneReaches());
    }
    EXPECT_GE(sail.GetMesh()->BlendShapeIndex("Grin"), 0);
    sail.SetBlendShapeWeight(sail.GetMesh()->BlendShapeIndex("Grin"), 100.0f);
    EXPECT_EQ(sail.CurrentMesh(), sail.GetMesh().get()) << "blending waits for drawing";
    EXPECT_EQ(sail.Bones().back()->Name(), "Hips");

    for (const auto& [leftOut, whole] : pairs) {
        leftOut->Fill();
        ASSERT_TRUE(leftOut->IsFilled());
        EXPECT_EQ(leftOut->positions, whole->positions);
        EXPECT_EQ(leftOut->normals, whole->normals);
        EXPECT_EQ(leftOut->colors, whole->colors);
        EXPECT_EQ(leftOut->indices, whole->indices);
        EXPECT_EQ(leftOut->boneWeights.size(), whole->boneWeights.size());
        for (size_t i = 0; i < leftOut->blendShapes.size(); ++i) {
            EXPECT_EQ(leftOut->blendShapes[i].offsets, whole->blendShapes.at(i).offsets);
        }
    }
    // Filling must not shift the bounds that the scene has already been using.
    EXPECT_THAT(mast.WorldBounds().center, IsNear(mastBounds.center));
    EXPECT_THAT(sail.WorldBounds().extents, IsNear(sailBounds.extents));
    EXPECT_NE(sail.CurrentMesh(), sail.GetMesh().get()) << "a filled mesh blends";
    stage.ExpectFaults(0);
}

TEST(MeshesBeforeDrawing, GiveAColliderTheirTriangles) {
    Stage stage;
    Content::AddText("meshes/Slab.json", R"({"box": [4, 4, 1]})");
    auto& renderer = stage.Add<MeshRenderer>(R"({"position": [0, 0, 5], "MeshRenderer": {"mesh": "Slab"}})");
    ASSERT_FALSE(renderer.mesh->IsFilled());
    stage.Add(R"({"position": [0, 0, 5], "MeshCollider": {"mesh": "Slab"}})");
    stage.Step();
    const std::optional<RaycastHit> hit = Physics::Raycast({kZero, kForward});
    ASSERT_TRUE(hit);
    // The slab is 1 thick around z = 5, so its near face lies at 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_TRUE(renderer.mesh->IsFilled()) << "the collider and the renderer share the mesh";
}

TEST(MeshesBeforeDrawing, AreFilledFromTheirRecipeEvenAfterItsFileWasReplaced) {
    Stage stage;
    stage.DefineTemplate("Crate", R"({"MeshRenderer": {"mesh": {"box": [1, 2, 3]}}})");
    const std::shared_ptr<Mesh> mesh = stage.Add<MeshRenderer>(R"({"template": "Crate"})").mesh;
    ASSERT_FALSE(mesh->IsFilled());
    // The template now describes a sphere, yet the mesh made earlier must still fill with the box,
    // to which its counts and bounds belong.
    stage.DefineTemplate("Crate", R"({"MeshRenderer": {"mesh": {"sphere": 1}}})");
    mesh->Fill();
    ASSERT_TRUE(mesh->IsFilled());
    EXPECT_EQ(mesh->VertexCount(), Recipe(R"({"box": [1, 2, 3]})")->VertexCount());
    EXPECT_THAT(mesh->bounds.extents, IsNear(Vec3(0.5f, 1.0f, 1.5f)));
}

TEST(RenderAssets, BrokenOnesNameTheirFile) {
    Stage stage;
    Content::AddText("meshes/Long.gltf", Triangle(3000));
    Content::AddText("meshes/Junk.glb", "junk");
    // A recipe that uses itself has to end in an error instead of recursing for ever.
    Content::AddText("meshes/Ouroboros.json", R"({"use": "Ouroboros"})");
    Content::AddText("textures/junk.png", "\x89junk");
    Content::AddText("materials/Typo.json", R"({"_Colour": "#ffffff"})");
    const std::pair<const char*, const char*> cases[] = {
        {R"("mesh": "Long.gltf")", "meshes/Long.gltf"},
        {R"("mesh": "Junk.glb")", "meshes/Junk.glb"},
        {R"("mesh": "Ouroboros")", "meshes/Ouroboros.json"},
        {R"("material": {"shader": "Unlit", "_MainTex": "junk.png"})", "textures/junk.png"},
        {R"("material": "Typo")", "materials/Typo.json: _Colour"},
    };
    for (const auto& [field, file] : cases) {
        // Doubled braces come out as single ones, so the field lands inside the MeshRenderer's
        // object. The error has to come when the object is added, without waiting for drawing.
        EXPECT_THAT([&] { stage.Add(fmt::format(R"({{"MeshRenderer": {{{}}}}})", field)); },
                    testing::ThrowsMessage<ContentError>(testing::HasSubstr(file)));
    }
}

}  // namespace
}  // namespace qh
