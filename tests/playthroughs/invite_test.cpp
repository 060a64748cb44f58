#include "engine/console/console.h"
#include "engine/net/network.h"
#include "engine/online/online.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/tracked_rig.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"
#include "game/platform/ui_friend.h"
#include "game/platform/ui_friends_board.h"
#include "game/platform/ui_invites_board.h"
#include "game/ui/hud/ui_invite_notification.h"
#include "playthroughs/friends_board.h"
#include "playthroughs/station.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using Action = UIFriend::FriendAction;
using playthrough::CardOf;
using playthrough::LookAt;
using playthrough::Shoot;
using playthrough::ShootTheCard;
constexpr Controller kRight = Controller::Right;
constexpr std::string_view kPrivateStation = "__UI_Events__/UI_TownEvent_private";

/// With QUILLHAVEN_PICTURE_DIR set, what the player sees, to look at.
void Picture(std::string_view name) {
    if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        if (!Render::IsStarted()) Render::StartOffScreen();
        Render::SaveScreenshot(std::filesystem::path(folder) / fmt::format("{}.png", name));
    }
}

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

uint64_t MyUserId() {
    return Platform::CurrentUser() ? Platform::CurrentUser()->id : 0;
}

/// The one who stands at the private match's station chooses the game on its board, if told one, and holds PLAY: the
/// station opens a room of the online services and takes the host into its networking room, where the host waits in
/// the hub. Gives the platform room's id.
uint64_t OpenAPrivateMatch(Room& room, int host, std::string_view game = {}) {
    playthrough::JoinAtTheStation(room, host, kPrivateStation);
    room.On(host, [&] {
        if (game.empty()) return;
        const Ref<Object> choice = Scenes::FindObject(kPrivateStation)->Find(fmt::format("choices/{}/trigger", game));
        ASSERT_TRUE(choice && choice->IsActive()) << "the private board offers no " << game;
        Player().PullAt(kRight, choice->Position());
    });
    room.On(host, [] {
        const Ref<Object> play = Scenes::FindObject(kPrivateStation)->Find("parent/play_button");
        ASSERT_TRUE(play && play->IsActive()) << "the private station shows no PLAY button";
        Player().PullAt(kRight, play->Position(), 1.5f);
    });
    EXPECT_TRUE(room.Until(
        host, [] { return Platform::CurrentRoom() && Stage::Arrived("townhub"); }, 20.0f))
        << "the private match did not open a room for its host";
    return room.On(host, [] { return Platform::CurrentRoom() ? Platform::CurrentRoom()->id : uint64_t(0); });
}

/// The host holds the private board's START: the room goes to its level.
void HoldStart(Room& room, int host) {
    room.On(host, [] {
        const Ref<Object> start = Scenes::FindObject(kPrivateStation)->Find("Room/Start");
        ASSERT_TRUE(start && start->IsActive()) << "the private board shows no START";
        Player().PullAt(kRight, start->Position(), 1.5f);
    });
}

/// Once the friend has come into the room, the host starts.
void StartThePrivateMatch(Room& room, int host, size_t players) {
    ASSERT_TRUE(room.Until([&] { return Network::Client().Players().size() == players; }, 20.0f))
        << "the friend has not come into the host's room";
    HoldStart(room, host);
}

/// The host lays the menu gun down and goes back to stand before the private board.
void BackToTheBoard(Room& room, int host) {
    room.On(host, [] {
        Player player;
        player.Release(kRight);
        const Object& board = *Scenes::FindObject(kPrivateStation);
        ASSERT_TRUE(player.WalkTo(board.Position() - board.Forward() * 1.0f));
        player.Face(board.Position() + Vec3(0.0f, 1.4f, 0.0f));
    });
}

/// A room of the online services in the hub, with the host in its networking room there: as the private match's
/// station opens one, but with its host left in the hub, to invite from the friends board. Gives the room's id.
uint64_t OpenARoomInTheHub(Room& room, int host) {
    room.On(host, [] {
        NetManager::ignoreReconnectToMaster = true;
        Network::Client().LeaveRoom();
    });
    room.Run(0.5f);
    room.On(host, [] { Platform::CreateRoom2({GameModeType::Deathmatch}, RoomPrivacy::FriendsOnly, 4, nullptr); });
    EXPECT_TRUE(room.Until(host, [] { return Platform::CurrentRoom() && Stage::Arrived("townhub"); }, 20.0f));
    return room.On(host, [] { return Platform::CurrentRoom() ? Platform::CurrentRoom()->id : uint64_t(0); });
}

