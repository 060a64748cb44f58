/*
 * Checks the order of component hooks, and that objects, scenes, references and events stay sound
 * when changed from within a hook or callback. Probe writes each hook it receives to the shared
 * trace and may run an action scripted for that moment. Tests set the script, drive the Stage by
 * loads and steps, and compare the trace with the expected order. The last tests cover poses and
 * Event, which need no script.
 */
#include "engine/scene/destroying.h"
#include "engine/scene/frame.h"
#include "engine/scene/move_watch.h"
#include "support/stage.h"

namespace qh {
namespace {

using testing::ElementsAre;

std::string trace;
std::map<std::string, std::function<void(Component&)>> script;

/// Notes each hook as "hook:name", and then does what the script has under that note, once.
struct Probe : Component {
    void Note(std::string_view hook) {
        const std::string note = fmt::format("{}:{}", hook, Name());
        trace += note + " ";
        // The entry is taken out before it runs, so an action that brings about the same note does
        // not start itself again. The action may destroy this component, so nothing here may touch
        // a member after it.
        if (auto action = script.extract(note)) action.mapped()(*this);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnFrame() override { Note("frame"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void OnFocus(bool focused) override { Note(focused ? "focus" : "blur"); }
};

struct EarlyProbe : Probe {
    // Early components are created before the others of a scene, wherever they stand in the file.
    static void Describe(Type<EarlyProbe>& type) { type.Base<Probe>().Early(); }
};

class Objects : public testing::Test {
protected:
    Objects() { Types::Register<Probe, EarlyProbe>(); }

    Stage stage;
};

TEST_F(Objects, KeepTheirLifecycleUnderReentry) {
    using Action = std::function<void(Component&)>;
    // Each case gives the note at which to act, the action, and the whole trace of one load and
    // one step. "nothing" matches no note and shows the plain order: each phase runs through A and
    // its child B before the next begins. Destroy waits for the end of the frame, so B is still
    // created or run; DestroyImmediate and SetActive act at once, so B's remaining hooks do not
    // come. What was never enabled gets no disable, and what was never created gets no destroy. A
    // clone made in a hook is created and enabled before the hook returns.
    const std::tuple<const char*, Action, const char*> cases[] = {
        {"nothing", [](Component&) {}, "create:A create:B enable:A enable:B start:A start:B frame:A frame:B "},
        {"create:A", [](Component& self) { Destroy(self.GetObject()); }, "create:A create:B destroy:A destroy:B "},
        {"create:A", [](Component& self) { DestroyImmediate(self.GetObject()); }, "create:A destroy:A "},
        {"create:A", [](Component& self) { self.GetObject().SetActive(false); }, "create:A "},
        {"create:A", [](Component& self) { self.SetEnabled(false); }, "create:A create:B enable:B start:B frame:B "},
        {"enable:A", [](Component& self) { self.GetObject().SetActive(false); },
         "create:A create:B enable:A disable:A "},
        {"start:A", [](Component& self) { DestroyImmediate(self); },
         "create:A create:B enable:A enable:B start:A disable:A destroy:A start:B frame:B "},
        {"frame:A", [](Component& self) { DestroyImmediate(self.GetObject().Find("B")); },
         "create:A create:B enable:A enable:B start:A start:B frame:A disable:B destroy:B "},
        {"frame:A", [](Component& self) { Destroy(self.GetObject()); },
         "create:A create:B enable:A enable:B start:A start:B frame:A frame:B disable:A disable:B destroy:A "
         "destroy:B "},
        {"create:A", [](Component&) { Instantiate(*Templates::Find("C")); },
         "create:A create:C(Clone) enable:C(Clone) create:B enable:A enable:B start:C(Clone) start:A start:B "
         "frame:C(Clone) frame:A frame:B "},
    };
    stage.DefineTemplate("C", R"({"Probe": {}})");
    stage.DefineScene("Pair", R"([{"name": "A", "Probe": {}, "children": [{"name": "B", "Probe": {}}]}])");
    stage.DefineScene("Empty", "[]");
    for (const auto& [hook, action, expected] : cases) {
        // Removes the objects of the previous case before the trace is cleared, so that their last
        // hooks do not count.
        stage.Load("Empty");
        trace.clear();
        script = {{hook, action}};
        stage.Load("Pair");
        stage.Step();
        EXPECT_EQ(trace, expected) << hook;
    }
}

TEST_F(Objects, ALoadFromAHookWaitsForTheEndOfTheFrame) {
    stage.DefineScene("Old", R"([{"name": "Old", "Probe": {}}, {"name": "Kept", "children": [{"name": "Child"}]}])");
    stage.DefineScene("New", R"([{"name": "Late", "Probe": {}}, {"name": "Early", "EarlyProbe": {"enabled": false}}])");
    // Scene names match whatever their case, while the loaded event reports the name as defined.
    stage.Load("old");
    Scenes::FindObject("Kept")->MakePersistent();
    const Ref<Object> child = Scenes::FindObject("Kept/Child");
    // Once detached, the child is a root of its own, but must stay persistent as its former parent
    // is.
    child->SetParent(nullptr);
    Scenes::OnLoaded.Subscribe(&stage, [](const std::string& name, LoadMode) { trace += "loaded:" + name + " "; });
    script["start:Old"] = [](Component&) { Scenes::Load("NEW"); };

    trace.clear();
    stage.Step(2);
    // Old finishes its frame before it goes. The new scene is announced after its objects are
    // enabled and before they start, which happens in the second step. Early is disabled, so it is
    // only created.
    EXPECT_EQ(trace,
              "start:Old frame:Old disable:Old destroy:Old create:Early create:Late enable:Late loaded:New "
              "start:Late frame:Late ");
    EXPECT_TRUE(child);
    // A scene is found by its name, not by a path.
    EXPECT_EQ(Scenes::Load("../scenes/New"), nullptr);
}

TEST_F(Objects, AnAsynchronousLoadWaitsToBeLetIn) {
    stage.DefineScene("Next", R"([{"name": "N", "Probe": {}}])");
    const Ref<Object> old = stage.Add("{}");
    const auto load = Scenes::LoadAsync("Next", LoadMode::Additive);
    load->allowActivation = false;
    stage.Step(3);
    // The load stops at kReady and creates nothing until it is allowed to.
    EXPECT_TRUE(load->progress == SceneLoad::kReady && trace.empty());
    load->allowActivation = true;
    stage.Step();
    EXPECT_TRUE(load->isDone && old && Scenes::FindObject("N"));
}

TEST_F(Objects, ADelayedDestroyFollowsGameTimeAndStillLetsTheObjectRun) {
    const Ref<Object> object = stage.Add(R"({"name": "A", "Probe": {}})");
    Destroy(object, 0.5f);
    Time::SetScale(0.5f);
    // At half speed, 0.9 s are 0.45 s of game time, short of the delay; the next 0.2 s bring it to
    // 0.55.
    stage.Run(0.9f);
    EXPECT_TRUE(object && trace.ends_with("frame:A "));
    stage.Run(0.2f);
    EXPECT_TRUE(!object && trace.ends_with("frame:A disable:A destroy:A "));
}

TEST_F(Objects, KnowInTheirLastFrameThatTheyAreBeingDestroyed) {
    const Ref<Object> now = stage.Add(R"({"name": "A", "children": [{"name": "B", "Probe": {}}]})");
    const Ref<Object> later = stage.Add(R"({"name": "C", "Probe": {}})");
    const Ref<Probe> child = now->GetComponentInChildren<Probe>();
    const Ref<Probe> waiting = later->GetComponent<Probe>();
    Destroy(now);
    Destroy(later, 0.5f);
    // Destroy marks the whole tree at once, though it is removed only in the step below.
    EXPECT_TRUE(IsBeingDestroyed(*child)) << "with its parent";
    EXPECT_FALSE(IsBeingDestroyed(*waiting)) << "not before its time";
    stage.Step();
    EXPECT_FALSE(child);
    EXPECT_TRUE(waiting);
}

TEST_F(Objects, HearOfPauseAndFocusOnceForEachChangeUnlessInactive) {
    stage.Add(R"({"name": "A", "Probe": {}, "children": [{"name": "B", "active": false, "Probe": {}}]})");
    trace.clear();
    // The second true changes nothing and must not be heard.
    for (const bool away : {true, true, false}) {
        Application::SetPaused(away);
        Application::SetFocused(!away);
    }
    EXPECT_EQ(trace, "pause:A blur:A resume:A focus:A ");
}

TEST_F(Objects, AFaultEndsOnlyItsHook) {
    stage.Add(R"({"name": "A", "children": [{"name": "B", "Probe": {}}, {"name": "C", "Probe": {}}]})");
    const Ref<Object> gone = stage.Add("{}");
    // The key must keep its hash and identity after its object is destroyed, and must not equal a
    // newer object.
    const std::unordered_map<Ref<Object>, int> byRef{{gone, 1}};
    DestroyImmediate(gone);
    // Following the null reference throws. Only B's hook ends: C still runs in the same frame, and
    // B runs again in the next, without the fault as its script is used up.
    script["frame:B"] = [&](Component&) { gone->SetActive(true); };
    stage.Step(2);
    stage.ExpectFaults(1);
    EXPECT_TRUE(stage.log.Contains(R"(Probe on "A/B": followed a null Ref<Object>)"));
    EXPECT_TRUE(trace.ends_with("frame:B frame:C frame:B frame:C "));
    EXPECT_TRUE(byRef.contains(gone) && !byRef.contains(stage.Add("{}")));
}

TEST_F(Objects, PosesComposeAndSurviveReparenting) {
    Object& parent = stage.Add(R"({"position": [1, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, -2],
                                   "children": [{"name": "Child", "position": [0, 0, 1], "Probe": {}}]})");
    Object& child = parent.Child(0);
    // The child's (0, 0, 1) is scaled to (0, 0, -2), turned to (-2, 0, 0) and moved by (1, 0, 0).
    EXPECT_THAT(child.Position(), IsNear({-1, 0, 0}));
    EXPECT_THAT(child.InverseTransformPoint(child.TransformPoint({1, 2, 3})), IsNear({1, 2, 3}));

    static MoveWatch watch;
    watch.Add(*child.GetComponent<Probe>());
    int moves = 0;
    for (int i = 0; i < 3; ++i) {
        // The middle round moves nothing, so the child is reported in two of three rounds, though
        // only its parent moves.
        if (i != 1) parent.SetLocalPosition(Vec3(i));
        watch.Drain([&](Component&) { ++moves; });
    }
    EXPECT_EQ(moves, 2);

    child.SetParent(nullptr);
    // Detaching keeps the world pose: the parent is at (2, 2, 2) by now, and the child 2 to its
    // left.
    EXPECT_THAT(child.Position(), IsNear({0, 2, 2}));
    EXPECT_THAT(child.LocalScale(), IsNear({2, 2, -2}));
    // No local pose under a zero scale can give back the child's world pose, yet the values must
    // stay finite. The NaN position must not get in either.
    parent.SetLocalScale(kZero);
    child.SetParent(parent);
    child.SetPosition(Vec3(NAN));
    EXPECT_TRUE(IsFinite(child.LocalPosition()) && IsFinite(child.LocalScale()));
    // An object cannot be put under its own descendant.
    EXPECT_THROW(parent.SetParent(child), Fault);
}

TEST(Event, MayChangeWhileItIsRaised) {
    struct Listener : Tracked {
        void Hear(int) { ++heard; }
        int heard = 0;
    } first, second, late;
    Event<int> event;
    event.Subscribe(&first, [&](int) {
        // The callback removes itself first and then still uses its captures, so the event must
        // keep it alive until it returns.
        event.Unsubscribe(&first);
        event.Unsubscribe(&second, &Listener::Hear);
        event.Subscribe(&late, &Listener::Hear);
    });
    // Subscribed twice on purpose: one Unsubscribe takes away one of the two.
    event.Subscribe(&second, &Listener::Hear);
    event.Subscribe(&second, &Listener::Hear);
    {
        Listener brief;
        // The subscription ends with its Tracked owner, without an Unsubscribe.
        event.Subscribe(&brief, [](int) { ADD_FAILURE() << "its owner has gone"; });
    }
    event.Raise(0);
    // What is removed during a raise is no longer called in it, and what is added waits for the
    // next. The extra parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    EXPECT_THAT((std::array{second.heard, late.heard}), ElementsAre(1, 0));
    event.Raise(0);
    EXPECT_THAT((std::array{second.heard, late.heard}), ElementsAre(2, 1));
}

}  // namespace
}  // namespace qh
