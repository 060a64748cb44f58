/*
 * Loads the templates, meshes and materials that the content lists name, so that a new file is
 * covered as soon as a list names it. A second pass looks through the loaded templates, inactive
 * parts included, for cover, floaters and targets, and asks that the material each one shows has a
 * _Dissolve property. A failure there names the template that holds the part.
 */
#include "engine/render/assets/material.h"
#include "engine/render/assets/mesh.h"
#include "engine/render/components/renderer.h"
#include "game/weapons/props/destructible_cover.h"
#include "game/weapons/props/reactive_surfaces.h"
#include "game/weapons/props/shootable_target.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(Content, EveryTemplateMeshAndMaterialLoads) {
    Stage stage;
    for (const std::string& name : Content::List("templates", ".json"))
        Guarded(nullptr, [&] { Templates::Find(name); });
    for (const std::string& name : Content::List("meshes", ".json")) Guarded(nullptr, [&] { Mesh::Find(name); });
    for (const std::string& name : Content::List("materials", ".json")) Guarded(nullptr, [&] { Material::Find(name); });
}

/// The rules of these run whatever the look; a shader that cannot dissolve shows none of it.
TEST(Content, WhatWearsAwayHasALookThatDissolves) {
    Stage stage;
    // A material given for the damage comes before the renderer's own, and a part with neither
    // passes, as it shows nothing that could fail to dissolve.
    const auto dissolves = [](const Component& part, const std::shared_ptr<Material>& look) {
        const Ref<Renderer> renderer = part.GetComponentInChildren<Renderer>(Inactive::Include);
        const std::shared_ptr<Material> shown = look ? look : renderer ? renderer->SharedMaterial() : nullptr;
        return !shown || shown->HasProperty("_Dissolve");
    };
    int seen = 0;
    for (const std::string& name : Content::List("templates", ".json")) {
        const Ref<Object> made = Templates::Find(name);
        if (!made) continue;
        for (const Ref<DestructibleCover>& cover :
             made->GetComponentsInChildren<DestructibleCover>(Inactive::Include)) {
            EXPECT_TRUE(dissolves(*cover, cover->damageMaterial)) << name;
            ++seen;
        }
        for (const Ref<Floater>& floater : made->GetComponentsInChildren<Floater>(Inactive::Include)) {
            EXPECT_TRUE(dissolves(*floater, nullptr)) << name;
            ++seen;
        }
        for (const Ref<ShootableTarget>& target : made->GetComponentsInChildren<ShootableTarget>(Inactive::Include)) {
            EXPECT_TRUE(dissolves(*target, nullptr)) << name;
            ++seen;
        }
    }
    // Without this floor the test would also pass if the lookups found no part to check.
    EXPECT_GE(seen, 4);
}

}  // namespace
}  // namespace qh
