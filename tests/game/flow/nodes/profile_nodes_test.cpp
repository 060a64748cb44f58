/*
 * Runs flow nodes that read and change the player's profile, along with some for achievements,
 * hands and the camera's picture effects. Run starts a new flow on a fresh blackboard and steps
 * three frames, after which a test reads the variables, the profile or the log. Way does the same
 * for a branching node and tells which of its two links was taken. The stage begins without a game
 * manager, so a test that needs a profile calls AddGameManager first, and the others see how nodes
 * behave while there is none.
 */
#include "engine/graph/blackboard.h"
#include "engine/render/effects/image_effects.h"
#include "game/app/game_manager.h"
#include "game/app/profile/save_game.h"
#include "game/flow/action_flow.h"
#include "game/hands/items.h"
#include "game/net/voice/voip_manager.h"
#include "game/platform/platform.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/screen/screen_flash.h"
#include "support/stage.h"

namespace qh {
namespace {

using Character = PlayerProfile::Character;

/// A flow of the nodes given, with a few variables to read and write.
class ProfileNodes : public testing::Test {
protected:
    // Kept out of the constructor so that tests can also run without a profile. The step comes
    // before the check because the profile is looked for once the manager has had a frame.
    void AddGameManager() {
        stage.Add(R"({"NetView": {}, "GameManager": {}})");
        stage.Step();
        ASSERT_TRUE(GameManager::UserProfile());
    }

    /// Starts the nodes and steps a few frames; the flow is still running when one of them keeps failing.
    ActionFlow& Run(const std::string& nodes) {
        // Stops the last flow first, since one left failing would keep trying beside the new one
        // and could log or write the same settings again.
        if (flow) flow->StopActions();
        // The starting values are ones that the tests don't expect from a node, so a variable that
        // nothing wrote can be told from one that was set: -5 coins or a volume of -1 means
        // untouched.
        flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + nodes + R"(]},
            "Blackboard": {"variables": {"text": {"way": ""}, "int": {"number": -5}, "float": {"volume": -1},
                                         "bool": {"on": false}}}})");
        flow->StartActions();
        stage.Step(3);
        return *flow;
    }
    /// Which link the branching node took.
    std::string Way(const std::string& node) {
        // The node comes without its last closing brace, because the links are added inside the
        // same object: {"CanAfford": {"cost": 1} is completed by the text here. The first link is
        // success and the second failure; if neither is reached within Run's frames, the result is
        // the empty text that "way" starts with.
        Run(node + R"(, "links": [[{"SetVar<text>": {"variable": "$way", "variableValue": "success"}}],
                                   [{"SetVar<text>": {"variable": "$way", "variableValue": "failure"}}]]})");
        return Read<std::string>("way");
    }
    template <class T>
    T Read(std::string_view variable) const {
        // The name is given without the "$" that nodes use, and T must fit the group that the
        // variable is declared in. Values are those of the latest Run.
        return flow->GetBlackboard()->GetValue<T>(variable);
    }

    Stage stage;
    Ref<ActionFlow> flow;
};

