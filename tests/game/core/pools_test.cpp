/*
 * Checks the two pools that hand out objects by template. ObjectPool is driven through its static
 * calls, with releases that wait out a delay in stage time; ScenePool stands in for the network's
 * template pool while it exists and is asked by name. The fixture offers a Crate that gives itself
 * back when switched off and a plain Keg that does not.
 */
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/core/pools/object_pool.h"
#include "game/core/pools/scene_pool.h"
#include "support/stage.h"

#include <gmock/gmock.h>

namespace qh {
namespace {

/// As a bullet does, gives itself back when it is switched off.
struct Homing : Component {
    void OnDisable() override {
        // While a pool sets itself up, being switched off is not a return, so the copy must not be
        // released then.
        if (!ObjectPool::isInitializing && !ScenePool::isInitializing) ObjectPool::Release(GetObject());
    }
};

class Pools : public testing::Test {
protected:
    Pools() {
        Types::Register<Homing>();
        stage.DefineTemplate("Crate", R"({"Homing": {}})");
        stage.DefineTemplate("Keg", "{}");
    }

    static Ref<Object> Take() { return ObjectPool::Instantiate(Templates::Find("Crate"), kUp, kIdentity); }

    Stage stage;
};

TEST_F(Pools, HandOutAndRecall) {
    // Only the first entry adds copies: the second names the same template without a size, and the
    // third is empty.
    const Object& pool = stage.Add(R"({"ObjectPool": {"objectCaches": [
        {"template": "@Crate", "cacheSize": 3}, {"template": "@Crate"}, {}]}})");
    EXPECT_EQ(pool.ChildCount(), 3);
    const Ref<Object> first = Take(), second = Take(), third = Take();
    EXPECT_EQ(third->Name(), "Crate_002");
    EXPECT_TRUE(first->IsActive() && !first->Parent() && first->Position() == kUp);

    ObjectPool::Release(first, 1.0f);
    ObjectPool::Release(second, 1.0f);
    // A later release replaces the one still waiting, so second is due after 5 seconds and not
    // after 1.
    ObjectPool::Release(second, 5.0f);
    stage.Run(1.1f);
    EXPECT_TRUE(!first->IsActive() && second->IsActive());

    EXPECT_TRUE(Take() == first);
    EXPECT_TRUE(Take() == second) << "with all out, the one where the search began is reused";
    stage.Run(5.0f);
    EXPECT_TRUE(second->IsActive()) << "its last user's release no longer counts";
    // The last search began at copy 1, so this one begins at 3, which wraps round to copy 0 of the
    // three.
    EXPECT_TRUE(Take() == first) << "the next search starts two further on";

    ObjectPool::PreSceneLoadCleanup();
    EXPECT_EQ(pool.ChildCount(), 3);
}

// A wrong number of copies fails the scene's read with its file and field, before a single copy is made.
TEST_F(Pools, RefuseACacheSizeBeyondTheirBound) {
    for (const char* size : {"100000000", "-1"}) {
        // The JSON's own braces are doubled for fmt; the one real field is the size.
        stage.DefineScene("Pooled", fmt::format(R"([{{"name": "Pool", "ObjectPool": {{"objectCaches": [
            {{"template": "@Keg", "cacheSize": 3}}, {{"template": "@Crate", "cacheSize": {}}}]}}}}])",
                                                size));
        EXPECT_THAT([&] { stage.Load("Pooled"); },
                    testing::ThrowsMessage<ContentError>(
                        testing::AllOf(testing::HasSubstr("scenes/Pooled.json: "),
                                       testing::HasSubstr("cacheSize: expected a number from 0 to 1024"))))
            << size;
    }
}

TEST_F(Pools, MakeAndDestroyWhatTheyDoNotHold) {
    const Ref<Object> keg = ObjectPool::Instantiate(Templates::Find("Keg"), kZero, kIdentity);
    EXPECT_EQ(keg->Name(), "Keg (NotCached)");
    ObjectPool::Release(keg, 1.0f);
    stage.Run(0.9f);
    EXPECT_TRUE(keg);
    stage.Run(0.2f);
    EXPECT_FALSE(keg);
}

TEST_F(Pools, TheScenePoolServesTheNetworkByName) {
    stage.DefineTemplate("Weapons/Extra/wpn_knife", "{}");
    // Kept from before the ScenePool exists, to show at the end that destroying it puts the former
    // pool back.
    const Ref<TemplatePool> before = Network::Pool();
    Object& pool = stage.Add(R"({"ScenePool": {"objectCaches": [{"template": "@Keg", "cacheSize": 0}]}})");
    const auto ask = [](const char* name) { return Network::Pool()->Instantiate(name, kUp, kIdentity); };

    const Ref<Object> keg = ask("KEG");
    // The name matches in any case, and a cache of size 0 makes its first copy on demand. The copy
    // comes back switched off yet already counts as in use.
    EXPECT_TRUE(keg->Name() == "Keg_000" && !keg->IsActive() && ScenePool::Instance()->IsActive(keg));
    EXPECT_FALSE(ask("Extra/wpn_knife")->IsActive());
    for (const char* name : {"", "Crate", "../templates/Keg", "/etc/passwd"}) EXPECT_FALSE(ask(name)) << name;

    keg->SetActive(true);
    GameManager::OnPreSceneLoad.Raise();
    EXPECT_TRUE(ScenePool::Instance()->IsReleased(*keg));
    DestroyImmediate(pool);
    EXPECT_TRUE(Network::Pool() == before);
}

}  // namespace
}  // namespace qh
