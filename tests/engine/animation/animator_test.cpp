/*
 * Drives animators and clip players over a small two-armed model and over the humanoid skeleton,
 * and checks poses, events, root motion and state changes against values worked out by hand. The
 * clips come from one text that the fixture adds to the content before a test builds its model
 * from a recipe. Most animators are built disabled, so that time moves only when a test calls
 * Step. Event handlers and state scripts write to one shared list, which the tests compare in
 * order.
 */
#include "engine/animation/animator.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/clip_player.h"
#include "support/allocations.h"
#include "support/stage.h"

namespace qh {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Filled in call order by EventEar and DiaryScript, so a comparison with ElementsAre catches a
// wrong order as well as a lost or doubled call.
std::vector<std::string> heard;

// Receives the animation events. A clip names the method in "call", so a method must be listed in
// Describe before an event can reach it.
struct EventEar : Component {
    static void Describe(Type<EventEar>& type) { QH_METHODS(type, Say, Count, Whole, Vanish); }
    void Say(const std::string& word) { heard.push_back(word); }
    void Count(int count) { heard.push_back(std::to_string(count)); }
    void Whole(const AnimationEvent& event) {
        heard.push_back(fmt::format("{} {}", event.floatParameter, event.ObjectParameter()->Name()));
    }
    // Destroys the model at once, while the events of the same step are still being sent.
    void Vanish() { DestroyImmediate(GetObject()); }
};

// Takes over the root motion and goes just half of the way to the animator's root position, so
// that a test can tell its result from motion applied in full.
struct HalfMover : Component, RootMotionHandler {
    void OnAnimatorMove() override {
        GetObject().SetPosition(Lerp(Position(), GetComponent<Animator>()->RootPosition(), 0.5f));
    }
};

struct DiaryScript : StateScript {
    static void Describe(Type<DiaryScript>& type) { QH_FIELDS(type.Base<StateScript>(), word); }
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { heard.push_back("enter " + word); }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { heard.push_back("exit " + word); }
    // Passes the normalized time out through a parameter, where a test can read it after the step.
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int) override {
        animator.SetFloat("X", state.normalizedTime);
    }
    std::string word;
};

// Reached as "T/Loop" and so on, after the file name under which the fixture adds them. A clip
// that gives no length, such as Arc or Up, lasts one second. Arc moves 2 forward in its first half
// and turns by 90 degrees in its second.
constexpr const char* kClips = R"({
  "poses": {"Reach": {"RightArm": {"position": [1, 0, 2], "rotation": [0, 30, 0]}}},
  "clips": {
    "Loop": {"length": 0.25, "loop": true, "events": [
      {"time": 0, "call": "Say", "string": "a"}, {"time": 0.125, "call": "Say", "string": "b"}]},
    "Swing": {"length": 0.5, "events": [
      {"time": 0, "call": "Say", "string": "start"}, {"time": 0.2, "call": "Say", "string": "hit"},
      {"time": 0.5, "call": "Say", "string": "end"}]},
    "Arc": {"loop": true, "root": [{"time": 0.5, "move": [0, 0, 2]}, {"turn": 90}]},
    "Reach": {"pose": "Reach"},
    "Up": {"pose": {"BothArm": {"position": [0, 4, 0]}}},
    "Open": {"easing": "Linear", "keys": [{"time": 0}, {"time": 1, "pose": {"RightArm": [0, 270, 0]}}],
             "events": [{"time": 0.25, "call": "Say", "string": "creak"}, {"time": 1, "call": "Say", "string": "bang"}]}
  }})";

class AnimatorTest : public testing::Test {
protected:
    // The types must be registered and the clips added before a recipe that names them is read.
    AnimatorTest() {
        Types::Register<EventEar, DiaryScript>();
        Content::AddText("animations/T.json", kClips);
    }

