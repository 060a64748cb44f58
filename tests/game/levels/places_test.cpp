#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>

#include "engine/base/system/files.h"
#include "engine/base/text/text.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/grabbable.h"
#include "game/match/game_mode.h"
#include "game/match/modes/robbery.h"
#include "game/match/spawning/item_spawner.h"
#include "game/match/spawning/respawn_anchor.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/match/triggers/event_launcher.h"
#include "game/net/net_manager.h"
#include "support/stage.h"

namespace qh {
namespace {

using Type = SpawnPoint::SpawnType;

constexpr float kRadius = 0.25f;      ///< of a standing avatar, metres
constexpr float kFeet = 0.1f;         ///< the capsule's foot above the place, clear of the ground it stands on
constexpr float kHeight = 1.85f;      ///< the capsule's top, over a hat
constexpr float kOpenGround = 2.0f;   ///< what an arrival sees before the first thing it faces
constexpr float kReading = 1.0f;      ///< the nearest that one stands to read a station's board
constexpr float kStandRadius = 0.2f;  ///< of a weapon stand that a respawn anchor puts up
constexpr float kStandHeight = 1.0f;
constexpr float kChest = 1.2f;  ///< below it the hands take what lies on a bench
constexpr float kReach = 1.0f;  ///< from the place, of the hands with a lean
/// Heights of the look-ahead, each swept a figure wide: from the knees to the head of one who stands here.
constexpr std::array kBody{0.5f, 0.8f, 1.1f, 1.4f, 1.7f};

/// What a place faces within its open ground: the nearest distance and the heights of the body that meet it.
struct Facing {
    float distance;
    float low;
    float high;
};

/// Every scene of the game's content; those without places are skipped.
std::vector<std::string> Scenes() {
    std::vector<std::string> names;
    const auto folder = Files::ExecutableDir() / "content/scenes";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    std::ranges::sort(names);
    return names;
}

/// The station that the object is part of, if any.
const Object* StationOf(const Object& object) {
    const Ref<EventLauncher> station = object.GetComponentInParent<EventLauncher>();
    return station ? &station->GetObject() : nullptr;
}

/// Whether the object is a bench, or lies on one, that holds things to pick up: the object's group holds a grabbable.
bool ForTheTaking(const Object& object) {
    const Ref<Object> group = object.Parent();
    const Object& holder = group ? *group : object;
    return bool(holder.GetComponentInChildren<Grabbable>(Inactive::Include));
}

std::string Where(const Object& object) {
    return fmt::format("{} at {}", object.Path(), object.Position());
}

/// A level loaded as a player finds it, before anyone but the local player has arrived.
class ALevelsPlaces : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const std::string_view text = sceneText = Content::ReadFile(fmt::format("scenes/{}.json", GetParam()));
        const auto has = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
        if (!has("SpawnPoint") && !has("\"Match/") && !has("RespawnAnchor")) GTEST_SKIP() << "no places";
        stage.Load(GetParam());
        NetManager::TakeOffline();
        stage.Run(1.5f);
        if (!EqualsIgnoreCase(Scenes::ActiveName(), GetParam())) GTEST_SKIP() << "it goes on to another scene";
        points = Scenes::FindAll<SpawnPoint>(Inactive::Include);
        anchors = Scenes::FindAll<RespawnAnchor>(Inactive::Include);
        if (points.empty() && anchors.empty()) GTEST_SKIP() << "no places";
        // What stands on a place, or is put up on one, is no prop in its way.
        for (const Ref<AvatarBase>& avatar : Scenes::FindAll<AvatarBase>(Inactive::Include))
            Ignore(avatar->GetObject());
        for (const Ref<ItemSpawner>& stand : Scenes::FindAll<ItemSpawner>(Inactive::Include))
            Ignore(stand->GetObject());
    }

    void Ignore(const Object& object) {
        for (const Ref<Collider>& collider : object.GetComponentsInChildren<Collider>(Inactive::Include))
            ignored.insert(collider);
    }

