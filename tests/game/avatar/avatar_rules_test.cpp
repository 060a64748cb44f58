/*
 * Plays a kill race in an offline room and checks who the team lists hold, when a dead avatar
 * comes back and what one kill adds to the scores. The fixture defines the match, joins the room
 * and starts the mode, in that order, and counts respawn events from then on. Ready spawns an
 * avatar and puts it on a team; the tests then act on the avatars and let simulated time pass
 * where the rules depend on it, before they read lists and counters.
 */
#include "engine/net/network.h"
#include "game/avatar/avatar_base.h"
#include "game/match/match_fixture.h"

namespace qh {
namespace {

using enum Team;

/// One client, master of an offline room, whose avatars are ready in a match.
class AvatarsInAMatch : public testing::Test {
protected:
    AvatarsInAMatch() {
        DefineMatch(stage);
        JoinOfflineRoom(stage);
        mode = &StartMode<KillRace>(stage, kKillRace);
        AvatarBase::OnPlayerRespawned.Subscribe(&stage, [this](Ref<AvatarBase>, bool) { ++respawns; });
    }
    Ref<AvatarBase> Ready(Team team, const Value::List& data = {}) {
        const Ref<AvatarBase> avatar =
            Network::Instantiate("Fighter", kZero, kIdentity, data)->GetComponent<AvatarBase>();
        stage.Step();
        mode->SetAvatarReady(avatar->ViewID(), true, team, true);
        return avatar;
    }
    static std::vector<Ref<AvatarBase>> Listed(const FastList<Ref<AvatarBase>>& list) {
        return {list.Items().begin(), list.Items().end()};
    }
    // A call that was never counted has no entry in the map, so a missing name reads as 0.
    int Calls(std::string_view name) {
        const auto found = Network::CallCounts().find(name);
        return found == Network::CallCounts().end() ? 0 : found->second;
    }

    Stage stage;
    Ref<KillRace> mode;
    int respawns = 0;
};

TEST_F(AvatarsInAMatch, TeamListsLeaveOutSpectatorsAndTheTeamless) {
    const Ref<AvatarBase> red = Ready(Red);
    const Ref<AvatarBase> blue = Ready(Blue);
    const Ref<AvatarBase> mate = Ready(Red);
    const Ref<AvatarBase> teamless = Ready(Undefined);
    const Ref<AvatarBase> watcher = Ready(Blue, {int(CharacterVariation::Outlaw_01), true});
    ASSERT_TRUE(watcher->IsSpectator());
    ASSERT_EQ(mode->ReadyPlayers().Count(), 5);

    using List = std::vector<Ref<AvatarBase>>;
    // The vectors are compared in order: red and mate keep the order in which they became ready,
    // though blue came between them. The spectator is one of the five ready players but is in no
    // team's list.
    EXPECT_EQ(Listed(red->MyTeam()), (List{red, mate}));
    EXPECT_EQ(Listed(red->OtherTeam()), (List{blue}));
    EXPECT_EQ(Listed(blue->MyTeam()), (List{blue}));
    EXPECT_EQ(Listed(blue->OtherTeam()), (List{red, mate}));
    EXPECT_EQ(Listed(teamless->OtherTeam()), (List{red, blue, mate})) << "the teamless is against everyone";
    EXPECT_EQ(Listed(AvatarBase::redTeam), (List{red, mate}));
    EXPECT_EQ(Listed(AvatarBase::blueTeam), (List{blue}));
    EXPECT_TRUE(red->GetProps<GameModeStats>()) << "each ready avatar keeps the mode's statistics";

    mode->SetAvatarReady(red->ViewID(), false, Red, true);
    EXPECT_FALSE(red->IsReadyPlayer());
    EXPECT_EQ(Listed(red->MyTeam()), List{}) << "without a mode, no lists";
    EXPECT_EQ(Listed(red->OtherTeam()), List{});
}

TEST_F(AvatarsInAMatch, AHeldRespawnWaitsForAForcedOneAndALaterForcedOneReplacesTheFirst) {
    const Ref<AvatarBase> avatar = Ready(Red);
    mode->respawnMode = RespawnMode::Hold;
    avatar->KillOffPlayer();
    ASSERT_TRUE(avatar->IsDead());
    stage.Run(12.0f);
    avatar->DoRespawn();
    EXPECT_TRUE(avatar->IsDead());
    EXPECT_EQ(Calls("OnRespawnPlayer"), 0) << "a held respawn sends nothing";

    // The first wait would end at 2.0 s. The second call, made at 1.0 s, moves the end to 3.0 s,
    // so the avatar is still dead at 2.5 s and alive at 3.1 s.
    avatar->ForceRespawnPlayer(2.0f, false, true, SpawnGroup::Undefined);
    stage.Run(1.0f);
    avatar->ForceRespawnPlayer(2.0f, false, true, SpawnGroup::Undefined);
    stage.Run(1.5f);
    EXPECT_TRUE(avatar->IsDead()) << "the second call started the wait again";
    stage.Run(0.6f);
    EXPECT_FALSE(avatar->IsDead());
    EXPECT_FALSE(avatar->IsAvatarInvulnerable()) << "a forced respawn is not protected";
    // Time for a leftover wait to run out: a second respawn would raise the count to 2.
    stage.Run(3.0f);
    EXPECT_EQ(respawns, 1);

    // An advance ignores its delay and protects.
    avatar->AdvanceToSpawnPoint(SpawnDirection::Forward, 5.0f, false, false);
    // Read with no step since the call, so the 5 second delay cannot have passed.
    EXPECT_EQ(respawns, 2);
    EXPECT_TRUE(avatar->IsAvatarInvulnerable());
}

TEST_F(AvatarsInAMatch, AKillCountsForTheKillerAndTheDeadOnce) {
    const Ref<AvatarBase> killer = Ready(Red);
    const Ref<AvatarBase> victim = Ready(Blue);
    mode->SetServerState(GameMode::ServerState::RoundStarted);
    stage.Run(mode->invulnerabilitySecs + 1.0f);
    int otherKills = 0;
    AvatarBase::OnKilledOther.Subscribe(&stage, [&](Ref<AvatarBase> by, Team team) {
        EXPECT_EQ(by, killer);
        EXPECT_EQ(team, Red);
        ++otherKills;
    });
    // Only shot 2, the last, is a head shot, so its ten points are earned once.
    for (int shot = 0; shot < 3; ++shot) {
        DamageParams hit(killer, WeaponType::LongShot, 40.0f, killer->Position(), victim->Position() + kUp);
        hit.headShot = shot == 2;
        victim->OnDamaged(hit);
    }
    EXPECT_TRUE(victim->IsDead());
    EXPECT_EQ(killer->Kills(), 1);
    EXPECT_EQ(victim->Deaths(), 1);
    EXPECT_EQ(otherKills, 1);
    EXPECT_EQ(killer->XPEarned(), 20) << "ten for the kill and ten for the head shot";
    EXPECT_EQ(GameMode::RedTeamKills(), 1);
}

}  // namespace
}  // namespace qh