    // The component's recipe is pasted in as text, so it must be a whole "name": value pair
    // without a comma at either end. A second call adds another model and points left and right at
    // the arms of the new one.
    Object& Model(const std::string& component) {
        Object& model = stage.Add(R"({"name": "Model", "EventEar": {}, )" + component +
                                  R"(, "children": [{"name": "LeftArm"}, {"name": "RightArm"}]})");
        left = model.Find("LeftArm");
        right = model.Find("RightArm");
        return model;
    }
    // Takes one or more layers as JSON, separated by commas, and gives them the same three
    // parameters. The animator is disabled so that the stage does not advance it beside the test's
    // own steps.
    Animator& Make(const std::string& layers) {
        const std::string parameters = R"("parameters": {"X": 0, "Y": 0, "Go": "Trigger"})";
        return *Model(R"("Animator": {"enabled": false, "controller": {)" + parameters + R"(, "layers": [)" + layers +
                      "]}}")
                    .GetComponent<Animator>();
    }

    Stage stage;
    Ref<Object> left, right;
};

// Every step count covers the same 0.9 s: Swing takes 0.5 s and Loop the 0.4 s left over. At a
// length of 0.25 s that is a normalized time of 1.6, past "a" at 0 and 0.25 and "b" at 0.125 and
// 0.375. With one step, the change of state and all seven events fall inside it.
TEST_F(AnimatorTest, LeavesOnExitTimeAndFiresEachEventOnceWhateverTheStep) {
    for (const int steps : {1, 3, 7, 65, 500}) {
        SCOPED_TRACE(steps);
        heard.clear();
        Animator& animator = Make(R"({"states": {
            "Swing": {"clip": "T/Swing", "transitions": {"to": "Loop", "exitTime": 1, "fade": 0}},
            "Loop": {"clip": "T/Loop", "tag": "Locomotion"}}})");
        for (int i = 0; i < steps; ++i) animator.Step(0.9f / float(steps));
        EXPECT_THAT(heard, ElementsAre("start", "hit", "end", "a", "b", "a", "b"));
        EXPECT_TRUE(animator.CurrentState().IsTag("Locomotion"));
        EXPECT_NEAR(animator.CurrentState().normalizedTime, 1.6f, 1e-3f);
    }
}

TEST_F(AnimatorTest, ACrossFadeReportsBothStatesAndLosesNoEvent) {
    Animator& animator = Make(R"({"states": {"Swing": "T/Swing", "Loop": "T/Loop"}})");
    animator.Step(0.15f);
    animator.CrossFade("Loop", 0.4f);
    // An unknown state must leave the running fade as it is.
    animator.Play("Unknown");
    animator.Step(0.1f);
    EXPECT_TRUE(animator.CurrentState().IsName("Swing"));
    EXPECT_TRUE(animator.NextState().IsName(Animator::Hash("Loop")));
    // A fade asked for by code counts as coming from any state, unlike one that a state's own
    // transition starts.
    EXPECT_TRUE(animator.CurrentTransition().anyState);
    animator.Step(0.3f);
    EXPECT_FALSE(animator.IsInTransition());
    // Swing goes from 0.15 to 0.25 s in the first step of the fade and passes "hit" at 0.2. Loop
    // runs for 0.1 and then 0.3 s, which takes it past its two events twice.
    EXPECT_THAT(heard, ElementsAre("start", "hit", "a", "b", "a", "b"));
}

TEST_F(AnimatorTest, ConditionsAndTriggersSteerItAndScriptsHearOfIt) {
    Animator& animator = Make(R"({"any": {"to": "Hit", "when": "Go", "fade": 0}, "states": {
        "Idle": {"transitions": {"to": "Run", "when": ["Y > 0.5", "!Go"], "fade": 0}},
        "Run": {"clip": "T/Up", "speed": 2, "scripts": {"type": "DiaryScript", "word": "run"}},
        "Hit": {"transitions": {"to": "Idle", "exitTime": 0.5}}}})");
    animator.Step(0.1f);
    EXPECT_TRUE(animator.CurrentState().IsName("Idle"));
    animator.SetFloat("Y", 0.6f);
    animator.Step(0.1f);
    // Run has the whole step of 0.1 s at speed 2, so its script writes 0.2: the state is entered
    // at the start of the step, not at its end.
    EXPECT_FLOAT_EQ(animator.GetFloat("X"), 0.2f);
    animator.SetTrigger("Go");
    // One step takes two transitions: the trigger leads to Hit without a fade, and Hit's exit time
    // starts the fade to Idle, which is still going on when the step ends. The trigger is used up
    // on the way.
    animator.Step(0.55f);
    EXPECT_FALSE(animator.GetBool("Go"));
    EXPECT_EQ(animator.CurrentTransition().from, "Hit");
    EXPECT_FALSE(animator.CurrentTransition().anyState);
    EXPECT_THAT(heard, ElementsAre("enter run", "exit run"));
}

