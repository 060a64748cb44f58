/*
 * Brings up the engine and game on a temporary data folder and drives them by fixed frames. JSON
 * for objects and scenes is first registered as named content, from which Add then builds its
 * object. Boot and FirstStart share one path through the start-up scene, and the destructor ends
 * with a fault check.
 */
#include "support/stage.h"

#include <unistd.h>

#include "engine/base/system/files.h"
#include "engine/base/text/text.h"
#include "engine/host/engine.h"
#include "engine/host/launch_options.h"
#include "engine/net/network.h"
#include "engine/scene/frame.h"
#include "game/app/startup.h"
#include "game/avatar/avatar_player.h"
#include "game/game.h"

namespace qh {

Stage::Stage() {
    if (Application::IsQuitting()) ThrowFault("a process holds one stage: run the tests through CTest, or one by one");
    std::string pattern = std::filesystem::temp_directory_path() / "quillhaven-XXXXXX";
    // mkdtemp fills in the Xs in place, so `pattern` then names the real folder.
    if (!mkdtemp(pattern.data())) ThrowFault("cannot make a data folder");
    dataDir = pattern;
    Files::SetDataDir(dataDir);
    InstallEngine();
    InstallGame();
}

Stage::~Stage() {
    Retire();  // what the test subscribed may refer to locals that have gone
    Application::Shutdown();
    // Comes after Shutdown, so that faults raised while closing down count too.
    ExpectFaults(0);
    std::filesystem::remove_all(dataDir);
}

Object& Stage::Add(std::string_view json) {
    static int count = 0;
    const std::string name = fmt::format("Stage{}/Object", ++count);
    DefineTemplate(name, json);
    const Object& original = *Templates::Find(name);
    // Built inactive so that its network views are numbered before it wakes; an object written as
    // inactive stays so.
    Object& object = InstantiateInactive(original);
    object.SetName(original.Name());
    Network::NumberSceneViews(object);
    object.SetActive(original.IsActiveSelf());
    return object;
}

void Stage::DefineTemplate(std::string_view name, std::string_view json) {
    Content::AddText(fmt::format("templates/{}.json", name), std::string(json));
}

void Stage::DefineScene(std::string_view name, std::string_view objectsJson) {
    Content::AddText(fmt::format("scenes/{}.json", name), fmt::format(R"({{"objects": {}}})", objectsJson));
}

void Stage::Boot(std::string_view scene, std::string_view config) {
    Start(scene.empty() ? "townhub" : scene, config);
}

void Stage::FirstStart(std::string_view config) {
    Start({}, config);
}

void Stage::Start(std::string_view scene, std::string_view config) {
    // Config and scene are set before the load, which happens at once. An empty config leaves the
    // file as it is.
    if (!config.empty()) Files::Write(Files::DataDir() / "GameConfig.txt", config);
    LaunchOptions::Get().scene = scene;
    Load("startup");
}

bool Stage::Arrived(std::string_view scene) {
    return EqualsIgnoreCase(Scenes::ActiveName(), scene) && !Startup::IsLoading() && Network::InRoom() &&
           AvatarPlayer::LocalPlayerHasSpawned();
}

void Stage::Step(int frames) {
    for (int i = 0; i < frames; ++i) Frame::Step(Time::kFrameStep);
}

void Stage::Run(float secs) {
    Step(static_cast<int>(std::lround(secs / Time::kFrameStep)));
}

bool Stage::RunUntil(const std::function<bool()>& done, float limitSecs) {
    // `done` is tested before the first step, and after each step ahead of the limit, so success
    // on the last frame counts.
    for (const float end = Time::Real() + limitSecs; !done(); Step()) {
        if (Time::Real() >= end) return false;
    }
    return true;
}

void Stage::ExpectFaults(int count) {
    // EXPECT_EQ does not return on failure, so the baseline still moves and the same faults are
    // not reported twice.
    EXPECT_EQ(FaultCount() - acceptedFaults, count) << "faults; the log names each";
    acceptedFaults = FaultCount();
}

}  // namespace qh
