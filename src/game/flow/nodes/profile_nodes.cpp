/*
 * Flow nodes that let a stored action graph read and change the player's profile, hands, camera
 * effects, bots and boards. Most do their work in a single execution and then report completed or
 * failed, or pick a branch. Those that derive from ProfileNode share its fetch of the profile and
 * supply only the work done on it. The few that wait for an answer start a request on the first
 * execution, stay running, and finish on a later one once their completion has been called.
 * RegisterProfileNodes at the end makes the node types known to the flow system.
 */
#include "engine/render/effects/image_effects.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/avatar/avatar_player.h"
#include "game/body/builders/model_builder.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/net/voice/voip_manager.h"
#include "game/platform/platform.h"
#include "game/platform/ui_achievement.h"
#include "game/platform/ui_achievements_board.h"
#include "game/platform/ui_friends_board.h"
#include "game/platform/ui_invites_board.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/screen/screen_flash.h"
#include "game/ui/menus/ui_avatar_loader.h"

namespace qh::ActionFlowData {
namespace {

using Character = PlayerProfile::Character;
using SoundLevel = PlayerProfile::SoundLevel;

/// A node that works on the profile, which exists once the game manager does; without it the node logs and fails,
/// to try again.
struct ProfileNode : ActionNode {
    // Final, so that a derived node cannot skip the profile check; it puts its work in OnProfile,
    // which can rely on a profile being there. The local Ref holds the profile for the length of
    // the call.
    Status OnExecute() final {
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        // LogName is virtual and by default uses the dynamic type, so the message names the
        // concrete node and not ProfileNode.
        if (!profile) return FailWith("[{}] user profile not created yet!", LogName());
        return OnProfile(*profile);
    }
    // Runs within OnExecute, and its return value becomes the node's status, so each override has
    // to end in a Mark or Fail call of its own.
    virtual Status OnProfile(PlayerProfile& profile) = 0;
    /// How the log names the node.
    virtual std::string LogName() const { return NameOfType(typeid(*this)); }
};

// The player's switches.

struct SetCasualMode : ProfileNode {
    // Describe lists the fields that belong to the node's description. ActionNode is named as the
    // base because ProfileNode has no fields and no Describe to add.
    static void Describe(Type<SetCasualMode>& type) { QH_FIELDS(type.Base<ActionNode>(), enabled); }

    Status OnProfile(PlayerProfile& profile) override {
        // Changes the profile object only; this node asks for no save, which is what the SaveGame
        // node does.
        profile.enableCasualMode = enabled.Get();
        return MarkCompleted();
    }

    Bindable<bool> enabled{false};
};

struct GetCasualMode : ProfileNode {
    static void Describe(Type<GetCasualMode>& type) { QH_FIELDS(type.Base<ActionNode>(), enabled); }

    Status OnProfile(PlayerProfile& profile) override {
        // The field is an output here: Set hands the profile's value to whatever the graph has
        // bound to `enabled`.
        enabled.Set(profile.enableCasualMode);
        return MarkCompleted();
    }

    Bindable<bool> enabled{false};
};

struct SetLaserSights : ProfileNode {
    static void Describe(Type<SetLaserSights>& type) { QH_FIELDS(type.Base<ActionNode>(), enabled); }

    Status OnProfile(PlayerProfile& profile) override {
        // As with casual mode, the change stays in the profile object until something saves it.
        profile.enableLaserSights = enabled.Get();
        return MarkCompleted();
    }

    Bindable<bool> enabled{false};
};

struct GetLaserSights : ProfileNode {
    static void Describe(Type<GetLaserSights>& type) { QH_FIELDS(type.Base<ActionNode>(), enabled); }

    Status OnProfile(PlayerProfile& profile) override {
        // Reports the profile's switch as it is now; a later change reaches the graph only when
        // the node runs again.
        enabled.Set(profile.enableLaserSights);
        return MarkCompleted();
    }

    Bindable<bool> enabled{false};
};

/// The voice manager's switch goes along, since every save copies it back into the profile.
struct SetPushToTalk : ProfileNode {
    static void Describe(Type<SetPushToTalk>& type) { QH_FIELDS(type.Base<ActionNode>(), pushToTalk); }