TEST_F(AnimatorTest, RootMotionIsReportedAppliedOrHandedOver) {
    Animator& animator = Make(R"({"states": {"Arc": "T/Arc"}})");
    animator.Step(0.25f);
    EXPECT_THAT(animator.DeltaPosition(), IsNear({0, 0, 1}));
    // The motion is reported even though nothing applies it.
    EXPECT_THAT(animator.Position(), IsNear(kZero));

    animator.applyRootMotion = true;
    // Starts at 0.25 s into the clip: 1 forward up to the half, then the turn to the right, then
    // round the loop and 1 along the new direction, which ends at (1, 0, 1).
    animator.Step(1.0f);
    EXPECT_THAT(animator.Position(), IsNear({1, 0, 1}));
    EXPECT_THAT(animator.Forward(), IsNear(kRight));

    animator.GetObject().AddComponent<HalfMover>();
    // The clip asks for 1 to the right, and the handler goes 0.5 of it, from x 1 to 1.5.
    animator.Step(0.25f);
    EXPECT_THAT(animator.Position(), IsNear({1.5f, 0, 1}));

    DestroyImmediate(animator.GetComponent<HalfMover>());
    // Back to the start of the clip, so that the next quarter second holds only movement and no
    // turn.
    animator.Play("Arc", Animator::kAnyLayer, 0.0f);
    const Vec3 before = animator.Position();
    animator.Step(0.25f);
    EXPECT_THAT(animator.DeltaPosition(), IsNear(kRight));
    EXPECT_THAT(animator.Position(), IsNear(before + animator.DeltaPosition()))
        << "applied again once the handler goes";
}

TEST_F(AnimatorTest, BlendsMasksAndAdds) {
    Animator& animator = Make(R"(
        {"states": {"Blend": {"blend": ["X", "Y"], "motions": [
            {"at": [0, 0], "clip": {}}, {"at": [1, 0], "clip": "T/Reach"}, {"at": [0, 1], "clip": "~T/Reach"}]}}},
        {"weight": 0, "mask": ["RightArm"], "states": {"Up": "T/Up"}},
        {"weight": 0, "additive": true, "states": {"Reach": "T/Reach"}})");
    // Far outside the motions' points, so the blend must settle on the one at (0, 1) alone: the
    // mirrored Reach, which puts the left arm at x -1 and turns it by -30 degrees, read back as
    // 330.
    animator.SetFloat("Y", 5.0f);
    animator.Step(0.0f);
    EXPECT_THAT(left->LocalPosition(), IsNear({-1, 0, 2}));
    EXPECT_NEAR(EulerAngles(left->LocalRotation()).y, 330.0f, 0.01f);

    animator.SetFloat("Y", 0.0f);
    animator.SetFloat("X", 0.5f);
    animator.SetLayerWeight(1, 0.5f);
    animator.SetLayerWeight(2, 1.0f);
    // A value that is not a number must be refused and leave X at 0.5; the poses expected below
    // rest on that.
    animator.SetFloat("X", std::nanf(""));
    animator.Step(0.0f);
    EXPECT_THAT(left->LocalPosition(), IsNear(kZero));
    // Half of Reach gives (0.5, 0, 1) and 15 degrees. Layer 1 at half weight draws that towards
    // (0, 4, 0) and no turn, which gives (0.25, 2, 0.5) and 7.5 degrees. The additive layer then
    // adds the whole of Reach, (1, 0, 2) and 30 degrees.
    EXPECT_THAT(right->LocalPosition(), IsNear({1.25f, 2, 2.5f}));
    EXPECT_NEAR(EulerAngles(right->LocalRotation()).y, 37.5f, 0.01f);

    // A whole layer replaces what lies below it on what its mask allows, and leaves the rest to the layers below.
    animator.SetLayerWeight(1, 1.0f);
    animator.SetLayerWeight(2, 0.0f);
    animator.Step(0.0f);
    EXPECT_THAT(right->LocalPosition(), IsNear({0, 4, 0}));
    // Up gives the arm no rotation, yet the 15 degrees from the blend must not show through: the
    // full layer falls back on the rest pose for it.
    EXPECT_NEAR(EulerAngles(right->LocalRotation()).y, 0.0f, 0.01f);
    EXPECT_THAT(left->LocalPosition(), IsNear(kZero));
    animator.SetLayerWeight(2, 1.0f);
    animator.Step(0.0f);
    EXPECT_THAT(right->LocalPosition(), IsNear({1, 4, 2})) << "an additive layer adds to the whole layer below it";
}

