/*
 * Runs flows whose nodes make the hub's host look, point, chatter and speak, and checks his state,
 * the clip that plays and the log. The fixture puts the host below a stand, and Start appends a
 * node that sets $done, so Done tells whether a flow got past the nodes under test. Time passes
 * when a test steps or runs the stage, so the amounts between the checks matter. The last test
 * builds its own stage, with a speaker that has nothing but the flow.
 */
#include "engine/audio/audio_source.h"
#include "engine/graph/blackboard.h"
#include "game/ai/npcs/lip_sync.h"
#include "game/ai/npcs/undertaker.h"
#include "game/flow/action_flow.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A flow of the given nodes that sets $done at its end, beside the hub's host, who stands under "Stand/Host": $stand
/// names the stand, $host the host himself.
class CharacterNodes : public testing::Test {
protected:
    CharacterNodes() {
        host = &stage.Add<Undertaker>(
            R"({"name": "Stand", "children": [{"template": "Characters/Host", "name": "Host"}]})");
        voice = host->GetComponentInChildren<LipSync>();
        stage.Step();
    }

    Ref<ActionFlow> Start(const std::string& nodes) {
        const Ref<ActionFlow> flow =
            stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + nodes +
                                  R"(, {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
            "Blackboard": {"variables": {"bool": {"done": false}, "Object": {"stand": null, "host": null, "nobody": null}}}})");
        // The targets are set before StartActions, so the nodes find them on their first run.
        // $nobody is left null for the case of a bad target.
        flow->GetBlackboard()->SetValue<Ref<Object>>("stand", host->GetObject().Parent());
        flow->GetBlackboard()->SetValue<Ref<Object>>("host", &host->GetObject());
        flow->StartActions();
        return flow;
    }
    static bool Done(const Ref<ActionFlow>& flow) { return flow->GetBlackboard()->GetValue<bool>("done"); }
    // The clip is looked up only while the voice plays, so an empty string means silence.
    std::string Saying() const { return voice->IsPlaying() ? voice->GetComponent<AudioSource>()->clip->Name() : ""; }

    Stage stage;
    Ref<Undertaker> host;
    Ref<LipSync> voice;
};

TEST_F(CharacterNodes, CommandTheCharacterOnTheTargetOrBelowItAndLogABadTarget) {
    const Ref<ActionFlow> flow = Start(R"({"NPCLookAt": {"targetActor": "$stand", "lookAtTarget": "$stand",
        "rotateToTarget": true, "offset": [0, 1, 0]}},
        {"NPCPointAt": {"targetActor": "$stand", "pointAtTarget": "$stand", "hand": "RightHand"}},
        {"NPCEnableComments": {"targetActor": "$stand"}},
        {"NPCLookAt": {"targetActor": "$nobody"}})");
    stage.Step();
    // The last NPCLookAt has a null target, yet $done is set: a bad target is logged and the flow
    // goes on.
    EXPECT_TRUE(Done(flow));
    EXPECT_EQ(host->LookAtTrackingTransform(), host->GetObject().Parent());
    EXPECT_TRUE(host->RotateToTarget());
    EXPECT_EQ(host->LookAtTrackingOffset(), Vec3(0, 1, 0));
    EXPECT_EQ(host->RightHandTrackingTransform(), host->GetObject().Parent());
    // The node named the right hand, so the left must stay without a target.
    EXPECT_FALSE(host->LeftHandTrackingTransform());
    EXPECT_FALSE(host->enableComments);
    EXPECT_FALSE(host->enableHitComments);
    EXPECT_EQ(stage.log.Count("[NPCLookAt] ERROR: Invalid NPC specified on "), 1);

    const Ref<ActionFlow> names = Start(R"({"NPCPlayRandomAnim": {"targetActor": "$stand"}})");
    stage.Step(3);
    EXPECT_FALSE(Done(names)) << "without names it fails, and is tried again";
    EXPECT_GE(stage.log.Count("NPCPlayerRandomAnim] missing animNames!"), 2);
}