/// The names on the private board's seats, seat by seat, "" for an empty one.
std::vector<std::string> Seats() {
    std::vector<std::string> names;
    for (int seat = 1; seat <= 4; ++seat) {
        const Ref<Object> name = Scenes::FindObject(kPrivateStation)->Find(fmt::format("Room/Seat{}/name", seat));
        names.push_back(name && name->IsActive() ? name->GetComponent<TextMesh>()->Text() : "");
    }
    return names;
}

/// The private board of each client seats exactly the networking room's members, and all boards the same.
void ExpectSeated(Room& room, const std::vector<int>& clients) {
    const auto seatsTheRoom = [&] {
        std::vector<std::string> seated = Seats();
        std::erase(seated, "");
        std::vector<std::string> members;
        for (const Ref<NetPlayer>& player : Network::Client().Players()) members.push_back(player->Nickname());
        std::ranges::sort(seated);
        std::ranges::sort(members);
        return members.size() == clients.size() && seated == members;
    };
    for (const int client : clients) {
        EXPECT_TRUE(room.Until(client, seatsTheRoom)) << "the board of client " << client << " does not seat the room";
    }
    std::vector<std::vector<std::string>> boards;
    for (const int client : clients) boards.push_back(room.On(client, Seats));
    for (const auto& board : boards) EXPECT_EQ(board, boards.front()) << "the boards seat the room differently";
}

/// The notification before the player's eyes is up, with a heading that ends so.
std::function<bool()> NotificationSays(std::string heading) {
    return [heading] {
        const Ref<UIInviteNotification> notice = UIInviteNotification::Instance();
        return notice && notice->headingText->GetObject().IsActive() && notice->headingText->Text().ends_with(heading);
    };
}

/// Every client is in the same level and the same networking room, that of the platform room, and sees all of them.
void ExpectOneMatch(Room& room, std::string_view level, uint64_t platformRoom, size_t players) {
    EXPECT_TRUE(room.UntilIn(level)) << "not everyone is in " << level;
    EXPECT_TRUE(room.Until([&] { return Network::Client().Players().size() == players; }))
        << "the clients do not all see each other";
    const std::vector<std::string> rooms = room.Each([] { return Network::Client().Room().name; });
    for (const std::string& name : rooms) {
        EXPECT_EQ(name, rooms.front()) << "they are in different rooms";
        EXPECT_TRUE(name.starts_with(std::to_string(platformRoom))) << name << " is not the platform room's";
    }
    const std::vector<uint64_t> platformRooms =
        room.Each([] { return Platform::CurrentRoom() ? Platform::CurrentRoom()->id : uint64_t(0); });
    EXPECT_EQ(platformRooms, std::vector<uint64_t>(players, platformRoom));
}

/// The round's start has taken the local player from the lobby to a place of the round, and the hands to their guns.
bool PlacedForTheRound() {
    const Ref<SpawnPoint> place = Me() ? Me()->GetSpawnPoint() : nullptr;
    const Ref<TrackedRig> rig = TrackedRig::Current();
    return place && rig && place->pointType == SpawnPoint::SpawnType::Player &&
           Distance(Flattened(rig->trackingSpace->Position()), Flattened(place->position())) < 0.1f;
}

template <class T>
Ref<T> Nearest(const std::vector<Ref<T>>& candidates, Vec3 to) {
    Ref<T> nearest;
    for (const Ref<T>& candidate : candidates) {
        if (candidate && (!nearest || Distance(candidate->Position(), to) < Distance(nearest->Position(), to)))
            nearest = candidate;
    }
    return nearest;
}

/// Each fighter of the round with their kills, as this client counts them.
std::vector<std::string> KillsSeen() {
    std::vector<std::string> kills;
    for (const Ref<AvatarBase>& fighter : GameMode::Get()->ReadyPlayers()) {
        if (fighter) kills.push_back(fmt::format("{} {}", fighter->PlayerName(), fighter->Kills()));
    }
    std::ranges::sort(kills);
    return kills;
}

