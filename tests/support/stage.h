#pragma once

#include <gmock/gmock.h>

#include <filesystem>

#include "engine/scene/component.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"

namespace qh {

/// One client on simulated time, stepped by hand, with a data folder of its own. A process holds only one, and
/// the test fails on any fault that it has not expected. It can own subscriptions and callbacks.
class Stage : public Tracked {
public:
    Stage();
    ~Stage() override;

    /// Loads a scene of the game's content at once.
    void Load(std::string_view scene) { Scenes::LoadNow(scene); }
    /// Starts the game as the program does: the start-up scene, which goes on to the hub, or to `scene` as `--scene`
    /// asks, with these lines in the player's GameConfig.txt. The game then connects and joins its room by itself.
    void Boot(std::string_view scene = {}, std::string_view config = {});
    /// Starts the game as the program does without `--scene`: in the hub, with the profile in the data folder.
    void FirstStart(std::string_view config = {});
    /// This client has entered the scene (by name, in any case), is in a room, and its player has a place there.
    static bool Arrived(std::string_view scene);

    /// Adds one object, written as in a scene file, and wakes it. A slash starts a path at this object.
    Object& Add(std::string_view json);
    template <class T>
    T& Add(std::string_view json) {
        return *Add(json).GetComponentInChildren<T>(Inactive::Include);
    }

    /// Makes a template or a scene known; `objectsJson` is the scene's list of objects.
    void DefineTemplate(std::string_view name, std::string_view json);
    void DefineScene(std::string_view name, std::string_view objectsJson);

    void Step(int frames = 1);
    void Run(float secs);
    /// Steps until `done` holds, and gives false if it has not after `limitSecs`.
    bool RunUntil(const std::function<bool()>& done, float limitSecs = 10.0f);

    /// Checks that exactly so many faults have arisen since the last such check.
    void ExpectFaults(int count);

    /// Every line logged since the stage was made.
    Log::Capture log;

private:
    void Start(std::string_view scene, std::string_view config);

    std::filesystem::path dataDir;
    int acceptedFaults = 0;
};

/// `EXPECT_THAT(position, IsNear(Vec3(1, 2, 3)))`
MATCHER_P2(IsWithin, distance, point, "") {
    *result_listener << fmt::format("which is {}, {} from {}", arg, Distance(arg, point), point);
    return Distance(arg, point) <= distance;
}

inline auto IsNear(Vec3 point, float distance = 1e-3f) {
    return IsWithin(distance, point);
}

}  // namespace qh