TEST_F(CharacterNodes, ChatterTakesTheLinesInTurnAndALineWaitsForItsEndUnlessSkipped) {
    const Ref<ActionFlow> chatter =
        Start(R"({"NPCChatter": {"voDefs": ["host/shot_1", "host/shot_2", "host/shot_3"]}})");
    std::vector<std::string> said;
    for (int run = 0; run < 4; ++run) {
        // Start has already made the first run. Four runs over three lines show the wrap: the
        // fourth says shot_1 again.
        if (run > 0) chatter->RestartActions();
        stage.Run(0.3f);
        said.push_back(Saying());
        // Silence the voice, so that the next run's line does not meet one still playing.
        voice->Stop(true);
    }
    EXPECT_THAT(said, testing::ElementsAre("shot_1", "shot_2", "shot_3", "shot_1"));

    const Ref<ActionFlow> line = Start(R"({"NPCPlayVO": {"targetActor": "$stand", "voDef": "host/shot_2"}})");
    const float length = AudioClip::Find("host/shot_2")->Length();
    // The clip's bare length is not enough. The node ends about 0.1 s later, which the further 0.2
    // s covers.
    stage.Run(length);
    EXPECT_FALSE(Done(line));
    stage.Run(0.2f);
    EXPECT_TRUE(Done(line)) << "the line's length and a tenth of a second";

    // With no line given there is nothing to wait for: one step ends the flow, with a message.
    const Ref<ActionFlow> missing = Start(R"({"NPCPlayVO": {"targetActor": "$stand"}})");
    stage.Step();
    EXPECT_TRUE(Done(missing));
    EXPECT_TRUE(stage.log.Contains("[PlayVO] Missing LipSync or audio clip on Stand"));
}

TEST_F(CharacterNodes, ARandomLineOutrankedByThePlayingOneGetsNoTimeAndWaitForVOFollowsTheVoice) {
    const Ref<ActionFlow> first = Start(R"({"NPCPlayRandomVO": {"targetActor": "$stand", "voDefs": ["host/greet"]}})");
    stage.Step(2);
    ASSERT_EQ(Saying(), "greet");
    // Priority -2 loses to the greeting, which plays at the default. The refused node is done
    // within 0.15 s, while the greeting goes on.
    const Ref<ActionFlow> refused =
        Start(R"({"NPCPlayRandomVO": {"targetActor": "$stand", "voDefs": ["host/shot_1"], "priority": -2}})");
    stage.Run(0.15f);
    EXPECT_TRUE(Done(refused));
    EXPECT_EQ(Saying(), "greet");

    const Ref<ActionFlow> wait = Start(R"({"WaitForVO": {"npc": "$host"}})");
    stage.Run(1.0f);
    EXPECT_FALSE(Done(wait));
    // Both flows hang on the same greeting, so its end must release the two of them.
    EXPECT_TRUE(stage.RunUntil([&] { return Done(wait) && Done(first); }, 4.0f));
    EXPECT_EQ(Saying(), "");
}

TEST(CharacterNodesWithoutAHost, ALineCompletesATenthOfASecondLater) {
    Stage stage;
    const Ref<ActionFlow> flow = stage.Add<ActionFlow>(R"({"name": "Speaker", "ActionFlow": {"nodes": [
        {"NPCPlayVO": {"targetActor": "$speaker", "voDef": "host/greet"}},
        {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
        "Blackboard": {"variables": {"bool": {"done": false}, "Object": {"speaker": null}}}})");
    flow->GetBlackboard()->SetValue<Ref<Object>>("speaker", &flow->GetObject());
    flow->StartActions();
    // One step is too short even with no voice to play the line; 0.15 s more gets past the tenth
    // of a second.
    stage.Step();
    EXPECT_FALSE(flow->GetBlackboard()->GetValue<bool>("done"));
    stage.Run(0.15f);
    EXPECT_TRUE(flow->GetBlackboard()->GetValue<bool>("done"));
}

}  // namespace
}  // namespace qh