TEST_F(AnimatorTest, KeepsItsRestPoseOverASwapAndRestartsAfterDeactivation) {
    Animator& animator = Make(R"({"states": {"Up": "T/Up", "Reach": "T/Reach"}})");
    animator.SetEnabled(true);
    stage.Step(2);
    // Set again while Up holds the arms at y 4. The lifted arms must not be taken for the rest
    // pose, so Reach has to come out at y 0 afterwards.
    animator.SetController(animator.Controller());
    animator.Play("Reach");
    stage.Step();
    EXPECT_THAT(right->LocalPosition(), IsNear({1, 0, 2}));
    animator.GetObject().SetActive(false);
    animator.GetObject().SetActive(true);
    stage.Step();
    // Up is the first state and so the one it starts in; the Reach that was playing is forgotten.
    EXPECT_THAT(right->LocalPosition(), IsNear({0, 4, 0}));
}

// A figure's animator and clip player run every frame, so a state that plays its clips for the first time, in a blend
// or a masked layer, and a clip played again, ask for no memory.
TEST_F(AnimatorTest, PlaysAClipFirstOrAgainWithoutAskingForMemory) {
    if (!test::CountsAllocations()) GTEST_SKIP() << "a sanitizer counts the allocations itself";
    Animator& animator = Make(R"(
        {"states": {"Rest": {}, "Blend": {"blend": ["X"], "motions": [
            {"at": 0, "clip": "T/Up"}, {"at": 1, "clip": "T/Reach"}]}}},
        {"weight": 0, "mask": ["RightArm"], "states": {"Rest": {}, "Up": "T/Up", "Reach": "T/Reach"}})");
    ClipPlayer& player = animator.GetObject().AddComponent<ClipPlayer>();
    player.clips = {animator.Clips()[0], animator.Clips()[1]};
    // What is built on a first step or a first play of the clip player happens here, ahead of the
    // count. The blend and the states Up and Reach of layer 1 are left unplayed, since their first
    // use is what the count must cover.
    animator.Step(0.1f);
    player.Play(player.clips[0]->name);
    player.Step(0.1f);
    player.Play(player.clips[1]->name);
    player.Step(0.1f);

    const int64_t before = test::Allocations();
    animator.CrossFade("Blend", 0.2f);
    animator.Step(0.1f);
    animator.SetFloat("X", 1.0f);
    animator.Step(0.1f);
    animator.SetLayerWeight(1, 1.0f);
    animator.CrossFade("Up", 0.2f, 1);
    animator.Step(0.1f);
    animator.Play("Reach", 1);
    animator.Step(0.1f);
    // Read before the clip player steps, as it poses the same arm, and compared only after the
    // count has been checked.
    const Vec3 reached = right->LocalPosition();
    player.Play(player.clips[0]->name);
    player.Step(0.1f);
    EXPECT_EQ(test::Allocations() - before, 0);
    EXPECT_THAT(reached, IsNear({1, 0, 2})) << "and the masked layer does pose its arm";
}

// Appends seven words for an object and then those of its children, depth first, so two lists can
// be compared only between figures of the same hierarchy. Comparing bits lets no rounding
// difference pass, and even tells 0 from -0.
void Poses(const Object& object, std::vector<uint32_t>& bits) {
    const Vec3 position = object.LocalPosition();
    const Quat rotation = object.LocalRotation();
    for (const float value : {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w}) {
        bits.push_back(std::bit_cast<uint32_t>(value));
    }
    for (const Object& child : object.Children()) Poses(child, bits);
}

