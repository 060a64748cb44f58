#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "engine/scene/loading/scenes.h"
#include "engine/xr/tracked_rig.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/dandy/dandy_boss_behavior.h"
#include "game/core/entity_manager.h"
#include "game/core/pools/scene_pool.h"
#include "game/hands/hand.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/match/modes/shootout_events.h"
#include "game/match/spawning/spawn_point.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;
constexpr std::string_view kFastPath = "fast_path true";

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// The round has placed the local player at one of its places.
bool AtARoundPlace() {
    const Ref<SpawnPoint> place = Me() ? Me()->GetSpawnPoint() : nullptr;
    return GameMode::RoundStarted() && place && place->pointType == SpawnPoint::SpawnType::Player;
}

/// Each client starts the game into the level on the fast path, which readies its player, and the round starts; with
/// `placed`, each waits until the round has placed its player.
void BootIntoARound(Room& room, int clients, std::string_view scene, bool placed = true) {
    for (int client = 0; client < clients; ++client) {
        room.On(client, [&](Stage& stage) { stage.Boot(scene, kFastPath); });
        ASSERT_TRUE(room.UntilIn(client, scene)) << "client " << client << " did not arrive in " << scene;
    }
    ASSERT_TRUE(room.Until([&] { return Network::Client().Players().size() == size_t(clients); }));
    ASSERT_TRUE(room.Until(placed ? AtARoundPlace : GameMode::RoundStarted, 20.0f))
        << "the round has not placed the players";
    room.ExpectAllWell();
}

/// With QUILLHAVEN_PICTURE_DIR set, the game draws from now on, so that a moment can be kept as it happens.
void DrawForPictures() {
    if (std::getenv("QUILLHAVEN_PICTURE_DIR") && !Render::IsStarted()) Render::StartOffScreen();
}

/// What the player sees now, into QUILLHAVEN_PICTURE_DIR, when it is set.
void Picture(const std::string& name) {
    if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        Render::SaveScreenshot(std::filesystem::path(folder) / name);
    }
}

// Timed events.

struct EventsLevel {
    std::string_view scene;
    std::string_view named;   ///< the event that the round's flow names 50 s into the round
    std::string_view marker;  ///< what shows while it runs
};

void PrintTo(const EventsLevel& level, std::ostream* out) {
    *out << level.scene;
}

/// What a client sees of the level's events: the running one's name, or nothing.
std::string Running() {
    const Ref<ShootoutEvents> events = Scenes::Find<ShootoutEvents>();
    const MatchEvents::Event* event = events ? events->CurrentEvent() : nullptr;
    return event ? event->name : std::string();
}

bool Shows(std::string_view marker) {
    const Ref<Object> object = Scenes::FindObject(marker, Inactive::Include);
    return object && object->IsActive();
}

class ALevelsEvents : public testing::TestWithParam<EventsLevel> {
protected:
    ALevelsEvents() : room(2) {}
    Room room;
};

