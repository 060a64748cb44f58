/*
 * Tests music, ambience and the small sound components by advancing a stage and reading what their
 * emitters do. The music tests follow two sources that take turns, the new layer fading in on one
 * while the old one fades out on the other. The ambience tests move a listener, a player or a ball
 * and ask a sound for its current emitter, where -1 means that it has none. Expected times and
 * volumes follow from the seconds run so far, so changing one Run shifts the checks after it.
 */
#include "engine/audio/audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/ai/paths/spline_path.h"
#include "game/app/game_manager.h"
#include "game/presentation/audio/ambience.h"
#include "game/presentation/audio/music_manager.h"
#include "game/presentation/audio/sound_helpers.h"
#include "support/hands.h"
#include "support/stage.h"

namespace qh {
namespace {

// The full music volume lets the tests read a source's volume directly as its share of the fade.
// Which source is playing depends on how many layers have been started: the intro uses first, the
// next layer second, and so on in turn.
class Music : public testing::Test {
protected:
    Stage stage;
    MusicManager& music =
        stage.Add<MusicManager>(R"({"template": "Game/MusicManager", "MusicManager": {"musicVolume": 1}})");
    SoundEmitter& first = *music.mainTrack;
    SoundEmitter& second = *music.altTrack;
};

TEST_F(Music, LayersCrossFadeInStep) {
    // Equal lengths are what allows a new layer to begin at the position that the old one has
    // reached.
    for (const auto& layer : {music.baseLayerTrack, music.tensionLayerTrack, music.actionLayerTrack}) {
        EXPECT_EQ(layer->Length(), music.introTrack->Length());
    }
    stage.Run(5);
    MusicManager::PlayCommand(MusicCommand::TensionLayer);
    stage.Run(1.5f);
    EXPECT_EQ(second.clip, music.tensionLayerTrack);
    // 5 s before the command and 1.5 s after it make 6.5 s: the old track plays on during the
    // fade, and the new one runs at the same position. Both volumes are at one half, so the fade
    // takes about 3 s.
    EXPECT_NEAR(first.PlaybackTime(), 6.5f, 0.05f);
    EXPECT_EQ(second.PlaybackTime(), first.PlaybackTime());
    EXPECT_NEAR(first.volume, 0.5f, 0.02f);
    EXPECT_NEAR(second.volume, 0.5f, 0.02f);

    MusicManager::PlayCommand(MusicCommand::TensionLayer);
    music.actionLayerTrack = nullptr;
    MusicManager::PlayLayer(MusicLayer::ActionLayer);
    // Brings the fade to 3.5 s, past its end. Had either of the two calls above started a layer,
    // first would be playing again.
    stage.Run(2);
    EXPECT_FALSE(first.IsPlaying()) << "neither the same layer nor a missing one starts anything";
    EXPECT_EQ(second.volume, 1.0f);
    EXPECT_EQ(second.output, MixerGroup::Find("Music"));
}

TEST_F(Music, AStoppedLayerStartsAgain) {
    stage.Run(4);
    MusicManager::PlayCommand(MusicCommand::Stop);
    stage.Run(1.6f);
    EXPECT_FALSE(first.IsPlaying() || second.IsPlaying());

    MusicManager::PlayCommand(MusicCommand::Intro);
    stage.Run(4);
    // After a stop the intro starts from its beginning, not in step with what was heard before,
    // and on the other source.
    EXPECT_NEAR(second.PlaybackTime(), 4.0f, 0.05f);

    MusicManager::PlayCommand(MusicCommand::Stop);
    // Shorter than the fade-out, so the intro is asked for while second is still audible; it must
    // still reach full volume on first.
    stage.Run(0.5f);
    MusicManager::PlayCommand(MusicCommand::Intro);
    stage.Run(4);
    EXPECT_TRUE(first.IsPlaying() && first.volume == 1.0f && !second.IsPlaying()) << "also while it is still fading";
}

TEST_F(Music, ASceneLendsItsTracksUntilTheyAreReset) {
    stage.Run(4);
    const MusicManager::Track base = music.baseLayerTrack;
    // The scene's manager is inactive and merely supplies values. Taking them over does not
    // interrupt what is playing; the new base layer is heard of when it is next asked for.
    MusicManager::UpdateFromLoadedScene(stage.Add<MusicManager>(
        R"({"active": false, "MusicManager": {"baseLayerTrack": "music/dusk_action", "musicVolume": 0}})"));
    EXPECT_TRUE(first.IsPlaying());

    MusicManager::PlayLayer(MusicLayer::BaseLayer);
    stage.Run(4);
    EXPECT_EQ(second.clip->Name(), "dusk_action");
    EXPECT_FALSE(first.IsPlaying() || second.IsPlaying()) << "at volume 0 a layer is only loaded";

    MusicManager::ResetDefaultTracks();
    EXPECT_EQ(music.baseLayerTrack, base);
    // The reset gives back the tracks but not the volume, which keeps the scene's 0.
    EXPECT_EQ(music.musicVolume, 0.0f);
}

class Ambience : public testing::Test {
protected:
    Stage stage;
    // Sits at the origin until a test moves it.
    Object& ears = stage.Add(R"({"AudioListener": {}})");
    SoundRef wind = SoundRef::Find("ambience/wind");
};

TEST_F(Ambience, ALoopStartsNearerThanItStopsAndIsNeverDoubled) {
    auto& loop = stage.Add<LoopingAmbienceEmitter>(R"({"LoopingAmbienceEmitter": {"soundFXRef": "ambience/wind"}})");
    const auto emitterAt = [&](float metres) {
        ears.SetPosition(kRight * metres);
        stage.Step(2);
        return wind.Emitter();
    };
    // At 24 the loop does not start, at 23.5 it does; once started it lasts at 24.9 and ends by
    // 25.1. The gap keeps a listener at the edge from switching it on and off.
    EXPECT_EQ(emitterAt(24), -1);
    const int old = emitterAt(23.5f);
    EXPECT_NE(old, -1);
    EXPECT_EQ(emitterAt(24.9f), old);
    EXPECT_EQ(emitterAt(25.1f), -1);

    // Coming back during the fade-out gives a new emitter while the old one is still sounding. A
    // second later the old one is gone and the new one remains.
    const int renewed = emitterAt(5);
    ASSERT_TRUE(Sounds::IsPlaying(old));
    stage.Run(1);
    EXPECT_FALSE(Sounds::IsPlaying(old));
    EXPECT_EQ(wind.Emitter(), renewed);

    Sounds::Stop(renewed);
    EXPECT_NE(emitterAt(5), -1) << "a loop that has lost its emitter asks again";
    loop.SetEnabled(false);
    EXPECT_EQ(wind.Emitter(), -1);
}

TEST_F(Ambience, ATrackerStaysBesideThePlayer) {
    // The path is added before the tracker that follows it. With a single point there is nothing
    // to follow, and the tracker disables itself.
    const auto addCreek = [](std::vector<Vec3> points) -> AmbienceTracker& {
        Object& creek = Object::Create("Creek");
        creek.AddComponent<SplinePath>([&](SplinePath& path) { path.controlPoints = points; });
        return creek.AddComponent<AmbienceTracker>([](AmbienceTracker& tracker) {
            tracker.ambientSound = SoundRef::Find("ambience/wind");
            tracker.fallOffDistance = 30;
        });
    };
    EXPECT_FALSE(addCreek({kZero}).IsEnabled());
    addCreek({{-20, 0, 0}, {-10, 0, 0}, kZero, {10, 0, 0}, {10, 0, 10}});
    Object& player = SpawnLocalPlayer(stage).GetObject();
    // Each pair holds the player's place and the nearest point of the creek: (12, 0, 7) lies
    // beside the last leg at x = 10, and (-13, 0, 4) beside the first at z = 0.
    for (const auto& [at, heard] : {std::pair<Vec3, Vec3>{{12, 0, 7}, {10, 0, 7}}, {{-13, 0, 4}, {-13, 0, 0}}}) {
        player.SetPosition(at);
        stage.Run(1);
        EXPECT_THAT(Sounds::Position(wind.Emitter()), IsNear(heard, 0.01f));
    }
    player.SetPosition({31, 0, 0});
    stage.Step();
    EXPECT_EQ(wind.Emitter(), -1);

    // Puts the player back on the creek, so that the silence after the event cannot be due to
    // distance.
    player.SetPosition(kZero);
    stage.Step();
    GameManager::OnPreSceneLoad.Raise();
    stage.Run(1);
    EXPECT_EQ(wind.Emitter(), -1) << "it stays silent during the load";
}

TEST_F(Ambience, ABounceIsHeardByItsSpeed) {
    Object& ball = stage.Add(R"({"AudioBounceTrigger": {"SoundEntries": [
        {"Sound": "ambience/owl", "VelocityThreshold": 0.02}, {"Sound": "ambience/coyote", "VelocityThreshold": 0.1}]}})");
    const SoundRef soft = SoundRef::Find("ambience/owl"), hard = SoundRef::Find("ambience/coyote");
    const auto move = [&](float metres) {
        ball.SetPosition(ball.Position() + kUp * metres);
        stage.Step();
        const std::pair heard{soft.Emitter() != -1, hard.Emitter() != -1};
        // Both are stopped after being read, so each move reports just the sounds that it caused
        // itself.
        soft.Stop();
        hard.Stop();
        return heard;
    };
    // Going down twice makes no sound, for there is no turn. The first turn comes after a step of
    // 0.2, above 0.1, so the hard sound plays; the next comes after 0.05, which reaches 0.02
    // alone. The speed before the turn counts, and one entry plays.
    EXPECT_EQ(move(-0.5f), std::pair(false, false));
    EXPECT_EQ(move(-0.2f), std::pair(false, false));
    EXPECT_EQ(move(0.05f), std::pair(false, true));
    EXPECT_EQ(move(-0.05f), std::pair(true, false));
}

