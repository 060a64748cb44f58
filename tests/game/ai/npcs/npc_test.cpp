/*
 * Puts the hub's host on a simulated stage and checks what can be heard and seen of him: lines and
 * their timing, answers to shots, mouth, eyelids and gaze. The fixture builds host, voice and gun;
 * a test then plays a line or raises a shot, lets stage time pass and reads the result from the
 * voice or the face mesh. The last test uses a stage of its own, with a figure whose face does not
 * fit the voice.
 */
#include "engine/animation/ik/look_at_ik.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/lip_sync_player.h"
#include "engine/physics/collider.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/ai/npcs/lip_sync.h"
#include "game/ai/npcs/undertaker.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/stage.h"

namespace qh {
namespace {

// Makes a new sequence at each call, so two calls with one name share the length but not the
// object.
std::shared_ptr<LipSyncSequence> Line(std::string_view name) {
    return std::make_shared<LipSyncSequence>(AudioClip::Find(name));
}

/// The host of the hub, alone on a stage, with a gun that the test fires by hand.
class TheHost : public testing::Test {
protected:
    TheHost() {
        host = &stage.Add<Undertaker>(R"({"template": "Characters/Host", "rotation": [0, 180, 0]})");
        voice = host->GetComponentInChildren<LipSync>();
        gun = &stage.Add<Weapon>(R"({"template": "Weapons/SixShooter", "position": [0, 1.3, 3]})");
        stage.Step();
    }

    /// Raises a shot of the local player, from three metres before him, so far aside.
    void ShootPast(float asideMetres) {
        // Raises the event directly instead of firing the gun. The ray starts at x = asideMetres
        // and runs along -z, so it passes x = 0 at just that distance.
        Weapon::OnWeaponFired.Raise(*gun, Vec3(asideMetres, 1.3f, 3.0f), Vec3(0.0f, 0.0f, -1.0f));
    }
    std::string Saying() const {
        // The clip is read only while the voice plays, so a clip left on the source after a line
        // does not count as speech.
        const Ref<AudioSource> source = voice->GetComponent<AudioSource>();
        return voice->IsPlaying() ? source->clip->Name() : "";
    }

