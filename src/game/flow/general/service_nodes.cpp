/*
 * Reaches beyond the flow itself: writes to the log, creates and deletes files in the data folder,
 * sends messages to components, and sets the language and the time scale. The file nodes pass
 * their names through one shared check before they touch the disk. The time scale is changed
 * either through the game manager's target or directly on the clock. Apart from the time scale
 * tween, the nodes with work to do finish it in a single run, and complete even when it could not
 * be done.
 */
#include <fmt/chrono.h>

#include "engine/base/system/files.h"
#include "engine/scene/loading/content.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"

namespace qh::ActionFlowData {
namespace {

struct DebugLog : ActionNode {
    static void Describe(Type<DebugLog>& type) { QH_FIELDS(type.Base<ActionNode>(), debugStr); }

    Status OnExecute() override {
        // The text is an argument and not the format, so braces in it are printed as they stand.
        Log::Write(Level(), fmt::format("{} Time: {}", debugStr, Time::Now()));
        return MarkCompleted();
    }
    // The one point in which ErrorLog differs.
    virtual Log::Level Level() const { return Log::Level::Info; }

    std::string debugStr;
};

struct ErrorLog : DebugLog {
    Log::Level Level() const override { return Log::Level::Error; }
};

/// The name may come from a variable, and so from another player: it must not lead out of the data folder.
std::optional<Files::Path> InDataFolder(const Files::Path& name) {
    // Works on the text alone: "a/../b.txt" becomes "b.txt", and "a/../../b.txt" becomes
    // "../b.txt". Any step upwards that is left in a relative name then stands first, so checking
    // the first element is enough.
    const Files::Path plain = name.lexically_normal();
    // Asking for a file name rules out an empty path, which has no first element to read, and one
    // that ends in a slash. The single dot would mean the folder itself.
    if (plain.is_relative() && plain.has_filename() && plain != "." && *plain.begin() != "..") {
        return Files::DataDir() / plain;
    }
    Log::Error("[ActionFlow] Refused the file name '{}', which is not inside the data folder.", name.string());
    return std::nullopt;
}

struct FileCreate : ActionNode {
    static void Describe(Type<FileCreate>& type) {
        QH_FIELDS(type.Base<ActionNode>(), fileName, appendDateTime, fileContents);
    }

    Status OnExecute() override {
        // The date is added before the check, so it is the final name that is judged.
        const std::optional<Files::Path> path = InDataFolder(appendDateTime ? Dated(fileName.Get()) : fileName.Get());
        if (!path) return MarkCompleted();
        // Subfolders are not created: a missing one is reported and nothing is written. The data
        // folder itself is exempt from the test. Without `fileContents` the file is made empty.
        if (!Files::Exists(path->parent_path()) && path->parent_path() != Files::DataDir()) {
            Log::Error("[FileCreate] There is no folder for '{}'", path->string());
        } else if (Files::Write(*path, fileContents.empty() ? "" : Content::ReadFile(fileContents))) {
            Log::Error("[FileCreate] Wrote file to: '{}'", path->string());
        }
        return MarkCompleted();
    }
    /// The minute stands where a month would.
    static std::string Dated(const Files::Path& name) {
        // Keeps only the stem and the extension, so "logs/out.txt" becomes a dated "out" file
        // directly in the data folder.
        return fmt::format("{}_{:%Y-%d-%M-%H-%M-%S}{}", name.stem().string(), fmt::localtime(std::time(nullptr)),
                           name.extension().string());
    }

    Bindable<std::string> fileName{"output.txt"};
    bool appendDateTime = false;
    std::string fileContents;  ///< the name of a content file
};

struct FileRemove : ActionNode {
    static void Describe(Type<FileRemove>& type) { QH_FIELDS(type.Base<ActionNode>(), fileName); }

    Status OnExecute() override {
        const std::optional<Files::Path> path = InDataFolder(fileName.Get());
        // A refused name, a missing file or a folder leaves the disk as it is. Taking an error
        // code keeps the test from throwing, and `path` must be checked before it is dereferenced.
        if (std::error_code ignored; path && std::filesystem::is_regular_file(*path, ignored)) Files::Delete(*path);
        return MarkCompleted();
    }