// A blend is weighed once while the parameters that it reads keep their values. The figure's steps by direction read
// the crouch at the top, the run below it and the direction at the bottom: after each write, of a parameter read at
// any depth, of one that the blend does not read, and after the figure is taken back to its start, its pose at a
// phase must come out to the bit as that of a new figure given the same values before its first step.
TEST(AnimatorBlends, AreWeighedAgainAfterAWriteOfAParameterThatTheyRead) {
    Stage stage;
    const auto figure = [&]() -> Animator& {
        return stage.Add<Animator>(R"({"template": "Humanoid/Skeleton",
            "Animator": {"enabled": false, "controller": "Humanoid"}})");
    };
    struct Write {
        const char* parameter;
        float value;
    };
    // Each entry is written before one comparison. The last is empty, since that round checks the
    // figure after its return to the start.
    const std::vector<std::vector<Write>> steps = {
        {{"Body_Vertical", 0.8f}, {"Body_Horizontal", 0.1f}},
        {{"Body_Vertical", 0.6f}},
        {{"Body_Horizontal", -0.4f}},
        {{"Body_Run", 0.7f}},
        {{"Speed", 3.0f}},
        {{"Body_Crouch", 0.5f}},
        {{"Body_Vertical", -0.9f}, {"Body_Crouch", 0.2f}},
        {{"Body_Run", 0.0f}},
        {},
    };
    // The hands' layers too, since even a held pose's two frames mix otherwise at another phase.
    const auto posed = [&](Animator& animator) {
        animator.SetBool("Body_IsMoving", true);
        animator.Play("Body_Move", 0, 0.3f);
        animator.Play("Open", 1, 0.0f);
        animator.Play("Open", 2, 0.0f);
        // A step of no time works out the pose without moving the phases set just above.
        animator.Step(0.0f);
        std::vector<uint32_t> bits;
        Poses(animator.GetObject(), bits);
        return bits;
    };

    Animator& stepped = figure();
    // Weighs the blend once before the first write, so that there is an earlier result which the
    // write must make out of date.
    posed(stepped);
    // Every write since the start, in order, to be replayed on the new figure. A later write of
    // the same parameter wins: after the second round Body_Vertical is 0.6, not 0.8.
    std::vector<Write> values;
    for (size_t i = 0; i < steps.size(); ++i) {
        const bool restarted = i + 1 == steps.size();
        if (restarted) {
            // Deactivating takes an enabled animator back to its start.
            stepped.SetEnabled(true);
            stepped.GetObject().SetActive(false);
            stepped.GetObject().SetActive(true);
            stepped.SetEnabled(false);
            // The restart takes the parameters back as well, so the new figure must be given none.
            values.clear();
        }
        for (const Write& write : steps[i]) {
            stepped.SetFloat(write.parameter, write.value);
            values.push_back(write);
        }
        const std::vector<uint32_t> poses = posed(stepped);
        const float length = stepped.CurrentState().length;
        // Moves the figure on from the compared phase, so that the next round comes from a state
        // which a new figure has never been in.
        for (int more = 0; more < 3; ++more) stepped.Step(0.05f);

        Animator& fresh = figure();
        for (const Write& write : values) fresh.SetFloat(write.parameter, write.value);
        EXPECT_EQ(poses, posed(fresh)) << "step " << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(length), std::bit_cast<uint32_t>(fresh.CurrentState().length))
            << "step " << i;
        DestroyImmediate(fresh.GetObject());
    }
}

// All events lie at time 0 and are sent in the order of the list. "Unheard" matches no method and
// is passed over, and the Count after Vanish must not be heard, as the model is gone by then.
TEST_F(AnimatorTest, EventsFitTheirMethodsAndMayDestroyTheModel) {
    Animator& animator = Make(R"({"states": {"Once": {"clip": {"events": [
        {"time": 0, "call": "Count", "int": 3}, {"time": 0, "call": "Unheard"},
        {"time": 0, "call": "Whole", "float": 1.5, "template": "Humanoid/Skeleton"},
        {"time": 0, "call": "Vanish"}, {"time": 0, "call": "Count"}]}}}})");
    // A second listener, so the expected lines come in pairs; being disabled does not keep it from
    // hearing events.
    animator.GetObject().AddComponent<EventEar>().SetEnabled(false);
    animator.Step(0.1f);
    EXPECT_THAT(heard, ElementsAre("3", "3", "1.5 Skeleton", "1.5 Skeleton"));
}

