/*
 * Moves an unlisted item, a listed item and a boss into a trigger box and checks what becomes of
 * each. All three are placed above it first and then shifted down by hand, so the second run shows
 * what the volume does to them.
 */
#include "game/match/modes/horde_despawn_volume.h"

#include "engine/scene/loading/scenes.h"
#include "game/bosses/boss_rig.h"
#include "game/hands/grabbable.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A pit below the level's floor that takes what falls in: an item goes, a listed one stays, a boss kills itself.
TEST(AHordeDespawnVolume, TakesAwayItemsAndBossesButNotWhatItIsToldToLeave) {
    Stage stage;
    RegisterBossRig();
    // The pit is centred at y -5 and is 2 high, so it spans y -6 to -4. The items have no gravity
    // and hang at y 5 until the test moves them.
    stage.Add(R"({"name": "Level", "children": [
        {"name": "Keepsake", "position": [0, 5, 0], "RuntimeIdentifier": {"m_HashedID": 7}, "Grabbable": {},
         "RigidBody": {"useGravity": false}, "SphereCollider": {"radius": 0.1}},
        {"name": "Pit", "position": [0, -5, 0], "BoxCollider": {"isTrigger": true, "size": [10, 2, 10]},
         "HordeDespawnVolume": {"IgnoreList": ["../Keepsake"]}}]})");
    Grabbable& lost = stage.Add<Grabbable>(R"({"name": "Lost", "position": [3, 5, 0], "Grabbable": {},
        "RuntimeIdentifier": {"m_HashedID": 8}, "RigidBody": {"useGravity": false}, "SphereCollider": {"radius": 0.1}})");
    Boss& boss = stage.Add<Boss>(BruteJson());
    boss.GetObject().SetPosition({-3, 5, 0});
    stage.Run(1.0f);
    const Ref<Object> keepsake = Scenes::FindObject("Level/Keepsake");
    ASSERT_TRUE(keepsake && !boss.IsDead());

    // For the items, ten down from y 5 is the pit's middle.
    for (Object* falling : {keepsake.Get(), &lost.GetObject(), &boss.GetObject()}) {
        falling->SetPosition(falling->Position() - Vec3(0.0f, 10.0f, 0.0f));
    }
    stage.Run(0.5f);
    EXPECT_FALSE(lost.GetObject().IsActive()) << "a dropped item is taken away";
    EXPECT_TRUE(keepsake->IsActive()) << "the listed one stays";
    EXPECT_TRUE(boss.IsDead()) << "a boss that falls in dies";
}

}  // namespace
}  // namespace qh