    Bindable<std::string> fileName{"output.txt"};
};

/// Calls the method of that name on the target's components, with the whole numbers given (an enumeration takes
/// its member's number).
struct Command : ActionTransformNode {
    static void Describe(Type<Command>& type) { QH_FIELDS(type.Base<ActionTransformNode>(), command, arguments); }

    Status OnExecute() override {
        std::vector<Value> values(arguments.begin(), arguments.end());
        // The method is found by its name at run time, so renaming one means changing the content
        // that calls it; the compiler will not notice.
        Target().SendMessage(command, values);
        return MarkCompleted();
    }

    std::string command = "MainMenu";
    std::vector<int32_t> arguments;
};

struct SetLanguage : ActionNode {
    static void Describe(Type<SetLanguage>& type) { QH_FIELDS(type.Base<ActionNode>(), language); }

    Status OnExecute() override {
        Localization::SetLanguage(language);
        return MarkCompleted();
    }

    std::string language = "English (United States)";
};

struct SetTimeScale : ActionNode {
    static void Describe(Type<SetTimeScale>& type) { QH_FIELDS(type.Base<ActionNode>(), toggle, timeScale); }

    Status OnExecute() override {
        // Without a game manager neither branch runs, and the node completes with the time scale
        // unchanged.
        const Ref<GameManager> manager = GameManager::Instance();
        if (manager && !toggle) manager->TargetTimeScale = timeScale.Get();
        // Looks at the scale of this moment: anything above 0, even 0.3, stops time, and only a
        // standstill is turned back.
        if (manager && toggle) Time::Scale() > 0.0f ? manager->StopTime() : manager->ResetTimeScale();
        return MarkCompleted();
    }

    bool toggle = true;  ///< between standing still and full speed, in place of `timeScale`
    Bindable<float> timeScale{1.0f};
};

struct LerpTimeScale : ActionTweenNode {
    static void Describe(Type<LerpTimeScale>& type) {
        QH_FIELDS(type.Base<ActionTweenNode>(), timeScale, setTimeScaleDirectly);
    }

    Status StartTween() override {
        Tweens::SetUsesRealTime(true);  // or the tween would slow itself down
        // Ends an earlier change that may still be under way on this object, or two tweens would
        // set the scale in turn.
        Tweens::Cancel(Agent());
        // Starts from the scale in force now, so the change begins without a jump.
        Tweens::Value(Agent(), Time::Scale(), timeScale.Get(), tweenTime.Get(), {this, &LerpTimeScale::OnStep})
            .SetEase(tweenType.Get())
            .OnComplete({this, &LerpTimeScale::OnArrived});
        // Waits a little longer than the tween, 0.6 for one of 0.5, so that OnArrived has its turn
        // before the flow goes on.
        return WaitFor(tweenTime.Get() + 0.1f);
    }
    void OnStep(float scale) {
        if (setTimeScaleDirectly) return Time::SetScale(scale);
        // Asked for on each step, because the manager may be gone before the tween ends.
        if (GameManager::Instance()) GameManager::Instance()->TargetTimeScale = scale;
    }
    void OnArrived() {
        // Tweens stay on real time while the game is left slower than normal, and go back to game
        // time from a scale of 1 upwards.
        if (setTimeScaleDirectly) Tweens::SetUsesRealTime(Time::Scale() < 1.0f);
    }

    Bindable<float> timeScale{1.0f};
    bool setTimeScaleDirectly = false;  ///< and not through the game manager's easing
};

/// Retired: it does nothing.
struct SetRealtimeTween : ActionNode {
    static void Describe(Type<SetRealtimeTween>& type) { QH_FIELDS(type.Base<ActionNode>(), enable); }

    bool enable = true;
};

}  // namespace

void RegisterServiceNodes() {
    RegisterNodes<DebugLog, ErrorLog, FileCreate, FileRemove, Command, SetLanguage, SetTimeScale, LerpTimeScale,
                  SetRealtimeTween>();
}

}  // namespace qh::ActionFlowData
