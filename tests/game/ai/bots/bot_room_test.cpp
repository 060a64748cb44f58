#include <algorithm>

#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/bots/deathmatch_bot.h"
#include "game/body/avatar_body.h"
#include "game/match/spawning/spawn_manager.h"
#include "support/room.h"

namespace qh {
namespace {

using BotState = AvatarBot::BotState;

constexpr const char* kYard = R"({"name": "Yard", "NavSurface": {"size": [44, 6, 44]}, "children": [
    {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [40, 1, 40]}},
    {"name": "NW", "position": [-15, 0, 15], "BotNode": {}},
    {"name": "NE", "position": [15, 0, 15], "BotNode": {}},
    {"name": "SW", "position": [-15, 0, -15], "BotNode": {}},
    {"name": "SE", "position": [15, 0, -15], "BotNode": {}},
    {"name": "West", "position": [-10, 0, -10], "SpawnPoint": {"enableInvulnerability": false}},
    {"name": "East", "position": [15, 0, 15], "SpawnPoint": {"enableInvulnerability": false}},
    {"name": "Spawns", "NetView": {}, "SpawnManager": {}}]})";

Ref<DeathmatchBot> BotWithId(int id) {
    const Ref<NetView> view = NetView::Find(id);
    return view ? view->GetComponent<DeathmatchBot>() : nullptr;
}

TEST(BotsInARoom, PoseTheirHandsFromEveryCopyAndCarryOnUnderTheNextMaster) {
    Room room(2);
    room.Each([](Stage& stage) {
        stage.Add(kYard);
        stage.Add(
            R"({"template": "Game/Effects", "ObjectPool": {"objectCaches": [{"template": "@Bullets/Bullet", "cacheSize": 8}]}})");
    });
    room.Join();
    const auto spawn = [&](Vec3 at) {
        return room.On(0, [at] {
            const Ref<Object> bot = Network::InstantiateRoomObject("Bots/DeathmatchBot", at, kIdentity);
            return bot ? bot->GetComponent<NetView>()->ViewId() : 0;
        });
    };
    const int id = spawn({-10, 0, -10});
    ASSERT_NE(id, 0);
    room.Run(3.0f);
    room.Each([&](Stage& stage) {
        // Each copy draws its pistols when it spawns, and tells the others.
        EXPECT_FALSE(stage.log.Contains("Dropped hand poses")) << room.Me();
        ASSERT_TRUE(BotWithId(id));
        EXPECT_EQ(BotWithId(id)->IsMine(), room.Me() == 0);
    });
    EXPECT_EQ(room.On(0, [&] { return int(BotWithId(id)->CurrentState()); }), int(BotState::Roam));
    room.On(1, [&] {
        const Ref<DeathmatchBot> copy = BotWithId(id);
        EXPECT_EQ(copy->Weapons().Count(), 2) << "the owner's guns, listed here too";
        copy->ChangeState(BotState::Attacking, true);
        EXPECT_EQ(copy->CurrentState(), BotState::Undefined) << "only the owner decides";
    });

    // A rival far off in the other corner, for after the hand-off.
    const int rival = spawn({15, 0, 15});
    ASSERT_NE(rival, 0);
    room.Run(0.5f);
    // As a match puts its bots in the game: each at a point, on every client.
    room.On(0, [&] {
        for (const int bot : {id, rival}) {
            EXPECT_TRUE(SpawnManager::RequestSpawnPosition(bot, Team::Undefined, SpawnGroup::All, "", true));
        }
    });
    room.Run(0.5f);
    room.On(1, [&] {
        EXPECT_EQ(BotWithId(id)->health, BotWithId(id)->defaultHealth) << "they have not met yet";
        EXPECT_EQ(BotWithId(rival)->health, BotWithId(rival)->defaultHealth);
    });

    room.Kill(0);
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 6.0f));
    Vec3 from = kZero;
    room.On(1, [&] { from = BotWithId(id)->Position(); });
    EXPECT_TRUE(room.Until(
        1,
        [&] {
            const Ref<DeathmatchBot> bot = BotWithId(id);
            return bot && bot->IsMine() && bot->CurrentState() == BotState::Roam &&
                   Distance(bot->Position(), from) > 3.0f;
        },
        10.0f))
        << "the new master runs the bot, which walks on";
    EXPECT_TRUE(room.Until(
        1,
        [&] {
            const Ref<DeathmatchBot> bot = BotWithId(id);
            const Ref<DeathmatchBot> other = BotWithId(rival);
            return bot && other && (bot->health < bot->defaultHealth || other->health < other->defaultHealth);
        },
        20.0f))
        << "and the bots fight on";
}

