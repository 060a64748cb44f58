#include <limits>
#include <set>

#include "engine/base/system/files.h"
#include "engine/console/console.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/entity_manager.h"
#include "game/match/game_mode.h"
#include "protocol/wire.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int kHostile = 2;
constexpr int kLateComer = 3;

/// A view id that belongs to another player's avatar, which a hostile client passes off as its own doing.
int32_t someoneElsesView = 0;

Bytes Garbage(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 131 + 7);
    return bytes;
}

/// Records of the game's own codes, cut short, too long, or of no known code.
Value::List GarbageRecords() {
    return {CustomValue{65, {}}, CustomValue{66, Garbage(3)}, CustomValue{67, Garbage(600)}, CustomValue{0, {}},
            CustomValue{255, Garbage(40)}};
}

/// Values of the same kind as `blank` that no honest client sends: out of range, not finite, huge or malformed.
Value::List HostileLike(const Value& blank) {
    const Vec3 nan3(kNaN), inf3(kInf, -kInf, kInf);
    if (blank.If<bool>()) return {true};
    if (blank.If<uint8_t>()) return {uint8_t(255)};
    if (blank.If<int16_t>()) return {int16_t(-32768), int16_t(32767)};
    if (blank.If<int32_t>()) return {int32_t(-1), kIntMin, kIntMax, int32_t(1 << 20), someoneElsesView};
    if (blank.If<int64_t>()) return {int64_t(-1), std::numeric_limits<int64_t>::min()};
    if (blank.If<float>()) return {kNaN, kInf, -kInf, -3.0e38f};
    if (blank.If<double>()) return {double(kNaN), double(-kInf)};
    if (blank.If<std::string>()) {
        return {std::string(), std::string(5000, 'x'), "{0}{1:n0}<b>%s%n", "../../../PlayerProfile.qzx",
                std::string("\xff\xfe\xc0", 3)};
    }
    if (blank.If<Vec2>()) return {Vec2(kNaN), Vec2(kInf, -kInf)};
    if (blank.If<Vec3>()) return {nan3, inf3, Vec3(3.0e38f)};
    if (blank.If<Quat>()) return {Quat(kNaN, kNaN, kNaN, kNaN), Quat(0.0f, 0.0f, 0.0f, 0.0f), Quat(kInf, 0, 0, 1)};
    if (blank.If<Bytes>()) return {Bytes(), Bytes{0xff}, Garbage(5000)};
    if (blank.If<Value::List>()) {
        return {Value::List{kIntMin, kIntMax, -1}, Value::List(3000, Value(kIntMax)), Value::List{"x", kNaN, Value()}};
    }
    return GarbageRecords();  // a record that travels as a custom type
}

Value OtherKind(const Value& blank) {
    return blank.If<std::string>() ? Value(int32_t(7)) : Value("7");
}

/// Every argument list that the hostile client sends to a remote method: its own defaults, all arguments hostile
/// together, each in turn made hostile or of the wrong kind, and one argument too many and too few.
std::vector<Value::List> HostileArguments(const MethodInfo& method) {
    const Value::List blank =
        method.blankArguments ? method.blankArguments() : Value::List(method.argumentCount, Value(int32_t(-1)));
    std::vector<Value::List> all{blank, blank};
    for (size_t i = 0; i < blank.size(); ++i) {
        const Value::List hostile = HostileLike(blank[i]);
        for (const Value& value : hostile) {
            all.push_back(blank);
            all.back()[i] = value;
        }
        all[1][i] = hostile.front();
        all.push_back(blank);
        all.back()[i] = OtherKind(blank[i]);
    }
    all.push_back(blank);
    all.back().push_back(kNaN);
    if (!blank.empty()) all.emplace_back(blank.begin(), blank.end() - 1);
    return all;
}

/// The remote methods that a call to the view can reach, as its components' descriptions list them, once each.
std::vector<const MethodInfo*> RemoteMethodsOf(const NetView& view) {
    std::vector<const MethodInfo*> methods;
    const auto listed = [&](const MethodInfo& method) {
        return std::ranges::any_of(methods, [&](const MethodInfo* other) {
            return other->name == method.name && other->argumentCount == method.argumentCount;
        });
    };
    for (const Ref<Component>& component : view.GetObject().GetComponents<Component>()) {
        for (const TypeInfo* type = &component->GetType(); type; type = type->base) {
            for (const MethodInfo& method : type->methods) {
                if (method.isRemote && !listed(method)) methods.push_back(&method);
            }
        }
    }
    return methods;
}

