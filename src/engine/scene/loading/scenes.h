#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/event.h"
#include "engine/scene/object.h"

namespace qh {

enum class LoadMode { Replace, Additive };

/// A scene load under way.
struct SceneLoad {
    static constexpr float kReady = 0.9f;

    float progress = 0.0f;        ///< kReady once the scene is built, 1 once it has entered
    bool allowActivation = true;  ///< while false, the built scene waits, and so do later loads
    bool isDone = false;          ///< also when the scene proved broken, which is a fault and leaves the old one
    std::string error;            ///< why a broken scene was refused, starting with its file and the path inside it
};

/// Scenes are the files below content/scenes. Their names match ignoring case.
namespace Scenes {

/// Raised once the old scene has gone, with an object whose children are the new scene's roots, before their creates.
extern Event<Object&, LoadMode> OnEntering;
/// Raised with the scene's name, after its enables and before its starts.
extern Event<const std::string&, LoadMode> OnLoaded;
/// Raised with the scene's name and what is wrong with it, when a scene proves broken: none of it enters, and the old
/// scenes stay as they are.
extern Event<const std::string&, const std::string&, LoadMode> OnRefused;

bool Exists(std::string_view name);

/// The last scene that replaced the others, as its file spells it.
const std::string& ActiveName();

/// That scene, and then those added to it.
const std::vector<std::string>& LoadedNames();

/// Loads at the end of this frame. An unknown name is logged and gives null.
std::shared_ptr<SceneLoad> Load(std::string_view name, LoadMode mode = LoadMode::Replace);
/// Builds the scene at the end of this frame, and lets it enter at the end of a later one.
std::shared_ptr<SceneLoad> LoadAsync(std::string_view name, LoadMode mode = LoadMode::Replace);
/// A load has been asked for and has not yet entered (nor failed).
bool Loading();
/// For the host and the tests, between frames. Throws a ContentError, and then leaves the old scene.
void LoadNow(std::string_view name, LoadMode mode = LoadMode::Replace);

/// The objects without a parent, in the same order on every client.
LiveRange<Object, Object::List> Roots();

/// The first object with that name; or, given "Root/Child", at that path.
Ref<Object> FindObject(std::string_view nameOrPath, Inactive inactive = Inactive::Skip);

template <class T>
Ref<T> Find(Inactive inactive = Inactive::Skip) {
    for (Object& root : Roots()) {
        if (!root.IsActive() && inactive == Inactive::Skip) continue;
        if (const Ref<T> found = root.GetComponentInChildren<T>(inactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<Ref<T>> FindAll(Inactive inactive = Inactive::Skip) {
    std::vector<Ref<T>> found;
    for (Object& root : Roots()) {
        if (root.IsActive() || inactive == Inactive::Include) root.CollectComponents(found, inactive);
    }
    return found;
}

}  // namespace Scenes

}  // namespace qh
