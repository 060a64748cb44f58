/*
 * Checks recorded performances all the way from text to body. Clips are read, written and made
 * from recipes; AvatarAnimations adjusts them into libraries, shared by avatar type, from which
 * random clips are picked; the recorder mirrors the local player onto a puppet or plays stored
 * frames to it. Playback goes from the recorder's frameData through SetPlaybackFrame to the
 * avatar's body, and the Puppet type here keeps a copy of each frame on that way. PlayRecording is
 * a toggle, so a running playback has to be stopped before a call can start a new one.
 */
#include "engine/animation/ik/full_body_ik.h"
#include "engine/base/enum.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/text_asset.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/avatar_recorder.h"
#include "game/avatar/recording/avatar_animations.h"
#include "game/avatar/recording/ui_recorder_info.h"
#include "game/body/avatar_body.h"
#include "game/core/game_utils.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using Recording = AvatarRecorder::AvatarRecording;
using Bits = AvatarRecorder::FrameBits;
using BotType = AvatarAnimations::AvatarType;

std::shared_ptr<TextAsset> Text(std::string file, std::string text) {
    Content::AddText(file, std::move(text));
    return TextAsset::Find(file);
}

/// A performance of `count` frames, with bits on some of them.
std::string Clip(int count, std::initializer_list<std::pair<int, int>> bits = {}) {
    // Frame i is stamped i / 30 s, so frame 15 stands at 0.5 s. Bits are or-ed in, so a frame
    // listed twice gathers both; a listed frame must be below count.
    Recording clip;
    clip.frameData.resize(size_t(count));
    for (int i = 0; i < count; ++i) clip.frameData[size_t(i)].ftime = float(i) / 30.0f;
    for (auto [frame, bit] : bits) clip.frameData[size_t(frame)].fbits |= bit;
    return clip.ToJson();
}