    Status OnProfile(PlayerProfile& profile) override {
        // The assignment runs from right to left: the bound value is read once, goes to the voice
        // manager, and from there to the profile, so the two cannot differ after this line.
        // Setting the profile alone would be undone by the next save.
        profile.enablePushToTalk = VoipManager::PushToTalkEnabled = pushToTalk.Get();
        return MarkCompleted();
    }

    Bindable<bool> pushToTalk{false};
};

struct GetPushToTalk : ProfileNode {
    static void Describe(Type<GetPushToTalk>& type) { QH_FIELDS(type.Base<ActionNode>(), pushToTalk); }

    Status OnProfile(PlayerProfile& profile) override {
        // Reads the profile's copy and not the voice manager's switch.
        pushToTalk.Set(profile.enablePushToTalk);
        return MarkCompleted();
    }

    Bindable<bool> pushToTalk{false};
};

/// The hand that the player shoots with, as the settings board's left- and right-hand buttons choose it: the tutorial
/// keeps the hand that took up its gun.
struct SetDominantHand : ProfileNode {
    static void Describe(Type<SetDominantHand>& type) { QH_FIELDS(type.Base<ActionNode>(), hand); }

    Status OnProfile(PlayerProfile& profile) override {
        // The profile keeps the hand as one bool, so a value that is neither Left nor Right would
        // be stored as left by the line below. It is refused here, before anything changes.
        if (hand != HandID::Left && hand != HandID::Right) return FailWith("[SetDominantHand] no such hand");
        // Right gives true and Left gives false.
        profile.rightHandDominant = hand == HandID::Right;
        return MarkCompleted();
    }

    HandID hand = HandID::Right;
};

/// The vignette that narrows the view while the player moves; the next save keeps it.
struct SetComfortMode : ProfileNode {
    static void Describe(Type<SetComfortMode>& type) { QH_FIELDS(type.Base<ActionNode>(), enabled); }

    // The profile is not touched, but as a ProfileNode this still fails until one exists, so the
    // switch is not set before there is a profile.
    Status OnProfile(PlayerProfile&) override {
        ScreenFlash::vignetteEnabled = enabled;
        return MarkCompleted();
    }

    // A plain bool, so unlike the switches above it is fixed in the graph and cannot be bound to a
    // variable.
    bool enabled = false;
};

/// `volume` runs from 0 to 100.
struct SetSoundLevel : ActionNode {
    static void Describe(Type<SetSoundLevel>& type) {
        QH_FIELDS(type.Base<ActionNode>(), setting, volume, saveToProfile);
    }

    Status OnExecute() override {
        // Levels are whole numbers, and a fraction is rounded up: 42.1 becomes 43 and 0.2 becomes
        // 1, while 90.0 stays 90. Only an exact 0 (or less) avoids ending at 1 or more. The range
        // is not checked here.
        GameManager::SetSoundLevel(setting, CeilToInt(volume.Get()), saveToProfile);
        return MarkCompleted();
    }

    SoundLevel setting = SoundLevel::Music;
    Bindable<float> volume{90.0f};
    // Passed on to the game manager along with the level; when false, the request is made without
    // asking for the profile to keep it.
    bool saveToProfile = true;
};

/// Before the save has been read, every level is 90.
struct GetSoundLevel : ActionNode {
    static void Describe(Type<GetSoundLevel>& type) { QH_FIELDS(type.Base<ActionNode>(), setting, volume); }

    Status OnExecute() override {
        // Without anywhere to put the answer the node has no purpose, so it fails before looking
        // for a profile.
        if (volume.IsUnset()) return MarkFailure();
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        // A missing profile is no failure here, unlike in the ProfileNode types: the graph gets
        // the default and goes on. The cast is needed because the level is turned into the float
        // that the binding holds.
        volume.Set(profile ? static_cast<float>(profile->GetSoundLevel(setting)) : 90.0f);
        return MarkCompleted();
    }