/// Payloads for every event code, among them statistics for the sender's own avatar and another's that claim
/// absurd counts, and game variables that are too few, too many or of the wrong kind.
std::vector<Value> HostilePayloads() {
    const int32_t mine = AvatarPlayer::GetLocalAvatar() ? AvatarPlayer::GetLocalAvatar()->ViewID() : 0;
    std::vector<Value> payloads{Value(), Value(kNaN), Value(std::string(5000, 'x')), Value(Garbage(5000)),
                                Value(Value::List{})};
    for (const int32_t avatar : {mine, someoneElsesView}) {
        payloads.push_back(Value::List{avatar});
        payloads.push_back(Value::List{avatar, int32_t(-1)});
        payloads.push_back(
            Value::List{avatar, int32_t(-1), kIntMax, kIntMax, kIntMin, kIntMax, kIntMax, kIntMin, kIntMax, kIntMax});
        payloads.push_back(Value::List{avatar, kIntMax, kNaN, "x", Value(), -1, -1, -1, -1, -1, -1});
    }
    payloads.push_back(Value::List{kIntMax});
    payloads.push_back(Value::List{int32_t(1), "x"});
    payloads.push_back(Value::List{int32_t(2), "RoundTimer", kNaN, "", Value::List(3000, Value(kIntMax))});
    for (Value& record : GarbageRecords()) payloads.push_back(std::move(record));
    return payloads;
}

/// Holds the hostile client under the server's limit on what a client may send, so that it stays in the room: each
/// message counts as its size and a fixed cost, and the client steps a frame whenever it is ahead of this rate.
class Pace {
public:
    explicit Pace(Stage& stage) : stage(stage) {}

    void Sent(size_t bytes) {
        sent += bytes + kMessageCost;
        while (sent > kBytesPerFrame * size_t(frames + 1)) {
            stage.Step();
            ++frames;
        }
    }

private:
    static constexpr size_t kMessageCost = 160;     // the server's, and the view and batch around the call
    static constexpr size_t kBytesPerFrame = 8000;  // half a megabyte a second, half the server's limit

    Stage& stage;
    size_t sent = 0;
    int frames = 0;
};

/// The hostile client, which is neither master nor the owner of what others run, sends every remote call and
/// raises every event code with the arguments above. Gives the names of the types whose calls it sent.
std::set<std::string> SendEverything(Stage& stage) {
    Pace pace(stage);
    int calls = 0;
    std::set<std::string> reached;
    for (const Ref<NetView>& view : Scenes::FindAll<NetView>(Inactive::Include)) {
        if (!view || view->ViewId() == 0) continue;
        for (const Ref<Component>& component : view->GetObject().GetComponents<Component>()) {
            reached.insert(component->GetType().name);
        }
        for (const MethodInfo* method : RemoteMethodsOf(*view)) {
            const std::vector<Value::List> all = HostileArguments(*method);
            for (size_t i = 0; i < all.size() && view; ++i) {
                // The defaults and the worst also wait on the server for whoever joins later.
                view->CallByName(method->name, i < 2 ? To::OthersBuffered : To::Others, all[i]);
                pace.Sent(protocol::Encode(std::string(method->name), all[i]).size());
                ++calls;
            }
        }
    }
    for (const Value& payload : HostilePayloads()) {
        for (int code = 0; code < 256; ++code) {
            Network::Client().RaiseEvent(uint8_t(code), payload);
            pace.Sent(protocol::Encode(payload).size());
        }
    }
    EXPECT_GT(calls, 1000) << "the hostile client found little to call";
    return reached;
}

/// What a client's save holds, read from the file as the game reads it at start.
struct Saved {
    bool readable = false;
    int experience = -1;
    std::string character;
    bool setAside = false;  ///< a damaged file was moved out of the way

    auto Fields() { return std::tie(readable, experience, character, setAside); }
};

Saved ReadSave() {
    Saved saved;
    const std::optional<std::string> text = Files::Read(Files::DataDir() / "PlayerProfile.qzx");
    const std::shared_ptr<PlayerProfile> profile = text ? SaveGame::Decode(*text) : nullptr;
    saved.readable = profile != nullptr;
    if (profile) {
        saved.experience = profile->GetHighscoreForLeaderboard(Leaderboard::zqv_xp);
        saved.character = profile->GetAvatarPrefabName();
    }
    for (const auto& entry : std::filesystem::directory_iterator(Files::DataDir())) {
        const std::string file = entry.path().filename().string();
        saved.setAside |=
            file.starts_with("PlayerProfile.") && file != "PlayerProfile.qzx" && file != "PlayerProfile.bak";
    }
    return saved;
}