/// All ready up on the lobby's rings, the round starts, the first shoots at bots until someone has fallen, and every
/// client counts the same kills for every fighter.
void PlayUntilAKill(Room& room, size_t players) {
    room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 60")); });
    for (int client = 0; client < int(players); ++client) {
        room.On(client, [] {
            std::vector<Ref<ReadyUpTrigger>> free;
            for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
                if (!ring->IsTaken()) free.push_back(ring);
            }
            const Ref<ReadyUpTrigger> ring = Nearest(free, Me()->Position());
            ASSERT_TRUE(ring) << "no free ready ring";
            EXPECT_TRUE(Player().StandOn(
                ring->GetObject(), [] { return GameMode::IsValid() && GameMode::Get()->IsAvatarReady(Me()); }, 3.0f))
                << "the ring did not ready the player";
        });
    }
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    ASSERT_TRUE(room.Until(PlacedForTheRound, 8.0f)) << "the round has not placed the players";
    room.On(0, [] {
        Player player;
        player.Wait(4.0f);  // the start's grace time
        player.Draw(kRight);
        // A bot may be quicker, and its kill of the player is one for the clients to count alike.
        if (!Me()->IsAlive()) return;
        ASSERT_TRUE(HandOf(kRight).HoldingWeapon());
        for (int shot = 0; shot < 24 && GameMode::TotalKills() == 0; ++shot) {
            std::vector<Ref<AvatarBot>> alive;
            for (const Ref<AvatarBot>& bot : AvatarBot::allBots) {
                if (bot && !bot->IsDead()) alive.push_back(bot);
            }
            const Ref<AvatarBot> target = Nearest(alive, Me()->Position());
            if (!target) break;
            player.Face(target->Position());
            player.PullAt(kRight, target->GetVisTestTransform(false)->Position());
            player.Wait(0.4f);
        }
    });
    ASSERT_TRUE(room.Until([] { return GameMode::TotalKills() > 0; }, 30.0f)) << "nobody has been killed";
    // Kills go on in the round, so the clients' counts are compared until they are seen alike.
    std::vector<std::vector<std::string>> seen;
    for (int look = 0; look < 50; ++look) {
        seen = room.Each(KillsSeen);
        if (std::ranges::all_of(seen, [&](const auto& one) { return one == seen.front(); })) break;
        room.Run(0.1f);
    }
    for (const std::vector<std::string>& one : seen) {
        EXPECT_EQ(one, seen.front()) << "the clients count other kills";
    }
    EXPECT_EQ(seen.size(), players);
    EXPECT_TRUE(std::ranges::any_of(seen.front(), [](const std::string& one) { return !one.ends_with(" 0"); }))
        << "no fighter is counted a kill";
    room.ExpectAllWell();
}

TEST(TheFriendsBoard, JoinGameOnAFriendsCardTakesTheJoinerIntoTheFriendsRoomAndMatch) {
    Room room(2);
    room.Boot();
    const uint64_t host = room.On(0, MyUserId);
    const uint64_t hostsRoom = OpenAPrivateMatch(room, 0);
    ASSERT_NE(hostsRoom, 0u);

    // The friend in the hub finds the host's card, which names the game, and shoots its JOIN GAME.
    ShootTheCard(room, 1, false, host, Action::JoinGame);
    StartThePrivateMatch(room, 0, 2);
    ExpectOneMatch(room, "alpine_dm", hostsRoom, 2);
    room.ExpectAllWell();
    PlayUntilAKill(room, 2);
}

// A host waits before the private board: a friend comes by the host's card, and another by the host's invite,
// accepted on the invites board. Each is seated on every board as they come, before the host starts, and all three
// play the match.
TEST(AFriendsCardAndAnInvite, SeatFriendsOnThePrivateBoardAsTheyComeAndTakeThemIntoTheHostsMatch) {
    Room room(3);
    room.Boot();
    const uint64_t host = room.On(0, MyUserId);
    const uint64_t guest = room.On(2, MyUserId);
    const uint64_t hostsRoom = OpenAPrivateMatch(room, 0);
    ASSERT_NE(hostsRoom, 0u);
    ExpectSeated(room, {0});

    ShootTheCard(room, 1, false, host, Action::JoinGame);
    ExpectSeated(room, {0, 1});
    room.On(1, [] { EXPECT_FALSE(Scenes::FindObject(kPrivateStation)->Find("Room/Start")->IsActive()); });

    // The host steps over to the friends board to invite the other, lays the menu gun down and goes back to the board.
    ShootTheCard(room, 0, false, guest, Action::InviteToGame);
    BackToTheBoard(room, 0);
    EXPECT_TRUE(room.Until(2, NotificationSays("INVITES YOU"), 10.0f)) << "no notification of the invite";
    ShootTheCard(room, 2, true, host, Action::AcceptInvite);
    ExpectSeated(room, {0, 1, 2});
    room.On(0, [] {
        const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
        if (!folder) return;
        if (!Render::IsStarted()) Render::StartOffScreen();
        Player player;
        const Object& board = *Scenes::FindObject(kPrivateStation);
        player.Reach(Controller::Left,
                     board.Position() - board.Right() * 1.1f - board.Forward() * 0.9f + Vec3(0, 0.6f, 0));
        player.Reach(kRight, board.Position() + board.Right() * 1.1f - board.Forward() * 0.9f + Vec3(0, 0.6f, 0));
        player.LookAt(board.Position() + Vec3(0.0f, 1.4f, 0.0f));
        player.Wait(0.5f);
        Render::SaveScreenshot(std::filesystem::path(folder) / "private-board-friends.png");
    });
    room.ExpectAllWell();

    StartThePrivateMatch(room, 0, 3);
    ExpectOneMatch(room, "alpine_dm", hostsRoom, 3);
    room.ExpectAllWell();
}