    SoundLevel setting = SoundLevel::Music;
    Bindable<float> volume{90.0f};
};

// The character the player appears as.

struct GetCharacterSelection : ProfileNode {
    static void Describe(Type<GetCharacterSelection>& type) { QH_FIELDS(type.Base<ActionNode>(), selectedCharacter); }

    Status OnProfile(PlayerProfile& profile) override {
        // The graph sees the character as the enum's number. SetCharacterSelectionSettings takes
        // the same number back, so renumbering the enum would change what graphs that compare
        // against it mean.
        selectedCharacter.Set(static_cast<int>(profile.GetSelectedCharacter()));
        return MarkCompleted();
    }

    Bindable<int> selectedCharacter{0};
};

struct GetCharacterVariationSelection : ProfileNode {
    static void Describe(Type<GetCharacterVariationSelection>& type) {
        QH_FIELDS(type.Base<ActionNode>(), character, selectedCharacterVariation);
    }

    Status OnProfile(PlayerProfile& profile) override {
        // Asks for the variation that belongs to the `character` field, which need not be the
        // character now selected.
        selectedCharacterVariation.Set(static_cast<int>(profile.GetCharacterVariation(character)));
        return MarkCompleted();
    }
    // The log shows this name instead of the type's, so a search of the log for
    // GetCharacterVariationSelection does not find this node's missing-profile message.
    std::string LogName() const override { return "GetCharacterSelectionSettings"; }

    // Undefined until the graph names a character; it is handed to the profile as it stands.
    Character character = Character::Undefined;
    Bindable<int> selectedCharacterVariation{0};
};

/// A refused variation leaves the new character chosen.
struct SetCharacterSelectionSettings : ProfileNode {
    static void Describe(Type<SetCharacterSelectionSettings>& type) {
        QH_FIELDS(type.Base<ActionNode>(), selectedCharacter, selectedCharacterVariation);
    }

    Status OnProfile(PlayerProfile& profile) override {
        // The cast accepts any number, so it proves nothing about the value. The profile's setter
        // is the check, and its false result turns into the failure below.
        const auto character = static_cast<Character>(selectedCharacter.Get());
        if (!profile.SetSelectedCharacter(character))
            return FailWith("[SetCharacterSelectionSettings] attempting to use an invalid character enum {}",
                            selectedCharacter.Get());
        // Read only after the character has been accepted, since a variation is stored for a
        // particular character. Both setters have to agree for the node to complete.
        const int variation = selectedCharacterVariation.Get();
        if (!profile.SetCharacterVariation(character, static_cast<CharacterVariation>(variation)))
            return FailWith("[SetCharacterSelectionSettings] attempting to use an invalid character variation enum {}",
                            variation);
        return MarkCompleted();
    }

    Bindable<int> selectedCharacter{0};
    Bindable<int> selectedCharacterVariation{0};
};

struct IsDefaultCharacter : ActionBranchedCallbackNode {
    static void Describe(Type<IsDefaultCharacter>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), character); }

    Status OnExecute() override {
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        // A missing profile answers no instead of failing, so the graph always gets an answer and
        // does not wait. The result goes out through wasSuccessful, which the branched base keeps.
        wasSuccessful = profile && profile->GetSelectedCharacter() == character;
        return MarkCompleted();
    }

    Character character = Character::Outlaw;
};

/// Shows a character on a pedestal of the character select.
struct SetAvatarPrefab : ActionNode {
    static void Describe(Type<SetAvatarPrefab>& type) { QH_FIELDS(type.Base<ActionNode>(), avatarLoader, character); }

    Status OnExecute() override {
        // The loader is a reference set in the graph or scene, so the message names the agent, to
        // show which object lacks it.
        if (!avatarLoader) return FailWith("[SetAvatarPrefab] Error - missing UIAvatarLoader on {}", Agent().Name());
        avatarLoader->SetCharacter(character);
        return MarkCompleted();
    }

    Ref<UIAvatarLoader> avatarLoader;
    Character character = Character::Outlaw;
};

struct ResetAvatarPrefab : ActionNode {
    static void Describe(Type<ResetAvatarPrefab>& type) { QH_FIELDS(type.Base<ActionNode>(), avatarLoader); }