    // Declared first and so destroyed last, after the references to objects that live on it.
    Stage stage;
    Ref<Undertaker> host;
    Ref<LipSync> voice;
    Ref<Weapon> gun;
};

TEST_F(TheHost, SpeaksTheScriptsLinesAndCutsADelayedLineByItsDelay) {
    ASSERT_TRUE(voice && voice->IsValid());
    EXPECT_EQ(Undertaker::Get(), host);
    const auto line = Line("host/shot_2");
    EXPECT_FLOAT_EQ(Undertaker::PlayVO(line), line->Length());
    // The line waits 0.15 s and still ends its length after the call.
    stage.Run(line->Length() - 0.05f);
    EXPECT_EQ(Saying(), "shot_2");
    // This reaches 0.05 s past the line's length. Had the 0.15 s wait pushed the end back, the
    // line would still be heard here.
    stage.Run(0.1f);
    EXPECT_EQ(Saying(), "");
    EXPECT_FLOAT_EQ(Undertaker::PlayVO(nullptr), 0.0f) << "neither a line nor a clip";

    Destroy(&host->GetObject());
    // Destroy, unlike DestroyImmediate, needs the step to take effect before the next call.
    stage.Step();
    EXPECT_FLOAT_EQ(Undertaker::PlayVO(line), 0.0f) << "a destroyed host says nothing";
}

TEST_F(TheHost, SaysAClipWithOrWithoutHisShotBox) {
    const std::shared_ptr<AudioClip> clip = AudioClip::Find("host/shot_2");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(Undertaker::PlayVO(nullptr, clip), clip->Length());
    Destroy(host->GetComponentInChildren<BoxCollider>(Inactive::Include));
    stage.Step();
    EXPECT_FLOAT_EQ(Undertaker::PlayVO(nullptr, clip), clip->Length())
        << "a host without his box is heard all the same";
}

TEST_F(TheHost, AnswersAShotThroughHisBoxButNotOneBesideItNorWhileHeSpeaks) {
    // He must be free to answer before the shot that misses, or his silence would prove nothing
    // about the box.
    stage.Run(2.5f);
    ShootPast(1.0f);
    EXPECT_EQ(Saying(), "") << "a shot a metre aside";
    ShootPast(0.1f);
    EXPECT_TRUE(Saying().starts_with("shot_"));
    stage.Run(0.2f);
    voice->Stop(true);
    ShootPast(0.0f);
    EXPECT_EQ(Saying(), "") << "within two seconds of his last line he counts as speaking";
    stage.Run(2.0f);
    // The answer at the end comes with no more time run, so this silence is due to the switch and
    // not to the two-second wait.
    host->SetAllowComments(false);
    ShootPast(0.0f);
    EXPECT_EQ(Saying(), "");
    host->SetAllowComments(true);
    host->GetObject().SetActive(false);
    host->GetObject().SetActive(true);
    ShootPast(0.0f);
    EXPECT_TRUE(Saying().starts_with("shot_")) << "he listens once, also after being switched off and on";
}

TEST_F(TheHost, MovesHisMouthWithTheLineAndBlinks) {
    const Ref<SkinnedMeshRenderer> face = host->GetComponent<SkinnedMeshRenderer>();
    const Mesh& mesh = *face->GetMesh();
    const int open = mesh.BlendShapeIndex("Open");
    ASSERT_GE(open, 0);
    voice->Play(Line("host/greet"));
    float widest = 0.0f, shut = 0.0f;
    for (int frame = 0; frame < 5 * 72; ++frame) {
        stage.Step();
        widest = std::max(widest, face->BlendShapeWeight(open));
        shut = std::max(shut, face->BlendShapeWeight(host->leftEyeBlendIdx));
    }
    EXPECT_GT(widest, 30.0f);
    EXPECT_GT(shut, 80.0f) << "no blink in five seconds";
    EXPECT_EQ(face->BlendShapeWeight(open), 0.0f) << "the mouth rests after the line";
}

TEST_F(TheHost, LooksAroundThePlayersWithALighterBodyAndHeadAlsoWithoutAHeadBone) {
    AddHands(stage);
    SpawnLocalPlayer(stage);
    const Ref<LookAtIK> look = host->GetComponent<LookAtIK>();
    ASSERT_TRUE(look);
    // Cleared before auto look is enabled, so that both the enabling and the steps at the end run
    // without a head bone.
    host->head = nullptr;
    host->EnableAutoLook(true);
    EXPECT_TRUE(host->lookAtTarget) << "he looks at the player";
    EXPECT_EQ(look->bodyWeight, 0.1f);
    EXPECT_EQ(look->headWeight, 0.2f);
    stage.Step(3);
}

TEST(AFaceWithoutAMouth, GetsNoLipSyncAndABadEyelidIndexStopsTheBlinking) {
    Stage stage;
    // Eight blend shapes have the indices 0 to 7: the left lid's 6 fits, the right lid's 8 is one
    // past the end, and one bad index is enough to stop the blinking.
    const Ref<LipSync> voice = &stage.Add<LipSync>(R"({"children": [
        {"template": "Humanoid/Figure", "NPC": {"characterMesh": ".", "leftEyeBlendIdx": 6, "rightEyeBlendIdx": 8}},
        {"name": "Voice", "AudioSource": {}, "LipSyncPlayer": {}, "LipSyncMorphTarget": {}, "LipSync": {}}]})");
    EXPECT_FALSE(voice->IsValid()) << "the figure's head has eight blend shapes";
    EXPECT_EQ(
        stage.log.Count(fmt::format("[LipSync] invalid component set up for LipSync ({})", voice->GetObject().Path())),
        1)
        << "once, about the voice's object";
    // Play gives the full length though nothing sounds, so a caller that waits for the line's
    // length keeps its timing.
    EXPECT_FLOAT_EQ(voice->Play(Line("host/shot_2")), Line("host/shot_2")->Length());
    EXPECT_FALSE(voice->IsPlaying());

    const Ref<NPC> npc = voice->GetObject().Parent()->GetComponentInChildren<NPC>();
    EXPECT_FALSE(npc->enableEyeBlink);
    stage.ExpectFaults(0);
}

}  // namespace
}  // namespace qh