/// Two players, each a client process started as `./play` does, with the real server, play a Shootout round. The round
/// names one event, the director draws others after it, and both clients run each of them at the same time; once the
/// round is over no new one starts.
TEST_P(ALevelsEvents, RunAlikeOnEveryClientFromTheRoundsStartToItsEnd) {
    const EventsLevel& level = GetParam();
    BootIntoARound(room, 2, level.scene, false);
    ASSERT_FALSE(HasFailure());
    // The bots would end the round by their kills before the test has seen what it needs.
    room.On(0, [] { GameVariablesManager::SetKillCount(1000); });
    room.Each([] { EXPECT_EQ(Running(), "") << "an event runs before its time"; });

    // The director draws an event some 20 to 30 s into the round; 50 s in, the round's flow names its own.
    ASSERT_TRUE(room.Until([] { return !Running().empty(); }, 35.0f)) << "the director drew no event";
    const std::vector<std::string> seen = room.Each([&](Stage& stage) {
        std::vector<std::string> log{Running()};
        for (int frame = 0; frame < 40 * 72 && log.back() != level.named; ++frame) {
            stage.Step();
            if (Running() != log.back()) log.push_back(Running());
        }
        return fmt::format("{}", fmt::join(log, "|"));
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]) << "the clients saw different events";
    EXPECT_TRUE(seen[0].ends_with(fmt::format("|{}", level.named))) << "the round did not name its event: " << seen[0];
    room.Each([&] { EXPECT_TRUE(Shows(level.marker)) << level.marker << " is not shown while its event runs"; });
    room.On(0, [&](Stage& stage) {
        if (!std::getenv("QUILLHAVEN_PICTURE_DIR")) return;
        DrawForPictures();
        Player player([&] { stage.Step(); });
        // The dead see the death realm's fog, not the event.
        player.WaitUntil([] { return Me() && !Me()->IsDead(); }, 8.0f);
        player.LookAt(Scenes::FindObject(level.marker)->Position());
        player.Wait(0.2f);
        Picture(fmt::format("{}-{}.png", level.scene, level.named));
    });
    room.ExpectAllWell();

    // The named event takes the place of a drawn one: what it shows goes when it ends, and the drawing starts again
    // after it, so that in the next 75 s one event comes, alone (one still drawn from before would come on top).
    const std::vector<std::string> after = room.Each([&](Stage& stage) {
        for (int frame = 0; frame < 25 * 72 && Running() == level.named; ++frame) stage.Step();
        const bool leftStanding = Shows(level.marker);
        std::vector<std::string> started;
        std::string last = Running();
        for (int frame = 0; frame < 75 * 72 && GameMode::RoundStarted(); ++frame) {
            stage.Step();
            if (!Running().empty() && Running() != last) started.push_back(Running());
            last = Running();
        }
        return fmt::format("{}, round {}, {} came", leftStanding ? "left standing" : "put away",
                           GameMode::RoundStarted() ? "running" : "over", started.size());
    });
    EXPECT_EQ(after, std::vector<std::string>(2, "put away, round running, 1 came"))
        << "after the named event: what it showed, whether the round ran on, and the events that came";
    room.ExpectAllWell();

    // The round's end stops the director: a running event finishes, and none starts until the next round.
    room.On(0, [] { GameMode::Get()->SyncServerState(GameMode::ServerState::RoundOver); });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 5.0f));
    const std::vector<bool> quiet = room.Each([](Stage& stage) {
        bool started = false;
        std::string last = Running();
        for (int frame = 0; frame < 60 * 72 && GameMode::RoundOver(); ++frame) {
            stage.Step();
            started = started || (last.empty() && !Running().empty());
            last = Running();
        }
        return !started && last.empty();
    });
    EXPECT_EQ(quiet, std::vector<bool>(2, true)) << "an event ran on after the round, or started between rounds";
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(Shootouts, ALevelsEvents,
                         testing::Values(EventsLevel{"saloon", "LastOrders", "Events/LastOrders"},
                                         EventsLevel{"traindepot", "Signal", "Events/Signal/Stop"}),
                         [](const testing::TestParamInfo<EventsLevel>& info) { return std::string(info.param.scene); });

// No-fire boxes.

struct FencedLevel {
    std::string_view scene;
    std::string_view fence;  ///< the box round the cover before the red places
};

void PrintTo(const FencedLevel& level, std::ostream* out) {
    *out << level.scene;
}

class ANoFireBox : public testing::TestWithParam<FencedLevel> {
protected:
    ANoFireBox() : room(1) {}
    Room room;
};