TEST(AnInvite, AcceptedInTheHubTakesTheFriendIntoTheRoomAndWithItIntoItsMatch) {
    Room room(2);
    room.Boot();
    const uint64_t guest = room.On(1, MyUserId);
    const uint64_t host = room.On(0, MyUserId);
    const uint64_t hostsRoom = OpenARoomInTheHub(room, 0);
    room.On(1, [] {
        Player player;
        LookAt(player, UIInvitesBoard::Instance()->GetObject());
    });

    ShootTheCard(room, 0, false, guest, Action::InviteToGame);
    room.On(0, [&] { EXPECT_EQ(CardOf(UIFriendsBoard::Instance()->Cards(), guest)->Action(), Action::Invited); });

    // The guest is told before their eyes, and finds the invite on the board.
    EXPECT_TRUE(room.Until(1, NotificationSays("INVITES YOU"), 10.0f)) << "no notification of the invite";
    room.On(1, [&](Stage& stage) {
        EXPECT_TRUE(stage.RunUntil([&] {
            const Ref<UIFriend> card = CardOf(UIInvitesBoard::Instance()->Cards(), host);
            return card && card->Action() == Action::AcceptInvite && card->Root()->IsActiveSelf();
        }));
        stage.Run(1.0f);
        Picture("invite");
    });

    // Meanwhile the host has gone on into the match, as the private station takes its host.
    room.On(0, [] {
        GameManager::IsLoadingFromTown = true;
        GameManager::LoadNetworkLevel("alpine_dm");
    });
    ASSERT_TRUE(room.UntilIn(0, "alpine_dm"));
    ShootTheCard(room, 1, true, host, Action::AcceptInvite);
    ExpectOneMatch(room, "alpine_dm", hostsRoom, 2);
    room.On(1, [] { EXPECT_FALSE(UIFriend::PendingJoinOrInvite()); });
    room.ExpectAllWell();
    PlayUntilAKill(room, 2);
}

/// The avatar of a client's player, seen on whichever client asks: the host's room numbers its players as they come.
Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

/// Both ready on the lobby's rings, the duel's draw comes, the host shoots the guest down, and each client counts the
/// same kills for both.
void DuelUntilAKill(Room& room) {
    room.Each([] {
        std::vector<Ref<ReadyUpTrigger>> free;
        for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
            if (!ring->IsTaken()) free.push_back(ring);
        }
        const Ref<ReadyUpTrigger> ring = Nearest(free, Me()->Position());
        ASSERT_TRUE(ring) << "no free ready ring";
        EXPECT_TRUE(Player().StandOn(
            ring->GetObject(), [] { return GameMode::IsValid() && GameMode::Get()->IsAvatarReady(Me()); }, 4.0f))
            << "the ring did not ready the player";
    });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the duels have not started";
    ASSERT_TRUE(room.Until([] { return GameManager::Instance()->EnableWeapons && PlayerOf(1); }, 15.0f)) << "no draw";
    room.Each([] { Player().Draw(kRight); });
    room.On(0, [] {
        Player player;
        const Ref<AvatarBase> guest = PlayerOf(1);
        for (int shot = 0; shot < 6 && guest && !guest->IsDead(); ++shot) {
            player.Face(guest->Position());
            player.PullAt(kRight, guest->GetVisTestTransform(false)->Position());
            player.Wait(0.4f);
        }
    });
    EXPECT_TRUE(room.Until([] { return PlayerOf(0) && PlayerOf(0)->Kills() == 1; }, 10.0f))
        << "a client has not seen the host's kill";
    const std::vector<std::vector<std::string>> seen = room.Each(KillsSeen);
    EXPECT_THAT(seen, testing::Each(seen.front())) << "the clients count other kills";
    room.ExpectAllWell();
}