TEST_F(Ambience, AListPlaysAfterItsInterval) {
    // A player without a list has to get through the run quietly as well.
    stage.Add(R"({"AudioSource": {}, "SoundListPlayer": {}})");
    auto& source = stage.Add<AudioSource>(R"({"AudioSource": {}, "SoundListPlayer": {"SoundList": ["ambience/owl"],
        "IntervalMin": 1, "IntervalMax": 1.5, "PitchMin": 0.5, "PitchMax": 0.6, "VolumeMin": 1, "VolumeMax": 1}})");
    stage.Run(0.9f);
    EXPECT_FALSE(source.IsPlaying());
    // Now at 1.6 s, past the longest interval of 1.5 s; the check at 0.9 s came before the
    // shortest.
    stage.Run(0.7f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.pitch, 0.55f, 0.05f);
}

TEST_F(Ambience, OnlyTheLocalPlayerSwitchesTheSnapshot) {
    stage.Add(R"({"BoxCollider": {}, "AudioSnapshotTrigger": {"audioMixerSnapshot": "Death"}})");
    const auto enter = [&](AvatarBase& avatar) -> Object& {
        Object& body =
            stage.Add(R"({"layer": "AvatarClip", "SphereCollider": {}, "RigidBody": {"isKinematic": true}})");
        body.SetParent(avatar.GetObject());
        stage.Step(3);
        return body;
    };
    // The stranger's body stays in the trigger for the rest of the test, so the return to Default
    // at the end shows that it does not count.
    enter(AddStranger());
    EXPECT_EQ(Mixer::ActiveSnapshot(), MixerSnapshot::Find("Default"));
    AvatarPlayer& local = SpawnLocalPlayer(stage);
    enter(local);
    EXPECT_EQ(Mixer::ActiveSnapshot(), MixerSnapshot::Find("Death"));
    // Moving the avatar takes its attached body out of the trigger too.
    local.GetObject().SetPosition({9, 0, 0});
    stage.Step(3);
    EXPECT_EQ(Mixer::ActiveSnapshot(), MixerSnapshot::Find("Default"));
}

}  // namespace
}  // namespace qh