bool BossInTheFight() {
    const auto& bosses = EntityManager<Boss>::GetEntries();
    for (int i = 0; i < bosses.size; ++i) {
        if (bosses[i] && bosses[i]->IsActive()) return true;
    }
    return false;
}

struct HostileCase {
    std::string_view scene;
    /// Holds on every client once the match is under way, for the hostile client to join.
    bool (*underWay)();
    /// A type of which the hostile client must find a networked object, to show that it joined in time.
    std::string_view reaches;
};

void PrintTo(const HostileCase& match, std::ostream* out) {
    *out << match.scene;
}

const HostileCase kCases[] = {
    {"alpine_dm", [] { return GameMode::MatchInProgress(); }, "DeathmatchBot"},
    {"saloon_horde", [] { return GameMode::MatchInProgress() && BossInTheFight(); }, "Boss"},
};

bool IsReady(int client) {
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
    return avatar && GameMode::IsValid() && GameMode::Get()->IsAvatarReady(avatar);
}

/// Two players in a match, each a client process started as `./play` does on the fast path, with the real server; a
/// third joins while it runs and sends everything that the game could hear, wrongly; a fourth joins after that.
class AHostileClient : public testing::TestWithParam<HostileCase> {
protected:
    Room room{4};
};

TEST_P(AHostileClient, NeitherFaultsTheOthersNorTouchesTheirSavesNorStopsTheMatch) {
    const HostileCase& match = GetParam();
    for (int client = 0; client < 2; ++client) {
        room.On(client, [&](Stage& stage) { stage.Boot(match.scene, "fast_path true"); });
        ASSERT_TRUE(room.UntilIn(client, match.scene));
    }
    ASSERT_TRUE(room.Until(1, match.underWay, 40.0f)) << "the match has not got going";
    // Short enough for the round to end soon after the barrage.
    room.On(0, [] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 60")); });
    room.On(kHostile, [&](Stage& stage) { stage.Boot(match.scene); });
    ASSERT_TRUE(room.UntilIn(kHostile, match.scene));
    ASSERT_TRUE(room.Until([&] { return room.Me() == kLateComer || Network::Client().Players().size() == 3; }));
    room.ExpectAllWell();
    const std::vector<Saved> before = room.Each([&] {
        if (room.Me() == kLateComer) return Saved{};  // not started yet
        GameManager::Instance()->SaveGameState();
        return ReadSave();
    });

    room.On(kHostile, [&](Stage& stage) {
        const Ref<AvatarBase> other = AvatarBase::FindAvatar(Network::Client().FindPlayer(1));
        someoneElsesView = other ? other->ViewID() : 1001;
        const std::set<std::string> reached = SendEverything(stage);
        std::string names;
        for (const std::string& name : reached) names += name + " ";
        EXPECT_TRUE(reached.contains(std::string(match.reaches)))
            << "no networked " << match.reaches << " to call among " << names;
    });
    room.Run(3.0f);
    room.Each([&](Stage& stage) {
        if (room.Me() >= kHostile) return;
        EXPECT_TRUE(stage.log.Contains("Dropped the call")) << "the barrage never arrived";
        EXPECT_TRUE(IsReady(0) && IsReady(1)) << "the hostile client took an honest player out of the match";
    });
    room.ExpectAllWell();

    // Whoever joins now hears what the hostile client left buffered.
    room.On(kLateComer, [&](Stage& stage) { stage.Boot(match.scene); });
    ASSERT_TRUE(room.UntilIn(kLateComer, match.scene));
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == 4; }));
    room.Each([&](Stage& stage) {
        if (room.Me() == kLateComer) EXPECT_TRUE(stage.log.Contains("Dropped the call")) << "nothing was buffered";
    });
    room.ExpectAllWell();

    // The round was left a minute; it ends on its time limit, or sooner as the players fare.
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 70.0f)) << "the match did not go on to its end";
    room.Run(2.0f);  // for what the end saves
    room.ExpectAllWell();
    const std::vector<Saved> after = room.Each([] { return ReadSave(); });
    for (int client = 0; client < 2; ++client) {
        ASSERT_TRUE(before[client].readable) << "client " << client << " could not save";
        EXPECT_TRUE(after[client].readable) << "client " << client << " has lost its save";
        EXPECT_FALSE(after[client].setAside) << "client " << client << "'s save was damaged";
        EXPECT_EQ(after[client].character, before[client].character);
        EXPECT_GE(after[client].experience, before[client].experience);
    }
}

INSTANTIATE_TEST_SUITE_P(InAMatch, AHostileClient, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace qh