// The host opens a QuickDraw, whose duels others may join while they run, invites a friend from the friends board and
// starts alone; the friend, still in the hub, accepts the invite on the invites board and is taken into the running
// match, where the two duel.
TEST(AnInvite, AcceptedOnceTheMatchHasStartedTakesTheFriendIntoTheRunningMatch) {
    Room room(2);
    room.Boot();
    const uint64_t guest = room.On(1, MyUserId);
    const uint64_t host = room.On(0, MyUserId);
    const uint64_t hostsRoom = OpenAPrivateMatch(room, 0, "QuickDraw");
    ASSERT_NE(hostsRoom, 0u);
    room.On(1, [] {
        Player player;
        LookAt(player, UIInvitesBoard::Instance()->GetObject());
    });
    ShootTheCard(room, 0, false, guest, Action::InviteToGame);
    EXPECT_TRUE(room.Until(1, NotificationSays("INVITES YOU"), 10.0f)) << "no notification of the invite";

    BackToTheBoard(room, 0);
    HoldStart(room, 0);
    ASSERT_TRUE(room.UntilIn(0, "streets", 40.0f)) << "the host's room did not go to Main Street";
    room.On(0, [] { EXPECT_TRUE(Platform::GetCurrentMatchStarted()); });
    room.On(1, [] { EXPECT_TRUE(Stage::Arrived("townhub")) << "the guest went along uninvited"; });

    ShootTheCard(room, 1, true, host, Action::AcceptInvite);
    ExpectOneMatch(room, "streets", hostsRoom, 2);
    room.On(1, [](Stage& stage) {
        EXPECT_FALSE(UIFriend::PendingJoinOrInvite());
        stage.Run(2.0f);  // past the fade from black
        Picture("invite-into-the-duels");
    });
    room.ExpectAllWell();
    DuelUntilAKill(room);
}

TEST(AnInvite, AcceptedOutsideTheGameStartsItInTheRoomsMatch) {
    Room room(2);
    room.BefriendAll();
    room.On(0, [](Stage& stage) { stage.Boot(); });
    ASSERT_TRUE(room.UntilIn(0, "townhub"));
    const uint64_t hostsRoom = OpenAPrivateMatch(room, 0);
    ASSERT_NE(hostsRoom, 0u);

    // The friend starts the game as from an accepted invite: ./play --launch invite:ROOM.
    room.On(1, [&](Stage& stage) {
        Online::SetLaunchLink(fmt::format("invite:{}", hostsRoom));
        stage.Boot();
    });
    ExpectSeated(room, {0, 1});
    StartThePrivateMatch(room, 0, 2);
    ExpectOneMatch(room, "alpine_dm", hostsRoom, 2);
    room.ExpectAllWell();
    PlayUntilAKill(room, 2);
}

/// A join that the online services refuse says why on screen, and the player keeps the hub's room and their place.
TEST(AnInvite, ToARoomThatHasGoneSaysSoAndTheGuestStaysInTheHub) {
    Room room(2);
    room.Boot();
    const uint64_t guest = room.On(1, MyUserId);
    const uint64_t host = room.On(0, MyUserId);
    OpenARoomInTheHub(room, 0);
    ShootTheCard(room, 0, false, guest, Action::InviteToGame);
    room.On(1, [] {
        Player player;
        LookAt(player, UIInvitesBoard::Instance()->GetObject());
        ASSERT_TRUE(TakeTheHubsMenuGun(player));
    });
    ASSERT_TRUE(room.Until(1, [&] {
        const Ref<UIFriend> card = CardOf(UIInvitesBoard::Instance()->Cards(), host);
        return card && card->Action() == Action::AcceptInvite;
    }));
    // The host leaves: the room goes, while the invite still stands on the guest's board.
    room.On(0, [] { Platform::LeaveRoom(nullptr); });
    ASSERT_TRUE(room.Until(0, [] { return !Platform::CurrentRoom(); }));
    const std::string hubRoom = room.On(1, [] { return Network::Client().Room().name; });
    room.On(1, [&] {
        Player player;
        Shoot(player, CardOf(UIInvitesBoard::Instance()->Cards(), host));
    });
    EXPECT_TRUE(room.Until(1, NotificationSays("COULD NOT JOIN"), 5.0f)) << "the refusal is not shown";
    room.On(1, [&](Stage& stage) {
        EXPECT_EQ(UIInviteNotification::Instance()->bodyText->Text(),
                  "Could not join that game.\n\nThere is no such room.");
        stage.Run(2.0f);
        EXPECT_TRUE(Network::InRoom() && Network::Client().Room().name == hubRoom) << "the guest lost the hub's room";
        EXPECT_TRUE(Stage::Arrived("townhub"));
        EXPECT_FALSE(Platform::CurrentRoom());
        EXPECT_FALSE(UIFriend::PendingJoinOrInvite());
    });
    room.ExpectAllWell();
}