    Status OnExecute() override {
        if (!avatarLoader) return FailWith("[ResetAvatarPrefab] Error - missing UIAvatarLoader on {}", Agent().Name());
        // Undoes what SetAvatarPrefab put on the same loader; like it, this works on the loader
        // alone and leaves the profile's selection as it was.
        avatarLoader->Clear();
        return MarkCompleted();
    }

    Ref<UIAvatarLoader> avatarLoader;
};

/// Draws the local player's character with another shader; none gives it its own materials back.
struct SetCharacterShader : ActionNode {
    static void Describe(Type<SetCharacterShader>& type) { QH_FIELDS(type.Base<ActionNode>(), overrideShader); }

    Status OnExecute() override {
        // Both steps may find nothing, for instance before the local avatar exists. The node then
        // changes nothing and still completes, so the flow is not held up for a matter of looks.
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
            // Inactive objects are searched too, so that a model that is hidden at the moment also
            // gets the shader.
            if (const Ref<ModelBuilder> builder = local->GetComponentInChildren<ModelBuilder>(Inactive::Include)) {
                // A null shader is passed on deliberately: it is the request to go back to the
                // model's own materials.
                builder->SetOverrideShader(overrideShader);
            }
        }
        return MarkCompleted();
    }

    std::shared_ptr<Shader> overrideShader;
};

// Coins, and the first-time flow.

struct GetCoins : ActionNode {
    static void Describe(Type<GetCoins>& type) { QH_FIELDS(type.Base<ActionNode>(), coins); }

    Status OnExecute() override {
        // Without a profile the bound variable keeps the value it had, and the node completes all
        // the same. A graph that must tell the two cases apart cannot do so from the result.
        if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) coins.Set(profile->GetCoins());
        return MarkCompleted();
    }

    Bindable<int> coins{0};
};

struct AddCoins : ProfileNode {
    static void Describe(Type<AddCoins>& type) { QH_FIELDS(type.Base<ActionNode>(), coins); }

    Status OnProfile(PlayerProfile& profile) override {
        // The amount is handed over as it is. Unlike GetCoins, this fails without a profile, so
        // the coins are not lost silently but given when the node is tried again.
        profile.AddCoins(coins.Get());
        return MarkCompleted();
    }

    Bindable<int> coins{0};
};

struct CanAfford : ActionBranchedNode {
    static void Describe(Type<CanAfford>& type) { QH_FIELDS(type.Base<ActionNode>(), cost); }

    Status OnExecute() override {
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        // Having exactly the price is enough: 50 coins pass a cost of 50, 49 do not. No profile
        // counts as unable to pay. This only asks and reserves nothing, so SpendCoins checks again
        // for itself.
        return Branch(profile && profile->GetCoins() >= cost.Get());
    }

    Bindable<int> cost{0};
};

struct SpendCoins : ActionBranchedNode {
    static void Describe(Type<SpendCoins>& type) { QH_FIELDS(type.Base<ActionNode>(), cost, comment); }

    Status OnExecute() override {
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        // The profile's own SpendCoins both decides and pays, so there is no gap between the two.
        // A missing profile or a refusal takes the false branch before any metric is sent.
        if (!profile || !profile->SpendCoins(cost.Get())) return Branch(false);
        // Reported only after the coins have really been taken, so that refused purchases are not
        // counted as spending.
        GameMetrics::SpendCoins(cost.Get(), comment.Get());
        return Branch(true);
    }

    Bindable<int> cost{0};
    // The text that goes to the metrics with the amount; a graph that sells something else has to
    // set it, or the purchase is reported under this default.
    Bindable<std::string> comment{"revenge card 1"};
};

/// Succeeds when there is a profile and it passes the test.
template <bool (*Test)(const PlayerProfile&)>
struct ProfileTest : ActionBranchedCallbackNode {
    // Completes either way and never fails, so a test made before the profile exists simply
    // answers no.
    Status OnExecute() override {
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        wasSuccessful = profile && Test(*profile);
        return MarkCompleted();
    }
};