TEST_F(ProfileNodes, BeforeTheGameManagerHasAProfileTheyWaitForIt) {
    struct Case {
        const char* node;
        const char* logged;
    };
    const Case waiting[] = {
        {R"({"SetCasualMode": {"enabled": true}})", "[SetCasualMode] user profile not created yet!"},
        {R"({"GetCasualMode": {"enabled": "$on"}})", "[GetCasualMode] user profile not created yet!"},
        {R"({"SetLaserSights": {}})", "[SetLaserSights] user profile not created yet!"},
        {R"({"GetLaserSights": {}})", "[GetLaserSights] user profile not created yet!"},
        {R"({"SetPushToTalk": {"pushToTalk": true}})", "[SetPushToTalk] user profile not created yet!"},
        {R"({"GetPushToTalk": {}})", "[GetPushToTalk] user profile not created yet!"},
        {R"({"SetDominantHand": {"hand": "Left"}})", "[SetDominantHand] user profile not created yet!"},
        {R"({"SetComfortMode": {"enabled": true}})", "[SetComfortMode] user profile not created yet!"},
        {R"({"GetCharacterSelection": {}})", "[GetCharacterSelection] user profile not created yet!"},
        {R"({"GetCharacterVariationSelection": {}})", "[GetCharacterSelectionSettings] user profile not created yet!"},
        {R"({"SetCharacterSelectionSettings": {}})", "[SetCharacterSelectionSettings] user profile not created yet!"},
        {R"({"AddCoins": {"coins": 3}})", "[AddCoins] user profile not created yet!"},
        {R"("SaveGame")", "[SaveGame] user profile not created yet!"},
    };
    for (const Case& c : waiting) {
        // Counted as a difference, because the stage keeps one log for all cases. More than one
        // new line within three frames means that the node was tried again, not that it failed
        // once and stuck.
        const int before = stage.log.Count(c.logged);
        EXPECT_TRUE(Run(c.node).IsRunning()) << c.node;
        EXPECT_GT(stage.log.Count(c.logged) - before, 1) << "again on the next frame: " << c.node;
    }
    // Two of the nodes above asked to turn these on. They must give up before touching the
    // switches, which live outside the profile.
    EXPECT_FALSE(VoipManager::PushToTalkEnabled || ScreenFlash::vignetteEnabled);
    EXPECT_TRUE(Run(R"("PostAchievementProgress")").IsRunning());

    // Branching nodes don't wait: with no profile they take the failure link. That includes
    // CanAfford with no cost, which succeeds once a profile exists.
    for (const char* node : {R"({"IsCasualMode": {})", R"({"HasFinishedTutorial": {})", R"({"IsNewUser": {})",
                             R"({"IsDefaultCharacter": {})", R"({"CanAfford": {})", R"({"SpendCoins": {})"}) {
        EXPECT_EQ(Way(node), "failure") << node;
    }

    // These finish without a profile. The volume is read before the last node asks for 10, so the
    // 90 is what GetSoundLevel gives when there is no profile to ask.
    Run(R"({"GetSoundLevel": {"volume": "$volume"}}, {"GetCoins": {"coins": "$number"}}, "SetTutorialFinished",
           "ClearNewUser", {"SetSoundLevel": {"volume": 10}})");
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_EQ(Read<float>("volume"), 90.0f);
    EXPECT_EQ(Read<int>("number"), -5) << "no coins to count";
    EXPECT_TRUE(Run(R"({"GetSoundLevel": {"volume": "$"}})").IsRunning()) << "nowhere to write";
}

TEST_F(ProfileNodes, ChoicesReachTheProfileAndOutliveTheSave) {
    AddGameManager();
    PlayerProfile& profile = *GameManager::UserProfile();
    // One flow runs setters, the save and getters in that order, so the save holds the new choices
    // and the getters see them as well. The second volume goes without saveToProfile, to be told
    // apart from the first in the saved data.
    Run(R"({"SetCasualMode": {"enabled": true}}, {"SetLaserSights": {"enabled": false}},
           {"SetPushToTalk": {"pushToTalk": true}}, {"SetComfortMode": {"enabled": true}},
           {"SetSoundLevel": {"setting": "Voip", "volume": 45.2}}, {"SetSoundLevel": {"volume": 30, "saveToProfile": false}},
           "SaveGame", {"GetPushToTalk": {"pushToTalk": "$on"}}, {"GetSoundLevel": {"setting": "Voip", "volume": "$volume"}})");
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_TRUE(profile.enableCasualMode && !profile.enableLaserSights);
    EXPECT_TRUE(Read<bool>("on"));
    EXPECT_EQ(Read<float>("volume"), 46.0f) << "rounded up";
    EXPECT_TRUE(VoipManager::PushToTalkEnabled) << "the voice manager is told too";

    // The checks from here on use what is loaded back from the save, not the profile in memory, so
    // they show what was really written.
    const std::shared_ptr<PlayerProfile> saved = SaveGame::Load(false);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->enablePushToTalk) << "the save copies the voice manager's switch over the profile's";
    EXPECT_TRUE(saved->enableComfortMode && saved->enableCasualMode);
    EXPECT_EQ(saved->GetSoundLevel(PlayerProfile::SoundLevel::Voip), 46);
    EXPECT_EQ(saved->GetSoundLevel(PlayerProfile::SoundLevel::Music), 100) << "only heard, not kept";

    // The hand that shoots, as the settings board's buttons keep it; no hand is no choice.
    Run(R"({"SetDominantHand": {"hand": "Left"}})");
    EXPECT_EQ(GameManager::DominantHand(), HandID::Left);
    EXPECT_TRUE(Run(R"({"SetDominantHand": {"hand": "Undefined"}})").IsRunning());
    EXPECT_EQ(GameManager::DominantHand(), HandID::Left);
    // The hand is Left at this point, so the change to Right proves that a node without a hand
    // picks Right and doesn't merely leave things alone.
    Run(R"({"SetDominantHand": {}})");
    EXPECT_EQ(GameManager::DominantHand(), HandID::Right);

    EXPECT_EQ(Way(R"({"IsCasualMode": {})"), "success");
    EXPECT_EQ(Way(R"({"HasFinishedTutorial": {})"), "failure");
    // The same node was passed over without a profile; now its effect is seen by the next flow, as
    // it is kept in the profile and not on a blackboard.
    Run(R"("SetTutorialFinished")");
    EXPECT_EQ(Way(R"({"HasFinishedTutorial": {})"), "success");
}