/// Starts the client from a launch link that leads nowhere, and checks that it stays in the hub, told why.
void ExpectTheLaunchRefused(Room& room, int guest, const std::string& link, const std::string& said) {
    room.On(guest, [&](Stage& stage) {
        Online::SetLaunchLink(link);
        stage.Boot();
    });
    ASSERT_TRUE(room.UntilIn(guest, "townhub"));
    room.On(guest, [&](Stage& stage) {
        EXPECT_TRUE(stage.RunUntil(NotificationSays("COULD NOT JOIN"), 15.0f)) << link << " is not refused on screen";
        EXPECT_EQ(UIInviteNotification::Instance()->bodyText->Text(), said);
        stage.Run(2.0f);
        EXPECT_TRUE(Stage::Arrived("townhub")) << "the player has lost the hub";
        EXPECT_FALSE(Platform::CurrentRoom());
    });
    room.ExpectAllWell();
}

TEST(ALaunchInvite, ToAGameThatIsOverSaysSoAndLeavesThePlayerInTheHub) {
    Room room(1);
    ExpectTheLaunchRefused(room, 0, "invite:404404", "The game of the invite is over.\n\nAsk your friend for another!");
}

TEST(ALaunchInvite, ThatNamesNoGameSaysSoAndLeavesThePlayerInTheHub) {
    Room room(1);
    ExpectTheLaunchRefused(room, 0, "invite:", "The invite names no game.\n\nAsk your friend for another!");
}

TEST(ALaunchLink, ThatNamesNothingSaysSoAndLeavesThePlayerInTheHub) {
    Room room(1);
    ExpectTheLaunchRefused(room, 0, "nowhere", "The link names no game.\n\nAsk your friend for another!");
}

TEST(ALaunchInvite, ToAFullRoomSaysSoAndLeavesThePlayerInTheHub) {
    Room room(2);
    room.On(0, [](Stage& stage) { stage.Boot(); });
    ASSERT_TRUE(room.UntilIn(0, "townhub"));
    room.On(0, [] { Platform::CreateRoom2({GameModeType::Deathmatch}, RoomPrivacy::FriendsOnly, 1, nullptr); });
    ASSERT_TRUE(room.Until(0, [] { return Platform::CurrentRoom() != nullptr; }));
    const uint64_t full = room.On(0, [] { return Platform::CurrentRoom()->id; });
    ExpectTheLaunchRefused(room, 1, fmt::format("invite:{}", full),
                           "The game was full or the match was already in progress.\n\nJoin another room!");
}

/// The notification comes along into a match, where there is no invites board: it says where to take it up.
TEST(AnInvite, IsToldBeforeTheEyesInAMatchToo) {
    Room room(2);
    room.Boot("alpine_dm");
    const uint64_t guest = room.On(1, MyUserId);
    room.On(0, [] { Platform::CreateRoom2({GameModeType::Deathmatch}, RoomPrivacy::FriendsOnly, 4, nullptr); });
    ASSERT_TRUE(room.Until(0, [] { return Platform::CurrentRoom() && Network::InRoom(); }, 20.0f));
    room.On(0, [&](Stage& stage) {
        bool queried = false;
        Platform::QueryFriends(Platform::QueryType::InvitableToRoom, {&stage, [&](bool) { queried = true; }});
        ASSERT_TRUE(stage.RunUntil([&] { return queried; }));
        Platform::InviteFriend(guest, nullptr);
    });
    EXPECT_TRUE(room.Until(1, NotificationSays("INVITES YOU"), 10.0f)) << "no notification of the invite in the match";
    room.On(1, [] {
        EXPECT_TRUE(Stage::Arrived("alpine_dm"));
        EXPECT_EQ(UIInviteNotification::Instance()->bodyText->Text(),
                  "to play with them. Accept it on the invites board, in town.");
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