TEST(BotsInARoom, ACopyGlidesOnceAFrameToTheRootItReceivesAndJumpsWhenFarOff) {
    Room room(2);
    room.Each([](Stage& stage) {
        stage.Add(kYard);
        // A bot that walks, but stands where it is put while no match gives it anything to do.
        stage.DefineTemplate("WalkingBot", R"({"template": "Bots/Bot",
            "AvatarBot": {"weaponPrefab": "@Weapons/SixShooter"}, "AvatarAnimations": {"avatarType": "ShootoutBot"}})");
    });
    room.Join();
    const int id = room.On(0, [] {
        const Ref<Object> bot = Network::InstantiateRoomObject("WalkingBot", {-10, 0, -10}, kIdentity);
        return bot ? bot->GetComponent<NetView>()->ViewId() : 0;
    });
    ASSERT_NE(id, 0);
    room.Run(3.0f);
    room.On(1, [&](Stage& stage) {
        const Ref<AvatarBot> copy = NetView::Find(id)->GetComponent<AvatarBot>();
        ASSERT_TRUE(copy && !copy->IsMine() && copy->usesLocomotion);
        const Vec3 received = copy->Position();
        ASSERT_THAT(received, IsNear({-10, 0, -10}, 0.05f));
        // Within a metre a frame takes 30 times its length of what is left; farther off the root jumps.
        for (const float off : {0.5f, 1.5f}) {
            copy->GetObject().SetPosition(received + Vec3(off, 0, 0));
            stage.Step();
            const float left = off < 1.0f ? off * (1.0f - Clamp01(30.0f * Time::Delta())) : 0.0f;
            EXPECT_NEAR(Distance(copy->Position(), received), left, 0.01f) << off << " m off";
        }
    });
}

// With more bots than free points, as with 32 players in a level of 16 points, the master gives a bot that asks when
// every point is taken nothing: it waits hidden, neither moving nor fighting (before, it fought unseen and shot with
// guns whose hidden objects could not run their hammers), and its owner asks again until a point has freed itself.
TEST(BotsInARoom, WaitHiddenForAFreePointAndAskAgain) {
    Room room(1);
    room.Each([](Stage& stage) {
        stage.Add(kYard);
        stage.Add(R"({"template": "Game/NetManager"})");  // with which a bot asks for its place as it starts
        stage.Add(
            R"({"template": "Game/Effects", "ObjectPool": {"objectCaches": [{"template": "@Bullets/Bullet", "cacheSize": 8}]}})");
    });
    room.Join();
    room.On(0, [] {
        for (const Ref<SpawnPoint>& point : SpawnManager::Instance()->SpawnPoints()) point->SetAutoRelease(true);
        for (const Vec3 at : {Vec3(-10, 0, -10), Vec3(15, 0, 15), Vec3(0, 0, 0)}) {
            ASSERT_TRUE(Network::InstantiateRoomObject("Bots/DeathmatchBot", at, kIdentity));
        }
    });
    const auto bots = [] { return Scenes::FindAll<DeathmatchBot>(); };
    room.Run(2.0f);
    room.On(0, [&](Stage& stage) {
        ASSERT_EQ(bots().size(), 3);
        std::vector<Ref<DeathmatchBot>> waiting;
        for (const Ref<DeathmatchBot>& bot : bots()) {
            if (!bot->IsPlaced()) waiting.push_back(bot);
        }
        ASSERT_EQ(waiting.size(), 1) << "two points for three bots";
        const Ref<DeathmatchBot> bot = waiting.front();
        EXPECT_FALSE(bot->Body()->Model()->IsActiveSelf());
        EXPECT_LE(int(bot->CurrentState()), int(BotState::Idle)) << "it has not set out";
        EXPECT_EQ(bot->Position(), kZero);
        EXPECT_FALSE(stage.log.Contains("cannot start a routine"));
    });
    EXPECT_TRUE(room.Until(
        0, [&] { return std::ranges::all_of(bots(), &DeathmatchBot::IsPlaced); }, 10.0f))
        << "a point frees itself 3 s after its bot arrived, and the third bot is asked for again";
    EXPECT_TRUE(room.Until(
        0,
        [&] {
            return std::ranges::all_of(bots(), [](const Ref<DeathmatchBot>& bot) {
                return bot->Body()->Model()->IsActiveSelf() && int(bot->CurrentState()) > int(BotState::Idle);
            });
        },
        8.0f))
        << "once placed, each shows and plays";
}

}  // namespace
}  // namespace qh