TEST_F(ProfileNodes, TheCharacterChangesOnlyToOneThatExists) {
    AddGameManager();
    PlayerProfile& profile = *GameManager::UserProfile();
    EXPECT_EQ(Way(R"({"IsDefaultCharacter": {})"), "success");

    // The character is checked before anything is written, so the selection stays as it was at the
    // start.
    EXPECT_TRUE(Run(R"({"SetCharacterSelectionSettings": {"selectedCharacter": 9}})").IsRunning());
    EXPECT_TRUE(stage.log.Contains("[SetCharacterSelectionSettings] attempting to use an invalid character enum 9"));
    EXPECT_EQ(profile.GetSelectedCharacter(), Character::Outlaw);

    // The two fields are handled in turn: character 4 is valid and stored, and then variation 200
    // is refused. The node fails as a whole but doesn't undo the first half.
    EXPECT_TRUE(Run(R"({"SetCharacterSelectionSettings": {"selectedCharacter": 4, "selectedCharacterVariation": 200}})")
                    .IsRunning());
    EXPECT_TRUE(stage.log.Contains(
        "[SetCharacterSelectionSettings] attempting to use an invalid character variation enum 200"));
    EXPECT_EQ(profile.GetSelectedCharacter(), Character::Widow) << "the character stays changed";

    // A valid pair lets the flow finish. The getter in the same flow then reads back 1, which
    // replaces the -5.
    Run(R"({"SetCharacterSelectionSettings": {"selectedCharacter": 1, "selectedCharacterVariation": 201}},
           {"GetCharacterSelection": {"selectedCharacter": "$number"}})");
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_EQ(Read<int>("number"), 1);
    Run(R"({"GetCharacterVariationSelection": {"character": "Sheriff", "selectedCharacterVariation": "$number"}})");
    EXPECT_EQ(Read<int>("number"), 201);
    // The node compares the selection with the character it names. The first check in this test
    // named none and passed while the Outlaw was selected; now the Sheriff is selected and named.
    EXPECT_EQ(Way(R"({"IsDefaultCharacter": {"character": "Sheriff"})"), "success");
}

TEST_F(ProfileNodes, ANewUserFromALinkSkipsTheFirstTimeFlow) {
    AddGameManager();
    EXPECT_EQ(Way(R"({"IsNewUser": {})"), "success");
    // A launch message alone turns the answer to failure, while the profile still counts the user
    // as new.
    Platform::LaunchDetailsDeeplinkMessage() = "saloon";
    EXPECT_EQ(Way(R"({"IsNewUser": {})"), "failure");
    // The message has to go before the next check, or the failure would come from the link and say
    // nothing about ClearNewUser. It is also shared state that would outlast this test.
    Platform::LaunchDetailsDeeplinkMessage().clear();
    Run(R"("ClearNewUser")");
    EXPECT_EQ(Way(R"({"IsNewUser": {})"), "failure");
}

TEST_F(ProfileNodes, NothingIsBoughtWithTheCoinsThatThisBuildLacks) {
    AddGameManager();
    // The balance is 0, so what costs nothing can be afforded and even 1 can't. Spending follows
    // the same rule: 5 is refused and 0 goes through.
    EXPECT_EQ(Way(R"({"CanAfford": {})"), "success");
    EXPECT_EQ(Way(R"({"CanAfford": {"cost": 1})"), "failure");
    EXPECT_EQ(Way(R"({"SpendCoins": {"cost": 5})"), "failure");
    EXPECT_EQ(Way(R"({"SpendCoins": {"cost": 0})"), "success");
    // The variable starts at -5, so reading 0 shows two things: the getter did write, and the ten
    // added coins were not counted.
    Run(R"({"AddCoins": {"coins": 10}}, {"GetCoins": {"coins": "$number"}})");
    EXPECT_EQ(Read<int>("number"), 0);
}