    /// The solid colliders that an upright capsule from `foot` meets.
    std::set<Ref<Collider>> Overlaps(Vec3 foot, float radius, float height) const {
        std::set<Ref<Collider>> found;
        const Vec3 bottom = foot + Vec3(0.0f, radius, 0.0f);
        const float rise = height - 2.0f * radius;
        std::array<Ref<Collider>, 16> buffer;
        for (const Ref<Collider>& collider :
             Physics::OverlapSphere(bottom, radius, buffer, Physics::kDefaultLayers, Triggers::Ignore))
            found.insert(collider);
        for (const RaycastHit& hit :
             Physics::SphereCastAll(Ray(bottom, kUp), radius, rise, Physics::kDefaultLayers, Triggers::Ignore))
            found.insert(hit.collider);
        std::erase_if(found, [&](const Ref<Collider>& collider) { return Ignored(collider); });
        return found;
    }

    /// The local player's rig stands on one of the places.
    bool Ignored(const Ref<Collider>& collider) const {
        return !collider || ignored.contains(collider) ||
               collider->GetObject().GetLayer() == Layer::CharacterController;
    }

    Stage stage;
    std::string sceneText;
    std::vector<Ref<SpawnPoint>> points;
    std::vector<Ref<RespawnAnchor>> anchors;
    std::set<Ref<Collider>> ignored;
};

TEST_P(ALevelsPlaces, LeaveRoomToStandAndOpenGroundAhead) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Ref<SpawnPoint>& point = points[i];
        const Vec3 foot = point->position();
        for (const Ref<Collider>& collider : Overlaps(foot + Vec3(0.0f, kFeet, 0.0f), kRadius, kHeight - kFeet)) {
            ADD_FAILURE() << Where(point->GetObject()) << " stands inside " << Where(collider->GetObject());
        }
        // A station's places stand before its board on purpose: one arrives there to read it and press PLAY, so
        // that board, from a reading distance, is what a place of that station may face; nothing else is. A place
        // with cover stands behind it on purpose too: below its standing head the cover may stand ahead, but no nearer
        // than the start of its own line-of-fire test, which sees nothing that it starts in. And one arrives behind a
        // bench to take what lies on it: within the reach of the hands, below the chest.
        Vec3 ahead = point->forward();
        ahead.y = 0.0f;
        const Object* station = StationOf(point->GetObject());
        const bool covered = point->coverMask != SpawnPoint::CoverMask::None;
        const float overCover = point->GetCoverPosition(SpawnPoint::CoverMask::Standing).y;
        const float coverFrom = point->crouched.z + point->startingTraceOffset.z + point->testingTraceRadius - kRadius;
        std::map<Ref<Collider>, Facing> faced;
        for (const float height : kBody) {
            for (const RaycastHit& hit :
                 Physics::SphereCastAll(Ray(foot + Vec3(0.0f, height, 0.0f), Normalized(ahead)), kRadius, kOpenGround,
                                        Physics::kDefaultLayers, Triggers::Ignore)) {
                if (Ignored(hit.collider)) continue;
                if (station && StationOf(hit.collider->GetObject()) == station && hit.distance >= kReading) continue;
                if (covered && height < overCover && hit.distance >= coverFrom) continue;
                if (height < kChest && hit.distance + kRadius <= kReach && ForTheTaking(hit.collider->GetObject()))
                    continue;
                Facing& facing = faced.try_emplace(hit.collider, Facing{hit.distance, height, height}).first->second;
                facing.distance = std::min(facing.distance, hit.distance);
                facing.low = std::min(facing.low, height);
                facing.high = std::max(facing.high, height);
            }
        }
        for (const auto& [collider, facing] : faced) {
            ADD_FAILURE() << Where(point->GetObject()) << " faces " << Where(collider->GetObject()) << " from "
                          << fmt::format("{:.2f} m at {:.1f} to {:.1f} m high", facing.distance, facing.low,
                                         facing.high);
        }
        // Two who arrive at once do not stand in one another.
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const Ref<SpawnPoint>& other = points[j];
            const Vec3 apart = other->position() - foot;
            // A client arrives by one tag, so places of two tags are one place.
            const bool alternatives = point->pointType == Type::Tagged && other->pointType == Type::Tagged &&
                                      point->spawnTag.Name != other->spawnTag.Name;
            if (!alternatives && Length(Vec2(apart.x, apart.z)) < 2.0f * kRadius && std::abs(apart.y) < kHeight) {
                ADD_FAILURE() << Where(point->GetObject()) << " and " << Where(other->GetObject()) << " overlap";
            }
        }
    }
    for (const Ref<RespawnAnchor>& anchor : anchors) {
        for (const Ref<ItemSpawnPoint>& place : anchor->spawnPoints) {
            if (!place) continue;
            for (const Ref<Collider>& collider :
                 Overlaps(place->Position() + Vec3(0.0f, kFeet, 0.0f), kStandRadius, kStandHeight - kFeet)) {
                ADD_FAILURE() << "the stand at " << Where(place->GetObject()) << " stands inside "
                              << Where(collider->GetObject());
            }
        }
    }
}