// The test is a template argument, which works because a lambda without captures converts to a
// function pointer at compile time. Each struct is thereby a separate type, as registration needs.
struct IsCasualMode : ProfileTest<[](const PlayerProfile& profile) { return profile.enableCasualMode; }> {};
struct HasFinishedTutorial : ProfileTest<[](const PlayerProfile& profile) { return profile.tutorialIsFinished; }> {};
/// A player who came by a link to a place goes there, not through the first-time flow.
struct IsNewUser : ProfileTest<[](const PlayerProfile& profile) {
    // The flag itself is left alone. A new player who arrives by a link is answered no now, but
    // counts as new again at a launch without one, until ClearNewUser drops the flag.
    return profile.newUser && Platform::LaunchDetailsDeeplinkMessage().empty();
}> {};

struct SetTutorialFinished : ActionNode {
    Status OnExecute() override {
        // Sets the flag that HasFinishedTutorial reads, in the profile object only. Follow it with
        // SaveGame where the change has to be kept at once.
        if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) profile->tutorialIsFinished = true;
        return MarkCompleted();
    }
};

struct ClearNewUser : ActionNode {
    Status OnExecute() override {
        // After this IsNewUser answers no, whatever the launch details say.
        if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) profile->newUser = false;
        return MarkCompleted();
    }
};

struct SaveGame : ProfileNode {
    Status OnProfile(PlayerProfile&) override {
        // Instance() is used without a check of its own; the profile check in ProfileNode covers
        // it, because a profile exists only when there is a game manager. The profile argument is
        // unused for the same reason: it is wanted only as proof.
        GameManager::Instance()->SaveGameState();
        return MarkCompleted();
    }
};

// The hands.

struct StoreHandConfiguration : ActionNode {
    static void Describe(Type<StoreHandConfiguration>& type) { QH_FIELDS(type.Base<ActionNode>(), reason); }

    Status OnExecute() override {
        // Static, as is the restore below: the stored configuration belongs to HandController and
        // not to this node, so one node can store it and another bring it back.
        HandController::StoreHandConfiguration();
        return MarkCompleted();
    }

    std::string reason = "no reason specified!";
};

struct RestoreHandConfiguration : ActionNode {
    static void Describe(Type<RestoreHandConfiguration>& type) { QH_FIELDS(type.Base<ActionNode>(), reason); }

    Status OnExecute() override {
        // Meant to follow a StoreHandConfiguration; the reason is passed along as text.
        HandController::RestoreHandConfiguration(reason);
        return MarkCompleted();
    }

    std::string reason = "no reason specified!";
};

struct ChangeHandConfiguration : ActionNode {
    static void Describe(Type<ChangeHandConfiguration>& type) {
        QH_FIELDS(type.Base<ActionNode>(), showHands, showControllers, showHolsteredWeapons, change, handModelChange,
                  reason);
    }

    Status OnExecute() override {
        // All the choices go over in one call, so a graph that wants to alter one of them still
        // states the others. With the field defaults that means hands and holstered weapons shown,
        // controllers hidden, and Nothing for both kinds of change.
        HandController::ChangeHandConfiguration(showHands, showControllers, showHolsteredWeapons, change,
                                                handModelChange, reason);
        return MarkCompleted();
    }

    bool showHands = true;
    bool showControllers = false;
    bool showHolsteredWeapons = true;
    HandController::HandConfigurationChange change = HandController::HandConfigurationChange::Nothing;
    HandModelChange handModelChange = HandModelChange::Nothing;
    std::string reason;
};

/// Link 0 when the player took the gun with the right hand: the left holds none and has none holstered.
struct CheckTutorialGunHand : ActionBranchedNode {
    Status OnExecute() override {
        // Comes before the hands are looked up. Until the controller is ready a missing left hand
        // would look like an empty one and send the player down link 0.
        if (!HandController::ReadyToUse()) return MarkFailure();
        const Ref<Hand> left = HandController::GetHand(HandID::Left);
        // A left hand that is absent counts as empty. If the left hand holds a weapon, or has one
        // holstered, the result is false and the other link is taken.
        return Branch(!left || !left->HasWeaponOrHolsteredWeapon());
    }
};