TEST(Recordings, AStoredPerformanceReadsWithItsDefaultsAndItsAssetsName) {
    Stage stage;
    const auto clip = AvatarRecorder::LoadRecording(Text("recordings/peek.json", R"({
        "name": "stored", "animPoseHint": "Crouched, CrouchedLeft",
        "frameData": [{"ftime": 0.5, "fbits": 6, "rhpose": "GunGrip", "campos": {"x": 1, "y": 2},
                       "lhr": {"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068}}, {}]})"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "peek");
    EXPECT_EQ(clip->animPoseHint, AnimPose(3));
    EXPECT_EQ(clip->frameRate, AvatarRecorder::FrameRate::Fps30) << "missing";
    ASSERT_EQ(clip->frameData.size(), 2u);
    const auto& first = clip->frameData[0];
    EXPECT_EQ(first.ftime, 0.5f);
    EXPECT_TRUE(first.Has(Bits::LeftShotFired) && first.Has(Bits::RightShotFired));
    EXPECT_EQ(first.lhpose, HandPose::Open);
    EXPECT_EQ(first.rhpose, HandPose::GunGrip);
    EXPECT_THAT(first.campos, IsNear({1, 2, 0}));
    EXPECT_EQ(first.camrot, kIdentity);
    // Equal y and w of 0.7071068 make a quarter turn about the upward axis, which carries forward
    // to the right.
    EXPECT_THAT(first.lhr * kForward, IsNear(kRight));
    // The length comes from the frame count and the rate, 2 frames at 30 a second; the stored
    // ftime of 0.5 plays no part.
    EXPECT_FLOAT_EQ(clip->GetLength(), 2.0f / 30.0f);
}

TEST(Recordings, NamesAndNumbersOfAnEnumerationReadAlikeAndAnUnknownNameIsUnreadable) {
    Stage stage;
    // Gives the rate that was read, or -1 when the text is refused. The frames are an empty list,
    // which Parse accepts, so a refusal is due to the rate. The doubled braces become single ones
    // in formatting.
    const auto rate = [](std::string_view value) {
        const auto clip = Recording::Parse(fmt::format(R"({{"frameRate": {}, "frameData": []}})", value));
        return clip ? int(clip->frameRate) : -1;
    };
    EXPECT_EQ(rate("60"), 60);
    EXPECT_EQ(rate("\"Fps60\""), 60);
    EXPECT_EQ(rate("\"Fps61\""), -1);
    EXPECT_EQ(rate("0"), -1) << "a rate that would divide by nothing";
    EXPECT_EQ(rate("1e300"), -1);
    for (std::string_view broken : {"[]", "{\"frameData\": {}}", "{\"frameData\": [{\"lhpose\": \"Claw\"}]}",
                                    "{\"frameData\": [{\"fbits\": 1.5}]}", "{\"frameData\": [{\"campos\": 3}]}", "{"}) {
        EXPECT_FALSE(Recording::Parse(broken)) << broken;
    }
}

TEST(Recordings, WhatIsWrittenReadsBackAndARecipeMakesEveryFrame) {
    Stage stage;
    Recording clip;
    clip.name = "round \"trip\"";
    clip.animPoseHint = AnimPose::StandingLeft;
    clip.frameRate = AvatarRecorder::FrameRate::Fps45;
    clip.frameData.resize(2);
    // Frame 0 keeps its defaults, and frame 1 sets values that are easily lost: 300 is 256 + 32 +
    // 8 + 4, several bits at once, and 1e-7 would become 0 if written with few decimals.
    clip.frameData[1] = {.ftime = 0.25f,
                         .fbits = 300,
                         .lhpose = HandPose::CardGrip,
                         .campos = {0.1f, -0.2f, 0.3f},
                         .camrot = Euler(10, 20, 30),
                         .rhp = {1e-7f, 5, -6}};
    const auto back = Recording::Parse(clip.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, clip.name);
    EXPECT_EQ(back->animPoseHint, clip.animPoseHint);
    EXPECT_EQ(back->frameRate, clip.frameRate);
    EXPECT_EQ(back->frameData[1].fbits, 300);
    EXPECT_EQ(back->frameData[1].lhpose, HandPose::CardGrip);
    EXPECT_EQ(back->frameData[1].rhp, clip.frameData[1].rhp) << "floats are written exactly";
    EXPECT_EQ(back->frameData[1].camrot, clip.frameData[1].camrot);

    const auto made = AvatarRecorder::LoadRecording(Text("recordings/nod.json", R"({"recipe": "performance",
        "frameRate": "Fps20", "seconds": 1, "animPoseHint": "Standing",
        "keys": [{"at": 0, "campos": [0, 0, 0], "rhpose": "GunGrip"}, {"at": 0.5, "campos": [0, -1, 0], "camrot": [40, 0, 0]}],
        "events": [{"at": 0.5, "fbits": ["RightShotFired", "LeftGunReloaded"]}]})"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "nod");
    // One second at 20 frames a second gives frames 0 to 19, frame i at i / 20 s. Frame 5 is at
    // 0.25 s, halfway between the keys at 0 and 0.5 s, so its y is -0.5; frame 15, at 0.75 s, lies
    // past the last key.
    ASSERT_EQ(made->frameData.size(), 20u);
    EXPECT_FLOAT_EQ(made->GetLength(), 1.0f);
    EXPECT_THAT(made->frameData[5].campos, IsNear({0, -0.5f, 0}));
    EXPECT_THAT(made->frameData[15].campos, IsNear({0, -1, 0})) << "the last key holds";
    EXPECT_NEAR(EulerAngles(made->frameData[19].camrot).x, 40.0f, 1e-3f);
    // The second key names no hand pose, so the one from the first key lasts to the end.
    EXPECT_EQ(made->frameData[19].rhpose, HandPose::GunGrip);
    // The event at 0.5 s falls on frame 10: both its bits are there, and frame 9 has none yet.
    EXPECT_EQ(made->frameData[10].fbits, int(Bits::RightShotFired) | int(Bits::LeftGunReloaded));
    EXPECT_EQ(made->frameData[9].fbits, 0);
}

TEST(Recordings, GrabsAreGivenAsTheKindWantsAndEveryPoseIsMovedByTheOffset) {
    const struct {
        AnimType type;
        int bits;
    } kinds[] = {{AnimType::Attack2, int(Bits::RightGunGrabbed)},
                 {AnimType::Reload2, int(Bits::RightGunGrabbed)},
                 {AnimType::Pickup, 0},
                 {AnimType::Cover, int(Bits::RightGunGrabbed) | int(Bits::LeftGunGrabbed)}};
    for (const auto& kind : kinds) {
        Recording clip;
        // Both frames start alike and without bits, so grabs on the first and none on the second
        // show that they are added at the start of the clip. The offset is taken from each
        // position: campos (1, 2, 3) less (1, 1, 1) is (0, 1, 2).
        clip.frameData.resize(2, {.campos = {1, 2, 3}, .lhp = {0, 1, 0}, .rhp = {0, 0, 1}});
        clip.ConvertToDeltas({1, 1, 1}, kind.type);
        EXPECT_EQ(clip.frameData[0].fbits, kind.bits) << AnimTypeName(kind.type);
        EXPECT_EQ(clip.frameData[1].fbits, 0);
        EXPECT_THAT(clip.frameData[1].campos, IsNear({0, 1, 2}));
        EXPECT_THAT(clip.frameData[1].lhp, IsNear({-1, 0, -1}));
        EXPECT_THAT(clip.frameData[1].rhp, IsNear({-1, -1, 0}));
    }
    Recording empty;
    empty.ConvertToDeltas({1, 1, 1}, AnimType::Cover);
    EXPECT_FALSE(empty.IsValid());
}

TEST(Recordings, AReloadIsTrimmedToFifteenFramesAfterItsLastReloadUnlessItIsOnTheFirst) {
    // A reload at frame 10 keeps 10 + 15 = 25 frames. With reloads at 3 and 95 the later one
    // counts, and 95 + 15 = 110 is more than the 100 there are, so the clip stays whole. So does
    // one whose only reload is on frame 0, and one that has a shot but no reload.
    const struct {
        std::initializer_list<std::pair<int, int>> bits;
        size_t kept;
    } cases[] = {
        {{{10, int(Bits::LeftGunReloaded)}}, 25},
        {{{3, int(Bits::RightGunReloaded)}, {95, int(Bits::LeftGunReloaded)}}, 100},
        {{{0, int(Bits::RightGunReloaded)}}, 100},
        {{{50, int(Bits::RightShotFired)}}, 100},
    };
    for (const auto& test : cases) {
        auto clip = Recording::Parse(Clip(100, test.bits));
        AvatarAnimations::TrimReload(*clip);
        EXPECT_EQ(clip->frameData.size(), test.kept);
    }
}

class Library : public testing::Test {
protected:
    // The cache is static and goes by avatar type, so a library from an earlier test would be
    // handed out in place of the one built here.
    Library() { AvatarAnimations::cachedAnimations.clear(); }

    /// A bot's library of these lists, written as content.
    AvatarAnimations& Build(std::string_view lists, BotType type = BotType::ShootoutBot) {
        return stage.Add<AvatarAnimations>(
            fmt::format(R"({{"AvatarAnimations": {{"avatarType": "{}", {}}}}})", EnumName(type), lists));
    }

    Stage stage;
};

TEST_F(Library, EachListKeepsWhatItMayAndTheFirstOfATypeBuildsForAll) {
    // Each clip tries one rule: still has grabs and no shot, shots has a left grab and a shot,
    // reload and kept both reload on frame 5 of 40 but kept is marked ReloadTrimmed, and broken
    // names a rate that does not exist.
    Text("recordings/still.json", Clip(3, {{0, int(Bits::LeftGunGrabbed) | int(Bits::RightGunGrabbed)}}));
    Text("recordings/shots.json", Clip(3, {{0, int(Bits::LeftGunGrabbed)}, {2, int(Bits::RightShotFired)}}));
    Text("recordings/reload.json", Clip(40, {{0, int(Bits::LeftGunGrabbed)}, {5, int(Bits::RightGunReloaded)}}));
    Text("recordings/kept.json", Clip(40, {{0, int(Bits::ReloadTrimmed)}, {5, int(Bits::RightGunReloaded)}}));
    Text("recordings/broken.json", "{\"frameRate\": \"Never\"}");
    const AvatarAnimations& first = Build(R"(
        "coverAnimations": [{"animType": "Cover", "animPose": "Crouched", "recording": "recordings/still.json"},
                            {"animType": "Cover", "animPose": "Crouched", "recording": "recordings/broken.json"}],
        "attackAnimations": [{"animType": "Attack", "animPose": "Standing", "recording": "recordings/still.json"},
                             {"animType": "Attack2", "animPose": "Standing", "recording": "recordings/shots.json"}],
        "reloadAnimations": [{"animType": "Reload2", "animPose": "Standing", "recording": "recordings/reload.json"},
                             {"animType": "Reload", "animPose": "Standing", "recording": "recordings/kept.json"}],
        "grabAnimations": [{"animType": "Pickup", "animPose": "Standing", "recording": "recordings/still.json"}])");
    stage.ExpectFaults(0);
    // A clip that cannot be read is logged and left out, while the good one in the same list
    // stays, so the count for Cover and Crouched is 1.
    EXPECT_TRUE(stage.log.Contains("[AvatarAnimations] Error loading animation: Cover | Crouched | broken"));
    EXPECT_TRUE(stage.log.Contains("[AvatarAnimations] recording 'still' does not have gun fire events!"));

    const auto library = first.GetAvatarAnimations();
    int last = -1;
    // A key joins type and pose: 20001 is Cover with Crouched, 30008 Attack with Standing, 31008
    // Attack2 with Standing and 41008 Reload2 with Standing.
    EXPECT_EQ(library->Count(20001), 1);
    EXPECT_EQ(library->GetRandom(20001, last)->frameData[0].fbits, 24) << "cover keeps its grabs";
    EXPECT_EQ(library->Count(30008), 0);
    EXPECT_EQ(library->GetRandom(31008, last)->frameData[0].fbits, 0) << "Attack2 drops the left grab";
    // The reload is on frame 5, so 5 + 15 = 20 of the 40 frames are left.
    EXPECT_EQ(library->GetRandom(41008, last)->frameData.size(), 20u);
    EXPECT_EQ(library->GetRandom(41008, last)->frameData[0].fbits, 0);
    EXPECT_EQ(library->GetRandom(40008, last)->frameData.size(), 40u) << "marked to be kept whole";
    EXPECT_EQ(library->GetRandom(45008, last)->frameData[0].fbits, 0) << "a pickup takes its guns itself";

    const AvatarAnimations& later = Build(R"("coverAnimations": [])");
    EXPECT_EQ(later.GetAvatarAnimations(), library);
    EXPECT_EQ(Build("\"grabAnimations\": []", BotType::Undefined).GetAvatarAnimations()->Count(45008), 0);
}

TEST_F(Library, PicksNeverRepeatAndTwoClipsAlternate) {
    Text("recordings/a.json", Clip(1));
    const auto lists = [](int count) {
        std::string entries;
        for (int i = 0; i < count; ++i) {
            entries += fmt::format(
                "{}{{\"animType\": \"Cover\", \"animPose\": \"Standing\", \"recording\": "
                "\"recordings/a.json\"}}",
                i ? ", " : "");
        }
        return "\"coverAnimations\": [" + entries + "]";
    };
    const auto two = Build(lists(2), BotType::ShootoutBot).GetAvatarAnimations();
    AvatarAnimations& bot = Build(lists(3), BotType::DeathmatchBot);
    const auto three = bot.GetAvatarAnimations();
    int last = -1;
    ASSERT_TRUE(two->GetRandom(20008, last));
    std::vector<int> picks{last};
    // The comma operator finishes GetRandom, which changes last, before last is read for the list.
    for (int i = 0; i < 4; ++i) picks.push_back((two->GetRandom(20008, last), last));
    // With two clips, the only one that is not the last pick is the other, so the first pick, 0 or
    // 1, settles the rest.
    EXPECT_THAT(picks, testing::AnyOf(testing::ElementsAre(0, 1, 0, 1, 0), testing::ElementsAre(1, 0, 1, 0, 1)));

    for (int i = 0, before = -1; i < 50; ++i) {
        three->GetRandom(20008, last);
        EXPECT_NE(last, before);
        before = last;
    }
    EXPECT_FALSE(three->GetRandom(20001, last));
    EXPECT_EQ(last, -1);

    // The bot finds no clips once the shared cache is empty, so it depends on the cache after its
    // library was built. What it returns can still be asked for a clip, and gives null.
    AvatarAnimations::cachedAnimations.clear();
    EXPECT_FALSE(bot.GetAvatarAnimations()->GetRandom(20008, last));
    EXPECT_EQ(last, -1);
    EXPECT_TRUE(stage.log.Contains("[AvatarAnimations] requesting animations for DeathmatchBot and none exist!"));
}

/// A puppet that remembers each frame that it is given.
struct Puppet : AvatarBase {
    void SetPlaybackFrame(const AvatarRecorder::AvatarFrame* frame, bool allowShooting, bool ignoreHandPoses) override {
        if (frame) given.push_back(*frame);
        AvatarBase::SetPlaybackFrame(frame, allowShooting, ignoreHandPoses);
    }
    std::vector<AvatarRecorder::AvatarFrame> given;
};

/// The recorder beside a spawned local player, with a puppet of a body.
class PerformanceRecorder : public testing::Test {
protected:
    void SetUp() override {
        // The type is registered and the template defined before the recorder is added, because
        // the recorder makes its puppet from the template's name.
        Types::Register<Puppet>();
        AddHands(stage);
        stage.DefineTemplate("Puppet", R"({"template": "Humanoid/Body", "NetView": {}, "Puppet": {}})");
        recorder = stage.Add<AvatarRecorder>(R"({"AvatarRecorder": {"puppetPrefabName": "Puppet"}})");
        SpawnLocalPlayer(stage);
    }
    Stage stage;
    Ref<AvatarRecorder> recorder;
};

TEST_F(PerformanceRecorder, AStoredPerformancePlaysFrameByFrameOntoThePuppetsHeadAndHandsAndLoops) {
    ASSERT_TRUE(recorder->IsMirroring());
    ASSERT_TRUE(recorder->Puppet());
    EXPECT_TRUE(recorder->Puppet()->Name().ends_with("[RECORDING]"));
    const auto clip = AvatarRecorder::LoadRecording(TextAsset::Find("recordings/bots/bot_attack_standing.json"));
    ASSERT_TRUE(clip && clip->IsValid());
    for (const auto& frame : clip->frameData) recorder->frameData.Add(frame);

    // Paused and stepped, the puppet is given each stored pose in turn, as stored.
    Puppet& puppet = *recorder->Puppet().As<Puppet>();
    const size_t mirrored = puppet.given.size();
    recorder->PlayRecording();
    recorder->PauseRecording();
    for (int frame = 0; frame < int(clip->frameData.size()); ++frame) {
        // A tenth of a second is about 7 steps at 72 Hz, longer than the 1/30 s of a frame, so a
        // playback that ran on would show a later frame here.
        stage.Run(0.1f);
        ASSERT_EQ(recorder->PlaybackFrame(), frame);
        const AvatarRecorder::AvatarFrame& stored = clip->frameData[size_t(frame)];
        ASSERT_FALSE(puppet.given.empty());
        const AvatarRecorder::AvatarFrame& given = puppet.given.back();
        EXPECT_EQ(given.campos, stored.campos) << frame;
        EXPECT_EQ(given.camrot, stored.camrot) << frame;
        EXPECT_EQ(given.lhp, stored.lhp) << frame;
        EXPECT_EQ(given.rhp, stored.rhp) << frame;
        EXPECT_EQ(given.rhr, stored.rhr) << frame;
        EXPECT_EQ(given.fbits, stored.fbits) << frame;
        recorder->StepRecording();
    }
    EXPECT_EQ(puppet.given.size() - mirrored, clip->frameData.size()) << "each once";
    // Stopped first, because PlayRecording during a playback ends it.
    recorder->StopPlayback(true);

    // Played, it shows every frame in turn at its rate, and starts again.
    recorder->PlayRecording();
    // Three steps at 72 Hz are 1/24 s, so a pass over a clip of 30 frames a second takes 1.25
    // times its length; 1.5 lengths leave time to see it start again.
    std::vector<int> shown;
    // Each frame waits 1/30 s from the frame that showed it, so at 72 Hz one lasts three frames.
    for (float secs = 0.0f; secs < clip->GetLength() * 1.5f; secs += Time::kFrameStep) {
        if (shown.empty() || shown.back() != recorder->PlaybackFrame()) shown.push_back(recorder->PlaybackFrame());
        stage.Step();
    }
    ASSERT_GE(shown.size(), clip->frameData.size());
    for (size_t i = 0; i < clip->frameData.size(); ++i) EXPECT_EQ(shown[i], int(i)) << "every frame in turn";
    EXPECT_EQ(shown[clip->frameData.size()], 0) << "and round again";
    EXPECT_GT(Distance(clip->frameData[0].rhp, clip->frameData[10].rhp), 0.2f) << "the hands move";

    // The playback above is still running, so this call stops it, and the frame goes back to 0.
    recorder->PlayRecording();
    stage.Run(0.5f);
    EXPECT_EQ(recorder->PlaybackFrame(), 0) << "a second call stops the playback";
    recorder->PlayRecording();
    stage.Run(0.5f);
    EXPECT_GT(recorder->PlaybackFrame(), 10) << "and a third starts it again";
}

TEST_F(PerformanceRecorder, MirroringCapturesAtItsRateAndTheInvertedSettingSwapsTheHandsAcross) {
    Puppet& puppet = *recorder->Puppet().As<Puppet>();
    const AvatarPlayer& player = *AvatarPlayer::GetLocalAvatar();
    const auto captures = [&](int frames) {
        const size_t before = puppet.given.size();
        stage.Step(frames);
        return int(puppet.given.size() - before);
    };
    // 72 steps are one second. If each capture takes three steps, as a frame does in playback,
    // there are 72 / 3 = 24, and 30 is the most that the rate allows; both bounds leave room for
    // one at the edge.
    const int at30 = captures(72);
    EXPECT_GE(at30, 23);
    EXPECT_LE(at30, 31) << "at most one each 1/30 s";
    // 1/90 s is shorter than a step of 1/72 s, so a capture is due in each step. The single step
    // further down relies on this.
    recorder->frameRate = AvatarRecorder::FrameRate::Fps90;
    EXPECT_EQ(captures(10), 10) << "one every frame";

    // The performer's hands apart, the right one forward.
    player.RightHandAnchor()->SetLocalPosition({0.3f, 1.2f, 0.5f});
    player.LeftHandAnchor()->SetLocalPosition({-0.2f, 1.0f, 0.1f});
    recorder->recordInverted = true;
    stage.Step();
    // The reference points into the vector and holds only until the next frame is added, so no
    // step may come between here and the checks.
    const AvatarRecorder::AvatarFrame& mirrored = puppet.given.back();
    const Vec3 right = player.RightHandAnchor()->LocalPosition();
    const Vec3 left = player.LeftHandAnchor()->LocalPosition();
    const Vec3 eye = player.CenterEyeAnchor()->LocalPosition();
    // The recorded head may be higher or lower than the eye, and both hands have to be shifted by
    // the same amount. A right hand at x 0.3 then becomes a left hand at x -0.3, at its own height
    // plus lift.
    const float lift = mirrored.campos.y - eye.y;
    EXPECT_THAT(mirrored.lhp, IsNear({-right.x, right.y + lift, right.z}, 1e-4f)) << "the right hand, as the left";
    EXPECT_THAT(mirrored.rhp, IsNear({-left.x, left.y + lift, left.z}, 1e-4f));
    EXPECT_NEAR(mirrored.campos.x, -eye.x, 1e-4f);
    EXPECT_EQ(mirrored.lhpose, player.RightHandPose());
    EXPECT_EQ(mirrored.rhpose, player.LeftHandPose());
}

TEST_F(PerformanceRecorder, ThePanelOffersSavingOrCancellingOnlyWhilePlayingAndTellsTheTimes) {
    Player player;
    UIRecorderInfo& panel = stage.Add<UIRecorderInfo>(
        R"({"UIRecorderInfo": {"hint": "/Hint", "currentTime": "/Now", "nugget": "/Nugget"}, "children": [
            {"name": "Hint", "TextMesh": {}}, {"name": "Now", "TextMesh": {}}, {"name": "Nugget", "position": [0, 0.1, 0]}]})");
    panel.avatarRecorder = recorder;
    const auto hint = [&] { return panel.hint->Text(); };
    stage.Step();
    EXPECT_EQ(hint(), "Press [A] to start recording");
    // The left controller's first button is the [X] of the hints, and it changes nothing until a
    // playback runs.
    player.Press(Controller::Left, Button::One);
    EXPECT_TRUE(recorder->IsMirroring()) << "no cancelling while mirroring";

    // 60 frames, 1/30 s apart, make two seconds, so the playback is still running when [X] is
    // pressed after 0.5 s.
    for (int i = 0; i < 60; ++i) recorder->frameData.Add({.ftime = float(i) / 30.0f});
    recorder->PlayRecording();
    stage.Step();
    EXPECT_EQ(hint(), "Press [B] to save recording, [A] to re-record\n[X] to cancel");
    player.Press(Controller::Right, Button::Two);
    EXPECT_TRUE(recorder->IsMirroring());
    EXPECT_EQ(hint(), "Saved: ");
    player.Wait(4.1f);
    EXPECT_EQ(hint(), "Press [A] to start recording");

    recorder->PlayRecording();
    player.Wait(0.5f);
    EXPECT_FALSE(recorder->IsMirroring());
    player.Press(Controller::Left, Button::One);
    EXPECT_TRUE(recorder->IsMirroring()) << "cancelled";
    EXPECT_EQ(panel.currentTime->Text(), GameUtils::FormatTime(0.0f));
    EXPECT_EQ(panel.nugget->LocalPosition(), Vec3(-0.439f, 0.1f, 0.0f));
}

TEST(RecorderPuppet, TheBotsBodyTakesTheHeadAndHandsOfEachStoredFrame) {
    Stage stage;
    AddHands(stage);
    const Ref<AvatarRecorder> recorder = stage.Add<AvatarRecorder>(R"({"AvatarRecorder": {}})");
    SpawnLocalPlayer(stage);
    ASSERT_TRUE(recorder->Puppet() && recorder->Puppet()->IsBot());
    // Without a network manager nobody asks the spawn manager, so the puppet is placed as its answer would place it.
    recorder->Puppet()->SpawnAt(0, true);
    stage.Run(1.0f);
    const auto clip = AvatarRecorder::LoadRecording(TextAsset::Find("recordings/bots/bot_attack_standing.json"));
    ASSERT_TRUE(clip && clip->frameData.size() > 20u);
    for (const auto& frame : clip->frameData) recorder->frameData.Add(frame);
    recorder->PlayRecording();
    recorder->PauseRecording();

    AvatarBody& body = *recorder->Puppet()->Body();
    std::vector<Vec3> rightHands;
    // Every frame up to 20 is played, but only 0, 10 and 20 are measured, as each measurement
    // waits half a second for the body to settle.
    for (int frame = 0; frame <= 20; ++frame) {
        stage.Step();
        ASSERT_EQ(recorder->PlaybackFrame(), frame);
        if (frame % 10 == 0) {
            stage.Run(0.5f);  // the body eases toward what it was given
            const AvatarRecorder::AvatarFrame& stored = clip->frameData[size_t(frame)];
            const Object& rig = *body.cameraRigProxy;
            // Stored positions are relative to the camera rig, so the rig's transform takes them
            // into the world before they are compared.
            EXPECT_THAT(body.centerEyeProxy->Position(), IsNear(rig.TransformPoint(stored.campos), 0.01f)) << frame;
            EXPECT_THAT(body.GetAvatarTransform(HumanoidBone::Head)->Position(),
                        IsNear(body.ik->spine.headTarget->Position(), 0.03f))
                << frame;
            for (const auto& [bone, position, rotation, controller] :
                 {std::tuple{HumanoidBone::LeftHand, stored.lhp, stored.lhr, &body.ikControllerLeftHand},
                  std::tuple{HumanoidBone::RightHand, stored.rhp, stored.rhr, &body.ikControllerRightHand}}) {
                // The hand bone does not sit on the stored point itself: the controller's offset
                // is turned by the stored rotation, then by the rig's, and added to that point in
                // the world.
                const Vec3 wanted =
                    rig.TransformPoint(position) + rig.Rotation() * rotation * controller->positionOffset;
                EXPECT_THAT(body.GetAvatarTransform(bone)->Position(), IsNear(wanted, 0.04f))
                    << frame << EnumName(bone);
            }
            rightHands.push_back(body.GetAvatarTransform(HumanoidBone::RightHand)->Position());
        }
        recorder->StepRecording();
    }
    EXPECT_GT(Distance(rightHands.front(), rightHands.back()), 0.2f) << "the hands move as stored";
}

TEST_F(PerformanceRecorder, PausedPlaybackStepsToTheLastFrameAndNoFurtherAndAnEmptyListPlaysNothing) {
    recorder->PlayRecording();
    stage.Run(0.3f);
    EXPECT_EQ(recorder->PlaybackFrame(), 0) << "nothing to play";
    // A time far past the end of an empty list must not lead to a frame being read.
    recorder->playbackTime = 50.0f;
    stage.Step();

    for (int i = 0; i < 3; ++i) recorder->frameData.Add({.campos = {0, float(i), 0}});
    // The empty playback still counts as running, so the first call stops it and the second starts
    // on the new frames.
    recorder->PlayRecording();
    recorder->PlayRecording();
    recorder->PauseRecording();
    // Four steps over three frames go 1, 2, 2, 2, and the recorder stays paused at the end.
    for (int i = 0; i < 4; ++i) {
        recorder->StepRecording();
        stage.Step();
        EXPECT_TRUE(recorder->IsPaused());
    }
    EXPECT_EQ(recorder->PlaybackFrame(), 2);
    EXPECT_EQ(recorder->Puppet().As<Puppet>()->given.back().campos, Vec3(0, 2, 0));
}

}  // namespace
}  // namespace qh