// Each recipe is put in as the only state, A, of a controller without parameters, which is why "B"
// and "Z" are unknown there. Ring is a pose defined as its own mirror image, which could never be
// resolved.
TEST_F(AnimatorTest, BadRecipesAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("T/Nothing")", "not among the clips"},
        {R"({"clip": {"length": 0}})", "above 0"},
        {R"({"clip": {"keys": [{"time": 1}, {"time": 0}]}})", "in order"},
        {R"({"clip": {"pose": "Ring"}})", "made of itself"},
        {R"({"transitions": {"to": "B", "exitTime": 1}})", "no such state"},
        {R"({"transitions": {"to": "A", "when": "Z > 1"}})", "no parameter"},
    };
    int count = 0;
    for (const auto& [state, complaint] : cases) {
        const std::string file = fmt::format("animators/Bad{}.json", ++count);
        Content::AddText(file,
                         R"({"poses": {"Ring": "~Ring"}, "layers": [{"states": {"A": )" + std::string(state) + "}}]}");
        EXPECT_THAT([&] { AnimatorController::Load(Content::Open(file)); },
                    testing::ThrowsMessage<ContentError>(HasSubstr(complaint)));
    }
}

TEST_F(AnimatorTest, TheClipPlayerSamplesPlaysBothWaysAndHoldsTheEnd) {
    ClipPlayer& player = *Model(R"("ClipPlayer": {"clips": ["T/Open"]})").GetComponent<ClipPlayer>();
    EXPECT_FALSE(player.Play("Shut"));
    player.Sample("Open", 0.5f);
    // Half of 270 degrees: the angle itself is blended. The shortest way between the two rotations
    // would pass through 315 instead.
    EXPECT_NEAR(EulerAngles(right->LocalRotation()).y, 135.0f, 0.01f);
    player.Play("Open");
    stage.Run(1.5f);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_THAT(right->Forward(), IsNear(kLeft));
    // Played backwards, it starts from the end of the clip and holds its first pose when done.
    player.Play("Open", -1.0f);
    stage.Run(1.5f);
    EXPECT_THAT(right->Forward(), IsNear(kForward));
    // Sampling at 0.5 s sends nothing, although "creak" lies before it. The backward run meets the
    // events in reverse order, "bang" at 1 s first.
    EXPECT_THAT(heard, ElementsAre("creak", "bang", "bang", "creak"));
}

TEST_F(AnimatorTest, TheHumanoidWalksWithItsStandingFootPlanted) {
    Animator& animator = stage.Add<Animator>(R"({"template": "Humanoid/Skeleton",
        "Animator": {"enabled": false, "controller": "Humanoid", "applyRootMotion": true}})");
    for (size_t i = 0; i < kHumanoidBoneCount; ++i) ASSERT_TRUE(animator.Bone(HumanoidBone(i)));
    // A track whose target is not a humanoid bone's name would have no bone of the figure to move.
    for (const auto& clip : animator.Clips()) {
        for (const auto& track : clip->tracks) EXPECT_TRUE(ParseEnum<HumanoidBone>(track.target)) << track.target;
    }
    animator.SetFloat("Speed", 1.0f);
    animator.Play("Walk");
    animator.Step(0.13f);
    const Object& foot = *animator.Bone(HumanoidBone::RightFoot);
    const Vec3 planted = foot.Position();
    EXPECT_NEAR(planted.y, 0.09f, 0.01f);
    // For 20 frames, about 0.28 s, the root motion must carry the body forward as fast as the clip
    // takes the standing foot back, or the foot slides by more than 0.025.
    for (int frame = 0; frame < 20; ++frame) {
        animator.Step(1.0f / 72.0f);
        EXPECT_THAT(foot.Position(), IsNear(planted, 0.025f));
    }
    // Rules out a foot that stays put merely because the figure does not walk.
    EXPECT_GT(animator.Position().z, 0.45f);
}

}  // namespace
}  // namespace qh