/// A player at a red place of the round, behind the side's cover, draws a gun. Held low behind the cover it only
/// clicks; raised over the cover it fires; and ducked behind the cover the player's gun clicks again, raised or not.
TEST_P(ANoFireBox, KeepsGunsHeldOrHeadsDuckedBehindTheCoverFromFiring) {
    const FencedLevel& level = GetParam();
    BootIntoARound(room, 1, level.scene);
    ASSERT_FALSE(HasFailure());
    room.On(0, [&] {
        DrawForPictures();
        const Ref<Object> fence = Scenes::FindObject(level.fence);
        ASSERT_TRUE(fence);
        Player player;
        // The bots' fire does not take the player away from the place.
        const auto hardened = [] {
            Me()->defaultHealth = Me()->health = 1e6f;
            return false;
        };
        player.WaitUntil(hardened, 4.0f);  // the start's grace, in which every gun dry-fires
        const Ref<SpawnPoint> place = Me()->GetSpawnPoint();
        ASSERT_TRUE(place && place->team == Team::Red && place->avatar == Ref<AvatarBase>(Me()))
            << "the player is not at a red place: dead " << Me()->IsDead() << ", killed by " << Me()->LastKilledBy();
        player.Draw(kRight);
        ASSERT_TRUE(HandOf(kRight).HoldingWeapon());
        const Ref<Weapon> gun = HandOf(kRight).CurrentWeapon();
        const Ref<Object> eyes = TrackedRig::Current()->centerEyeAnchor;
        const Vec3 head = eyes->Position();
        const Vec3 aside =
            Normalized(Flattened(eyes->Forward())) * 0.35f + Normalized(Flattened(eyes->Right())) * 0.25f;
        const Vec3 low = Vec3(head.x, 0.8f, head.z) + aside;
        const Vec3 high = Vec3(head.x, 1.35f, head.z) + aside;
        const auto shoot = [&] {
            const int before = gun->bullets;
            player.Pull(kRight);
            player.Wait(0.3f);
            return before - gun->bullets;
        };

        player.Reach(kRight, low);
        player.Wait(0.2f);
        EXPECT_TRUE(HandOf(kRight).FenceDryFire) << "the gun held low behind the cover is let be";
        EXPECT_EQ(shoot(), 0) << "a gun held low behind the cover fired";
        player.LookAt(low + Normalized(Flattened(eyes->Forward())) * 1.5f);
        Picture(std::string(level.scene) + "_nofire_low.png");

        player.Reach(kRight, high);
        player.Wait(0.2f);
        EXPECT_FALSE(HandOf(kRight).FenceDryFire) << "the gun raised over the cover is still held";
        EXPECT_EQ(shoot(), 1) << "a gun raised over the cover did not fire";

        // Ducked: the eyes go down below the top of the cover; the gun stays up.
        player.State().head.position.y -= head.y - 0.8f;
        player.Wait(0.3f);
        EXPECT_TRUE(HandOf(kRight).FenceDryFire) << "the gun of one ducked behind the cover is let be";
        EXPECT_EQ(shoot(), 0) << "one ducked behind the cover fired over it blind";
        player.State().head.position.y += head.y - 0.8f;
        player.Wait(0.3f);
        EXPECT_EQ(shoot(), 1) << "standing again, the player could not fire";
    });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(Shootouts, ANoFireBox,
                         testing::Values(FencedLevel{"saloon", "Fences/Bar"},
                                         FencedLevel{"traindepot", "Fences/Flatcar"}),
                         [](const testing::TestParamInfo<FencedLevel>& info) { return std::string(info.param.scene); });

// Stumbling.

/// A monster of the round, living, active and not yet dying.
std::vector<Ref<MonsterBase>> TheDead() {
    std::vector<Ref<MonsterBase>> dead;
    for (const Ref<MonsterBase>& monster : EntityManager<MonsterBase>::GetEntries()) {
        if (monster && monster->GetObject().IsActive() && !monster->IsDead()) dead.push_back(monster);
    }
    return dead;
}

struct StumblingLevel {
    std::string_view scene;
    std::vector<std::string_view> hints;  ///< the volumes on the dead's routes in which they stumble
};

void PrintTo(const StumblingLevel& level, std::ostream* out) {
    *out << level.scene;
}

class TheDeadOfAWaveLevel : public testing::TestWithParam<StumblingLevel> {};

/// In the saloon's Survival the dead come along the street from both ends, and in the courthouse's Horde down into
/// the square, in the saloon's Horde across its open floor, in Spooky Town's down the street from Boot Hill and in the
/// theatre's up the aisles between the seats, where they stumble when they are shot. A stumbling one that something
/// brushes against slides along its path until that has gone.
TEST_P(TheDeadOfAWaveLevel, StumbleOnTheirWayAndSlideWhenSomethingMeetsThem) {
    Room room(1);
    BootIntoARound(room, 1, GetParam().scene);
    ASSERT_FALSE(HasFailure());
    room.On(0, [](Stage& stage) {
        DrawForPictures();
        std::vector<Ref<BoxCollider>> hints;
        for (const std::string_view path : GetParam().hints) {
            const Ref<Object> hint = Scenes::FindObject(path);
            ASSERT_TRUE(hint) << path;
            ASSERT_TRUE(hint->GetComponent<BoxCollider>()) << path;
            hints.push_back(hint->GetComponent<BoxCollider>());
        }
        // Well inside a volume, so that its stumbles do not take it across the volume's side, whose crossing it
        // would feel as something touching it.
        const auto inTheStreet = [&](const MonsterBase& monster) {
            constexpr float kInside = 0.5f;  // metres from every side
            for (const Ref<BoxCollider>& box : hints) {
                const Vec3 p = box->GetObject().InverseTransformPoint(monster.Position()) - box->Center();
                if (std::abs(p.x) < box->Size().x * 0.5f - kInside && std::abs(p.z) < box->Size().z * 0.5f - kInside)
                    return true;
            }
            return false;
        };
        // One that was seen unable to stumble, so that its stumbling is the volume's and not its spawn's (the
        // theatre's aisles let theirs in stumbling).
        std::vector<Ref<MonsterBase>> unable;
        const auto holds = [](const std::vector<Ref<MonsterBase>>& list, const Ref<MonsterBase>& monster) {
            return std::ranges::find(list, monster) != list.end();
        };
        Ref<MonsterBase> walker;
        ASSERT_TRUE(stage.RunUntil(
            [&] {
                const std::vector<Ref<MonsterBase>> living = TheDead();
                std::erase_if(unable, [&](const Ref<MonsterBase>& m) { return !holds(living, m); });
                for (const Ref<MonsterBase>& monster : living) {
                    if (!monster->AllowStumbling() && !holds(unable, monster)) unable.push_back(monster);
                }
                if (!GameMode::EnableShooting(true, Me())) return false;
                for (const Ref<MonsterBase>& monster : living) {
                    if (inTheStreet(*monster) && monster->AllowStumbling() && holds(unable, monster) &&
                        monster->GetObject().Name().starts_with("Ghoul")) {
                        walker = monster;
                    }
                }
                // Tough enough to live through the shots of the players' side (but not so tough as to be proof).
                if (walker) walker->defaultHealth = walker->health = 5000.0f;
                return walker != nullptr;
            },
            120.0f))
            << "none of the dead came along their way able to stumble";

        // Shot in the body there, it stumbles; a crate set against it makes it slide.
        const auto stumbling = [&] { return walker->CurrentState() && walker->CurrentState()->name == "HitReaction"; };
        // The player shoots at it until it stumbles.
        Player player([&] { stage.Step(); });
        player.WaitUntil([] { return !Me()->IsAvatarInvulnerable(); }, 6.0f);
        player.Draw(kRight);
        for (int shot = 0; shot < 12 && !stumbling(); ++shot) {
            player.Face(walker->Position());
            player.PullAt(kRight, walker->GetAimingTransform()->Position());
            player.WaitUntil(stumbling, 0.5f);
            if (shot % 6 == 5) {
                player.Flick(kRight, FlickDirection::Left);
                player.Flick(kRight, FlickDirection::Right);
            }
        }
        ASSERT_TRUE(stumbling()) << "shot on its way, it did not stumble: in "
                                 << (walker->CurrentState() ? walker->CurrentState()->name : "-") << ", health "
                                 << walker->health;
        if (std::getenv("QUILLHAVEN_PICTURE_DIR")) {
            player.LookAt(walker->GetAimingTransform()->Position());
            stage.Step(2);
            Picture(fmt::format("{}-stumble.png", GetParam().scene));
        }
        EXPECT_FALSE(walker->Colliding()) << "nothing touches it yet";
        Object& crate = stage.Add(fmt::format(R"({{"template": "Town/Crate", "position": [{}, 0, {}]}})",
                                              walker->Position().x + 0.3f, walker->Position().z));
        stage.Step(2);
        EXPECT_TRUE(walker->Colliding()) << "the crate beside the stumbling one went unfelt";
        crate.SetPosition(Vec3(0.0f, -50.0f, 0.0f));
        stage.Step(2);
        EXPECT_FALSE(walker->Colliding()) << "it still feels the crate once it has gone";
    });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(
    WaveLevels, TheDeadOfAWaveLevel,
    testing::Values(StumblingLevel{"saloon_survival", {"StumbleHints/WestStreet", "StumbleHints/EastStreet"}},
                    StumblingLevel{"Courthouse_Horde", {"StumbleHints/Square"}},
                    StumblingLevel{"saloon_horde", {"StumbleHints/OpenFloor"}},
                    StumblingLevel{"spookytown_horde", {"StumbleHints/Street"}},
                    StumblingLevel{"theater_horde", {"StumbleHints/Aisles"}}),
    [](const testing::TestParamInfo<StumblingLevel>& info) { return std::string(info.param.scene); });

// The theatre's pool.

/// A defeated Dandy's decoys play on until he has gone, while the next act's Dandy already brings his own. So the
/// theatre's pool holds, of each kind of decoy, as many as two of his appearances bring at once; with fewer, a decoy
/// still playing would be taken from where it stands and sent out again as a new one.
TEST(TheTheatresPool, HoldsTheDecoysOfADefeatedDandyAndOfTheNextAct) {
    Room room(1);
    BootIntoARound(room, 1, "theater_horde", false);
    ASSERT_FALSE(HasFailure());
    room.On(0, [] {
        const Ref<ScenePool> pool = ScenePool::Instance();
        const Ref<DandyBossBehavior> dandy = Scenes::Find<DandyBossBehavior>(Inactive::Include);
        ASSERT_TRUE(pool && dandy);
        int most = 0;  // decoys of one appearance
        for (const DandyBossBehavior::SAttackRandomization& act : dandy->PhaseAttackRandomization) {
            most = std::max(
                {most, act.NumberOfClones1P, act.NumberOfClones2P, act.NumberOfClones3P, act.NumberOfClones4P});
        }
        // The two kinds take turns, from either, so one appearance brings at most half of them, rounded up, of each.
        const int ofAKind = (most + 1) / 2;
        for (const Ref<Object>& decoy : {dandy->CloneNormalPrefab, dandy->CloneChargedShotPrefab}) {
            ASSERT_TRUE(decoy);
            const auto cache = std::ranges::find_if(pool->objectCaches.list, [&](const ObjectCache& c) {
                return c.prefab && c.prefab->Name() == decoy->Name();
            });
            ASSERT_NE(cache, pool->objectCaches.list.end()) << decoy->Name() << " is not in the pool";
            EXPECT_GE(int(cache->cacheSize), 2 * ofAKind) << decoy->Name();
        }
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