/// Gives the main camera's picture effects those of a profile: an object, usually a template, that carries the effects
/// as they should be. An effect that the profile lacks, or that it has switched off, is switched off; no profile
/// switches them all off.
struct SetProfile : ActionNode {
    static void Describe(Type<SetProfile>& type) { QH_FIELDS(type.Base<ActionNode>(), profile); }

    Status OnExecute() override {
        const Ref<Camera> camera = CameraTracker::main();
        // A missing camera gives two null effects, so the single check below covers both that case
        // and a camera without effects.
        const Ref<ColorLookup> lookup = camera ? camera->GetComponent<ColorLookup>() : nullptr;
        const Ref<DepthOfField> depth = camera ? camera->GetComponent<DepthOfField>() : nullptr;
        // One of the two effects is enough to go on; Take skips the one that is not there.
        if (!lookup && !depth) return FailWith("[SetProfile] No picture effects found on the main camera!");
        // Read once, so that both effects come from the same object even if the binding would give
        // another later.
        const Ref<Object> source = profile.Get();
        // Each lambda names the settings that are carried over. A setting added to an effect has
        // to be added here too, or the camera keeps its old value when profiles change.
        Take(lookup, source, [](ColorLookup& to, const ColorLookup& from) {
            to.table = from.table;
            to.contribution = from.contribution;
        });
        Take(depth, source, [](DepthOfField& to, const DepthOfField& from) {
            to.focusDistance = from.focusDistance;
            to.blur = from.blur;
        });
        return MarkCompleted();
    }

    template <class Effect, class Copy>
    static void Take(const Ref<Effect>& effect, const Ref<Object>& source, Copy copy) {
        // The camera may carry only one of the effects, and there is nothing to switch on the
        // other.
        if (!effect) return;
        // A null source leaves `wanted` null as well, which is how an unset profile ends in
        // everything being switched off.
        const Ref<Effect> wanted = source ? source->GetComponent<Effect>() : nullptr;
        if (wanted) copy(*effect, *wanted);
        // Done after the copy, so the effect is not switched on with the previous profile's
        // settings. For a profile that has an enabled ColorLookup and no DepthOfField, the first
        // is copied and on, while the second goes off and keeps its old distance and blur.
        effect->SetEnabled(wanted && wanted->IsEnabled());
    }

    Bindable<Ref<Object>> profile;
};

// Bots and voice.

struct SetFollowMode : ActionNode {
    static void Describe(Type<SetFollowMode>& type) { QH_FIELDS(type.Base<ActionNode>(), botId, follow); }

    Status OnExecute() override {
        // Looked up by id on each execution, so the node holds no reference to a bot that may have
        // gone since.
        const Ref<AvatarBot> bot = AvatarBot::Find(botId);
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        // Needs both the bot and a player to follow; if either is missing nothing happens and the
        // node completes.
        if (bot && local) bot->SetFollowMode(local);
        return MarkCompleted();
    }

    std::string botId;
    bool follow = true;  ///< kept for the stored flows; a bot is only ever told to follow
};

/// Everyone hears everyone; the choice is kept for the stored flows.
struct SetVoiceChannel : ActionNode {
    static void Describe(Type<SetVoiceChannel>& type) { QH_FIELDS(type.Base<ActionNode>(), channel); }

    VoipChannel channel = VoipChannel::Everyone;
};

// The friends, invites and achievements boards.

template <void (*Operation)()>
struct BoardNode : ActionNode {
    // The operation is fixed by the type and not by a field, so these nodes need no Describe, and
    // each one can be registered and stored under its own name.
    Status OnExecute() override {
        Operation();
        return MarkCompleted();
    }
};

// Each operation has to be a static function without arguments to fit the template's pointer; the
// nodes keep no reference to a board.
struct ShowFriends : BoardNode<&UIFriendsBoard::Show> {};
struct HideFriends : BoardNode<&UIFriendsBoard::Hide> {};
struct NextFriendsPage : BoardNode<&UIFriendsBoard::NextPage> {};
struct PrevFriendsPage : BoardNode<&UIFriendsBoard::PrevPage> {};
struct ShowInvites : BoardNode<&UIInvitesBoard::Show> {};
struct HideInvites : BoardNode<&UIInvitesBoard::Hide> {};