TEST_F(ProfileNodes, MissingPartsFailOrAreSkipped) {
    AddGameManager();
    // The flow's object has none of the parts that these nodes look for.
    Run(R"({"SetAvatarPrefab": {}})");
    EXPECT_TRUE(stage.log.Contains("[SetAvatarPrefab] Error - missing UIAvatarLoader on " + flow->GetObject().Name()));
    Run(R"({"ResetAvatarPrefab": {}})");
    EXPECT_TRUE(stage.log.Contains("[ResetAvatarPrefab] Error - missing UIAvatarLoader on "));
    EXPECT_TRUE(flow->IsRunning());
    EXPECT_TRUE(Run(R"({"UpdateAchievements": {}})").IsRunning());
    EXPECT_TRUE(Run(R"({"UpdateAchievementIcon": {}})").IsRunning());
    EXPECT_TRUE(Run(R"({"SetAchievementProgress": {}})").IsRunning());
    EXPECT_TRUE(Run(R"("CheckTutorialGunHand")").IsRunning()) << "no hands yet";

    // Without a bot, a local player, hands or a shader, these carry on.
    Run(R"({"SetFollowMode": {"botId": "nobody"}}, {"SetCharacterShader": {}}, {"SetVoiceChannel": {"channel": "Team"}},
           {"StoreHandConfiguration": {}}, {"ChangeHandConfiguration": {"change": "DestroyItems"}},
           {"RestoreHandConfiguration": {}}, "PostAchievementProgress")");
    // PostAchievementProgress kept its flow running when there was no game manager. Here it ends
    // within Run's three frames, and the nodes before it didn't hold up the flow.
    EXPECT_FALSE(flow->IsRunning()) << "the achievement answer comes on the next frame";
}

// A profile is an object that carries the picture effects as they should be; the camera takes their settings, and
// switches off what the profile lacks or has off.
TEST_F(ProfileNodes, AProfileGivesTheMainCameraItsPictureEffects) {
    // There is no camera yet, so the node fails even though no profile was named.
    EXPECT_TRUE(Run(R"({"SetProfile": {}})").IsRunning());
    EXPECT_TRUE(stage.log.Contains("[SetProfile] No picture effects found on the main camera!"));

    // The camera starts the opposite way from the profile: the lookup is off and the depth effect
    // on. Both must change, so neither check can pass by chance.
    stage.Add(R"({"template": "Player/DefaultPlayerCamera", "overrides": {
        "TrackingSpace/CenterEyeAnchor": {"ColorLookup": {"enabled": false}, "DepthOfField": {}}}})");
    stage.Step();
    const ColorLookup& lookup = *CameraTracker::main()->GetComponent<ColorLookup>();
    const DepthOfField& depth = *CameraTracker::main()->GetComponent<DepthOfField>();

    // Built directly because the profile is a child of the flow's object, which Run has no room
    // for. The depth effect is off but has values of its own, to show that settings are copied for
    // a disabled effect too.
    ActionFlow& dusk = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [{"SetProfile": {"profile": "Dusk"}}]},
        "children": [{"name": "Dusk", "ColorLookup": {"contribution": 0.4},
                      "DepthOfField": {"enabled": false, "focusDistance": 3, "blur": 0.01}}]})");
    dusk.StartActions();
    stage.Step();
    EXPECT_FALSE(dusk.IsRunning());
    EXPECT_TRUE(lookup.IsEnabled());
    EXPECT_FLOAT_EQ(lookup.contribution, 0.4f);
    EXPECT_FALSE(depth.IsEnabled());
    EXPECT_FLOAT_EQ(depth.focusDistance, 3.0f);
    EXPECT_FLOAT_EQ(depth.blur, 0.01f);

    // An explicit null is a valid choice and lets the flow finish. The lookup was switched on by
    // the profile before, so this is a real change.
    EXPECT_FALSE(Run(R"({"SetProfile": {"profile": null}})").IsRunning());
    EXPECT_FALSE(lookup.IsEnabled()) << "no profile, no effects";
    EXPECT_FALSE(depth.IsEnabled());
}

TEST_F(ProfileNodes, TheTutorialSeesWhichHandTookTheGun) {
    AddHands(stage);
    SpawnBareAvatar(stage);
    Player player;
    const Grabbable& gun = AddGun(stage);
    Take(player, Controller::Right, gun);
    ASSERT_TRUE(HandOf(Controller::Right).HoldingWeapon());
    EXPECT_EQ(Way(R"({"CheckTutorialGunHand": {})"), "success") << "the right, with nothing in the left holster";

    // Placed 0.6 to the side of the shelf spot, so that the left hand reaches for this gun and not
    // for the place of the first. The right hand keeps its own gun to the end of the test.
    const Grabbable& other = AddGun(stage, kShelf - Vec3(0.6f, 0.0f, 0.0f));
    Take(player, Controller::Left, other);
    ASSERT_TRUE(HandOf(Controller::Left).HoldingWeapon());
    EXPECT_EQ(Way(R"({"CheckTutorialGunHand": {})"), "failure");
    // The hand must be at the holster before it lets go, since that is what puts the gun there.
    // The assertion then makes sure that the last failure is due to the holster and not to a gun
    // still in the left hand.
    player.ReachToHolster(Controller::Left);
    player.Release(Controller::Left);
    ASSERT_EQ(HandController::GetHolsteredWeapon(HandID::Left), &other);
    EXPECT_EQ(Way(R"({"CheckTutorialGunHand": {})"), "failure") << "holstered on the left";
}

}  // namespace
}  // namespace qh
