/*
 * Small scene components, each for trying out one thing, such as a laser, the hand poses, a
 * prefab's references or the cost of particles. They work independently of each other. The laser
 * and the hand pose test look up the component they need in OnCreate and switch themselves off
 * when it is missing. ParticleTester keeps the most state: the effect is chosen by switching
 * parents on and off, the load by switching rows of copies, so neither choice disturbs the other.
 */
#include "game/presentation/debug/test_scripts.h"

#include "engine/base/enum.h"
#include "engine/graph/blackboard.h"
#include "engine/render/components/renderer.h"
#include "engine/render/text/text_mesh.h"
#include "engine/window/keys.h"
#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"
#include "game/body/tracked/tracked_body.h"
#include "game/net/net_manager.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {
namespace {

constexpr int kForcedFrameRate = 60;
constexpr int kRowLength = 10;
constexpr float kDropInDelaySecs = 3.0f;

bool WentDown(Controller hand, Button button) {
    return Controllers::WentDown(hand, button);
}

}  // namespace

void DebugLaser::OnCreate() {
    Destroy(Ref<Object>(&GetObject()));
    debugLaser = GetComponent<Renderer>();
    // OnFrame uses the renderer without a check, so the component must not stay enabled without
    // one.
    if (!debugLaser) {
        Log::Warning("[DebugLaser] missing renderer on {}", GetObject().Name());
        return SetEnabled(false);
    }
    debugLaser->SetEnabled(false);
}

void DebugLaser::OnFrame() {
    if (Keys::WentDown(KeyCode::L)) debugLaser->SetEnabled(!debugLaser->IsEnabled());
    const Ref<Object> parent = GetObject().Parent();
    if (!debugLaser->IsEnabled() || !parent) return;
    GetObject().SetRotation(LookRotation(parent->Forward(), CameraTracker::position() - parent->Position()));
}

void TestHandPose::OnCreate() {
    trackedBody = GetComponent<TrackedBody>();
    if (trackedBody) return;
    Log::Error("You need to put TestHandPose script on the object that has the TrackedBody component!");
    SetEnabled(false);
}

void TestHandPose::NextPose() {
    // The index starts at -1, so the first press gives pose 0; after the last of the 13, (12 + 1)
    // % 13 leads back to 0.
    idx = (idx + 1) % int(handPoses.size());
    if (trackedBody) trackedBody->SetHandPoses(handPoses[std::size_t(idx)], handPoses[std::size_t(idx)]);
}

void TestHandPose::OnFrame() {
    if (WentDown(Controller::Right, Button::One)) NextPose();
}

void TestPrefabInstantiator::Describe(Type<TestPrefabInstantiator>& type) {
    QH_FIELDS(type, prefab);
}

void TestPrefabInstantiator::OnStart() {
    if (prefab) Instantiate(*prefab);
}

void TestPrefabScript::Describe(Type<TestPrefabScript>& type) {
    QH_FIELDS(type, blackboard);
}

void TestPrefabScript::OnStart() {
    // A missing blackboard, an empty variable and an object outside this one's tree all end in the
    // same error.
    const Ref<Object> child = blackboard ? blackboard->GetValue<Ref<Object>>("childTransform") : nullptr;
    if (!child || !child->IsWithin(GetObject())) {
        Log::Error("faild to find attached child transform");
        return;
    }
    Log::Info("child transform reference is good");
}

void ReproProjectSettings::InputItem::Describe(Type<InputItem>& type) {
    QH_FIELDS(type, AssetType, AssetPath);
}

void ReproProjectSettings::Describe(Type<ReproProjectSettings>& type) {
    QH_FIELDS(type, ProjectName, ProjectPath, OpenProject, TextureScale, InputFiles, ProjectFiles);
}

void TestSceneScript::OnStart() {
    Headset::Settings().targetFrameRate = kForcedFrameRate;
}

void RoundtableDemo::OnStart() {
    StartRoutine(DropInLater());
}

Routine RoundtableDemo::DropInLater() {
    co_await Seconds(kDropInDelaySecs);
    // The manager is looked up after the wait, so one that appears during the three seconds is
    // still found.
    if (const Ref<NetManager> net = NetManager::Instance()) net->DropInPlayer(false);
}

void ParticleTester::Describe(Type<ParticleTester>& type) {
    QH_FIELDS(type, displayText, particles);
}

void ParticleTester::OnStart() {
    rowList.reserve(kRowLength);
    // An empty entry gets a parent too, which keeps parents[i] matched to particles[i].
    for (const Ref<Object>& particle : particles)
        parents.push_back(&Object::Create((particle ? particle->Name() : std::string()) + " parent"));
    Spawn(kRowLength);
    for (std::size_t i = 1; i < parents.size(); ++i) parents[i]->SetActive(false);
    ShowName();
}

void ParticleTester::ShowName() {
    // An empty entry leaves the previous name on display.
    if (displayText && index < int(particles.size()) && particles[std::size_t(index)])
        displayText->SetText(particles[std::size_t(index)]->Name());
}

void ParticleTester::Spawn(int amount) {
    // When the counts are equal no hidden row is left, so a new one is built; otherwise the next
    // hidden row is shown again and `amount` is not used. After one Remove from a single row, rows
    // is 0 and the list holds 1, so row 0 comes back.
    if (rows == int(rowList.size())) {
        Log::Info("[ParticleTester] Spawning new row {}", rows);
        std::vector<Ref<Object>>& row = rowList.emplace_back();
        for (std::size_t i = 0; i < particles.size() && i < parents.size(); ++i) {
            if (!particles[i]) continue;
            for (int k = 0; k < amount; ++k) {
                Object& copy =
                    Instantiate(*particles[i], Vec3(0.0f, float(rows + 1), float(-k)), Quat(1, 0, 0, 0), parents[i]);
                // Lets a template that is itself inactive still give visible copies.
                copy.SetActive(true);
                row.push_back(&copy);
            }
        }
    } else {
        Log::Info("[ParticleTester] Reactivating row {}", rows);
        for (const Ref<Object>& copy : rowList[std::size_t(rows)])
            if (copy) copy->SetActive(true);
    }
    ++rows;
}

void ParticleTester::Remove() {
    if (rows < 1) return;
    Log::Info("[ParticleTester] Deactivating row {}", rows);
    // The copies are hidden, not destroyed, so that Spawn can bring the same row back.
    for (const Ref<Object>& copy : rowList[std::size_t(rows - 1)])
        if (copy) copy->SetActive(false);
    --rows;
}

void ParticleTester::Advance(int delta) {
    if (parents.empty()) return;
    const int count = int(parents.size());
    if (parents[std::size_t(index)]) parents[std::size_t(index)]->SetActive(false);
    // In C++ the remainder keeps the sign, so count is added before the second one. With 3
    // effects, stepping back from 0 gives -1, then 2.
    index = ((index + delta) % count + count) % count;
    if (parents[std::size_t(index)]) parents[std::size_t(index)]->SetActive(true);
    ShowName();
}

void ParticleTester::OnFrame() {
    // A key and its button in the same frame make one step, while a forward and a backward press
    // cancel out.
    if (Keys::WentDown(KeyCode::W) || WentDown(Controller::Right, Button::One)) Advance(1);
    if (Keys::WentDown(KeyCode::Q) || WentDown(Controller::Right, Button::Two)) Advance(-1);
    if (Keys::WentDown(KeyCode::P) || WentDown(Controller::Left, Button::One)) Spawn(kRowLength);
    if (Keys::WentDown(KeyCode::O) || WentDown(Controller::Left, Button::Two)) Remove();
}

}  // namespace qh
