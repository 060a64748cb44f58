/*
 * Plays, fades and mutes sounds through flow nodes and checks how long each node holds its flow.
 * The variable $done turns true only when the flow gets past the node, and $index shows which
 * emitter the node reported. Time is moved on by the stage, so a node's end is tested from just
 * before it to just after.
 */
#include "engine/audio/audio.h"
#include "engine/audio/sound.h"
#include "engine/graph/blackboard.h"
#include "game/flow/action_flow.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Flows of sound nodes that set $done at their end, and keep an emitter index in $index.
class AudioNodes : public testing::Test {
protected:
    // The index starts at 5, a value that no test expects back, so that a -1 must have been
    // written by the node. The step after the start gives the flow one more pass before the first
    // check.
    Ref<ActionFlow> Start(const std::string& node, int index = 5) {
        const Ref<ActionFlow> flow =
            stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + node +
                                  R"(, {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
            "Blackboard": {"variables": {"bool": {"done": false}, "int": {"index": )" +
                                  std::to_string(index) + "}}}}");
        flow->StartActions();
        stage.Step();
        return flow;
    }
    static bool Done(const Ref<ActionFlow>& flow) { return flow->GetBlackboard()->GetValue<bool>("done"); }
    static int Index(const Ref<ActionFlow>& flow) { return flow->GetBlackboard()->GetValue<int>("index"); }

    Stage stage;
};

TEST_F(AudioNodes, ASoundWaitsForItsEndAndKeepsItsEmitterEvenWhenNothingPlays) {
    const Ref<ActionFlow> silent = Start(R"({"PlaySound": {"saveSoundIndexTo": "$index"}})");
    EXPECT_TRUE(Done(silent));
    EXPECT_EQ(Index(silent), -1) << "an empty sound starts no emitter, and says so";

    const Ref<ActionFlow> shot =
        Start(R"({"PlaySound": {"soundFX": "host/shot_2", "play2D": true, "saveSoundIndexTo": "$index"}})");
    ASSERT_GE(Index(shot), 0);
    EXPECT_TRUE(Sounds::IsPlaying(Index(shot)));
    stage.Run(SoundRef::Find("host/shot_2").Length() - 0.1f);
    EXPECT_FALSE(Done(shot));
    EXPECT_TRUE(stage.RunUntil([&] { return Done(shot); }, 0.3f));

    // A lone $ names no variable, so the node has no emitter to fade. It reports this and holds
    // the flow instead of going on.
    const Ref<ActionFlow> fade = Start(R"({"FadeSound": {"fade": "FadeOut", "savedSoundIndex": "$"}})");
    stage.Step(2);
    EXPECT_FALSE(Done(fade));
    EXPECT_TRUE(stage.log.Contains("[FadeSound] missing saved sound index variable"));
}

TEST_F(AudioNodes, ALoopFadesOutBeforeItsPlayTimeAndAPlayTimeWithoutWaitingIsRefused) {
    const Ref<ActionFlow> loop = Start(R"({"PlayLoop": {"soundFX": "ambience/wind", "play2D": true,
        "playTimeSecs": 3, "fadeInSecs": 0.5, "fadeOutSecs": 1, "saveSoundIndexTo": "$index"}})");
    const int emitter = Index(loop);
    ASSERT_GE(emitter, 0);
    // The node ends at its play time of 3 s: not yet at 2.9, but within the next 0.2. The emitter
    // is looked at separately, since it may outlast the node a little.
    stage.Run(2.9f);
    EXPECT_FALSE(Done(loop));
    EXPECT_TRUE(stage.RunUntil([&] { return Done(loop); }, 0.2f));
    EXPECT_TRUE(stage.RunUntil([&] { return !Sounds::IsPlaying(emitter); }, 1.0f)) << "it faded out from 2 s";

    const Ref<ActionFlow> refused = Start(R"({"PlayLoop": {"soundFX": "ambience/wind", "playTimeSecs": 3,
        "waitUntilDone": false}})");
    stage.Step(2);
    EXPECT_FALSE(Done(refused));
    EXPECT_TRUE(stage.log.Contains("[PlayLoop] If you set a play time but uncheck WaitUntilDone"));
}

TEST_F(AudioNodes, MutingTakesTheWholeGameToSilenceAndBack) {
    const Ref<ActionFlow> mute = Start(R"({"MuteAudio": {"transitionTime": 0.5}})");
    // Half of the transition time has passed, so the volume must lie strictly between its ends.
    stage.Run(0.25f);
    EXPECT_GT(Audio::MasterVolume(), 0.0f);
    EXPECT_LT(Audio::MasterVolume(), 1.0f);
    EXPECT_TRUE(stage.RunUntil([&] { return Done(mute); }, 0.4f));
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    // Starts from the silence that the first flow left behind, so the order of the two flows
    // matters.
    const Ref<ActionFlow> unmute = Start(R"("UnmuteAudio")");
    EXPECT_TRUE(stage.RunUntil([&] { return Done(unmute); }, 1.0f));
    EXPECT_EQ(Audio::MasterVolume(), 1.0f);
}

}  // namespace
}  // namespace qh