/// One who arrives in a match's lobby reads its boards there, the lobby's and the scores': every lobby place stands
/// before their fronts.
TEST_P(ALevelsPlaces, StandInTheLobbyBeforeTheFrontOfItsBoards) {
    if (!GameMode::IsValid()) GTEST_SKIP() << "no match";
    for (const std::string_view name : {"Panels/Lobby", "Panels/Scores"}) {
        const Ref<Object> board = GameMode::Get()->GetObject().Find(name);
        if (!board) continue;
        for (const Ref<SpawnPoint>& point : points) {
            if (point->pointType != Type::Lobby) continue;
            const Vec3 toBoard = Normalized(Flattened(board->Position() - point->position()));
            EXPECT_GT(Dot(toBoard, Normalized(Flattened(board->Forward()))), 0.5f)
                << Where(point->GetObject()) << " sees the back of " << Where(*board);
        }
    }
}

int Count(const std::vector<Ref<SpawnPoint>>& points, Type type, Team team = Team::Undefined) {
    return int(std::ranges::count_if(points, [&](const Ref<SpawnPoint>& point) {
        return point->GetObject().IsActive() && point->pointType == type && point->IsMatching(team);
    }));
}

/// Whatever the level's mode asks the spawn manager for, the level has enough of.
TEST_P(ALevelsPlaces, HoldEveryPlaceThatTheModeLooksFor) {
    if (!GameMode::IsValid()) GTEST_SKIP() << "no match";
    const Ref<GameMode> mode = GameMode::Get();
    const int everyone = mode->MaxTotalAvatars();
    const int side = std::max(1, everyone / 2);
    std::set<SpawnGroup> groups{SpawnManager::Instance()->defaultSpawnGroup, mode->roundStartSpawnGroup,
                                mode->roundOverSpawnGroup};
    for (const SpawnGroup group : groups) {
        const std::string what = fmt::format("the group {} for {}", EnumName(group), everyone);
        switch (group) {
            case SpawnGroup::Lobby: EXPECT_GE(Count(points, Type::Lobby), everyone) << what; break;
            case SpawnGroup::EndRound: EXPECT_GE(Count(points, Type::EndRound), everyone) << what; break;
            case SpawnGroup::Team:
            case SpawnGroup::TeamLobby:
                for (const Team team : {Team::Red, Team::Blue}) {
                    const Type type = group == SpawnGroup::Team ? Type::Player : Type::Lobby;
                    EXPECT_GE(Count(points, type, team), side) << what << " on " << EnumName(team);
                }
                break;
            default: EXPECT_GE(Count(points, Type::Player), everyone) << what; break;
        }
    }

    const Ref<Robbery> robbery = GameMode::Get<Robbery>();
    if (!robbery) return;
    // Along the route: from the lobby Forward onto the first zone, there Respawn among the side's places, and on each
    // zone won both sides move to one next zone, the winners Forward and the losers Back, up to the jail and the goal,
    // where the round ends.
    const auto targets = [](const SpawnPoint& from, SpawnDirection direction) {
        std::vector<Ref<SpawnPoint>> found;
        for (const SpawnPoint::Connection& connection : from.connectionList) {
            if (connection.direction == direction && connection.other) found.push_back(connection.other);
        }
        return found;
    };
    const auto zoneOf = [&](const std::vector<Ref<SpawnPoint>>& to, Team team, std::string_view what) {
        std::set<std::string> zones;
        for (const Ref<SpawnPoint>& point : to) {
            EXPECT_EQ(point->team, team) << what << " leads to " << Where(point->GetObject());
            zones.insert(point->zoneId);
        }
        EXPECT_EQ(zones.size(), 1u) << what << " leads to " << zones.size() << " zones";
        return zones.empty() ? std::string() : *zones.begin();
    };
    const auto isEnd = [&](std::string_view zone) {
        return EqualsIgnoreCase(zone, robbery->jailZoneId) || EqualsIgnoreCase(zone, robbery->goalZoneId);
    };
    std::set<std::string> zones;
    std::vector<Ref<SpawnPoint>> todo;
    for (const Ref<SpawnPoint>& lobby : points) {
        if (lobby->pointType != Type::Lobby) continue;
        const std::vector<Ref<SpawnPoint>> first = targets(*lobby, SpawnDirection::Forward);
        EXPECT_GE(int(first.size()), side) << Where(lobby->GetObject()) << " leads Forward to too few places";
        for (const Ref<SpawnPoint>& point : first) {
            EXPECT_EQ(point->pointType, Type::Player) << Where(point->GetObject()) << " starts no round";
        }
        zoneOf(first, lobby->team, Where(lobby->GetObject()));
        todo.insert(todo.end(), first.begin(), first.end());
    }
    std::set<Ref<SpawnPoint>> seen;
    while (!todo.empty()) {
        const Ref<SpawnPoint> point = todo.back();
        todo.pop_back();
        if (!seen.insert(point).second) continue;
        zones.insert(point->zoneId);
        const std::string where = Where(point->GetObject());
        const std::vector<Ref<SpawnPoint>> respawn = targets(*point, SpawnDirection::Respawn);
        // The others of the side hold all but one of the other places at worst.
        EXPECT_GE(int(respawn.size()), side) << where << " has too few places to come back to";
        EXPECT_EQ(zoneOf(respawn, point->team, where + " Respawn"), point->zoneId);
        todo.insert(todo.end(), respawn.begin(), respawn.end());
        if (isEnd(point->zoneId)) continue;
        for (const SpawnDirection direction : {SpawnDirection::Forward, SpawnDirection::Back}) {
            const std::vector<Ref<SpawnPoint>> next = targets(*point, direction);
            const std::string what = fmt::format("{} {}", where, EnumName(direction));
            EXPECT_GE(int(next.size()), side) << what << " has too few places";
            const std::string zone = zoneOf(next, point->team, what);
            EXPECT_NE(zone, point->zoneId) << what << " stays in its zone";
            todo.insert(todo.end(), next.begin(), next.end());
            // The other side, from the same zone the other way, arrives in the same zone.
            for (const Ref<SpawnPoint>& enemy : points) {
                if (enemy->zoneId != point->zoneId || enemy->team == point->team || enemy->pointType == Type::Lobby)
                    continue;
                const SpawnDirection other =
                    direction == SpawnDirection::Forward ? SpawnDirection::Back : SpawnDirection::Forward;
                EXPECT_EQ(zoneOf(targets(*enemy, other), enemy->team, Where(enemy->GetObject())), zone)
                    << what << ": the sides part";
            }
        }
    }
    EXPECT_TRUE(zones.contains(robbery->jailZoneId)) << "the route never reaches the jail";
    EXPECT_TRUE(zones.contains(robbery->goalZoneId)) << "the route never reaches the goal";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ALevelsPlaces, testing::ValuesIn(Scenes()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace qh