struct QueryFriends : ActionCallbackNode {
    static void Describe(Type<QueryFriends>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), queryType); }

    Status OnExecute() override {
        // This test has to come first. The node is executed repeatedly while it runs, and without
        // it every execution would send another query.
        if (IsRunning()) return CompleteIfFinished();
        // Completion() is the callback that lets a later CompleteIfFinished see the answer.
        Platform::QueryFriends(queryType, Completion());
        return MarkRunning();
    }

    Platform::QueryType queryType = Platform::QueryType::LoggedIn;
};

struct UpdateAchievements : ActionCallbackNode {
    static void Describe(Type<UpdateAchievements>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), achievementsUI); }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        // Checked only when starting; while running, the line above returns first.
        if (!achievementsUI) return MarkFailure();
        achievementsUI->UpdateAchievements(Completion());
        return MarkRunning();
    }

    Ref<UIAchievementsBoard> achievementsUI;
};

struct UpdateAchievementIcon : ActionNode {
    static void Describe(Type<UpdateAchievementIcon>& type) { QH_FIELDS(type.Base<ActionNode>(), achievementIcon); }

    Status OnExecute() override {
        // A missing reference is a failure here, not something passed over as in
        // SetCharacterShader.
        if (!achievementIcon) return MarkFailure();
        achievementIcon->UpdateProgress();
        return MarkCompleted();
    }

    Ref<UIAchievement> achievementIcon;
};

struct SetAchievementProgress : ActionNode {
    static void Describe(Type<SetAchievementProgress>& type) {
        QH_FIELDS(type.Base<ActionNode>(), achievementIcon, textMesh);
    }

    Status OnExecute() override {
        if (!achievementIcon || !textMesh) return MarkFailure();
        // Copies the text as it is now. The mesh does not follow later progress unless the node
        // runs again.
        textMesh->SetText(achievementIcon->ProgressText());
        return MarkCompleted();
    }

    Ref<UIAchievement> achievementIcon;
    Ref<TextMesh> textMesh;
};

/// Waits for as long as there is no game manager to answer.
struct PostAchievementProgress : ActionCallbackNode {
    Status OnExecute() override {
        // Stands before the running check, so it is made on every execution: the node also fails
        // if the profile disappears while the answer is still awaited. The profile serves only as
        // the sign that there is a game manager.
        if (!GameManager::UserProfile()) return MarkFailure();
        if (IsRunning()) return CompleteIfFinished();
        GameManager::PostAchievementProgress(Completion());
        return MarkRunning();
    }
};

}  // namespace

void RegisterProfileNodes() {
    // The node types live in an unnamed namespace, so no other source can name them and they have
    // to be registered from here. A new node must be added to this list; the shared bases
    // ProfileNode, ProfileTest and BoardNode are left out, as they are no nodes by themselves.
    RegisterNodes<SetCasualMode, GetCasualMode, SetLaserSights, GetLaserSights, SetPushToTalk, GetPushToTalk,
                  SetDominantHand, SetComfortMode, SetSoundLevel, GetSoundLevel, GetCharacterSelection,
                  GetCharacterVariationSelection, SetCharacterSelectionSettings, IsDefaultCharacter, SetAvatarPrefab,
                  ResetAvatarPrefab, SetCharacterShader, GetCoins, AddCoins, CanAfford, SpendCoins, IsCasualMode,
                  HasFinishedTutorial, IsNewUser, SetTutorialFinished, ClearNewUser, SaveGame, StoreHandConfiguration,
                  RestoreHandConfiguration, ChangeHandConfiguration, CheckTutorialGunHand, SetProfile, SetFollowMode,
                  SetVoiceChannel, ShowFriends, HideFriends, NextFriendsPage, PrevFriendsPage, ShowInvites, HideInvites,
                  QueryFriends, UpdateAchievements, UpdateAchievementIcon, SetAchievementProgress,
                  PostAchievementProgress>();
}

}  // namespace qh::ActionFlowData
