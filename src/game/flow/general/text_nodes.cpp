/*
 * Supplies the flow nodes that put words, numbers and colours into text meshes, or format a number
 * into a string variable. The nodes that write to a mesh share a template holding its binding, a
 * lookup that logs when it is empty, and a localization helper. Words go through localization,
 * while numbers go through a format that may be rejected, which the nodes report as a failure. One
 * node starts a routine that goes on refreshing its text, so it has to be stopped with its flow.
 */
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/desk_simulator.h"
#include "game/app/localization.h"
#include "game/core/game_utils.h"
#include "game/core/tween_extension.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"

namespace qh::ActionFlowData {
namespace {

// An integer is returned as it is, because a detour through float loses precision above 16777216:
// 16777217 would come back as 16777216.
template <class T>
int Whole(T value) {
    if constexpr (std::is_integral_v<T>) return value;
    return ToInt(static_cast<float>(value));
}

/// A number format, or one of the words "hh:mm:ss", "mm:ss" and "$".
template <class T>
std::optional<std::string> FormatNumber(std::string_view format, T value) {
    // The special words must match exactly and are tried before the general format. With "$", the
    // value 5 becomes "$5".
    if (format == "hh:mm:ss") return GameUtils::SecondsToHoursMinsSecs(Whole(value));
    if (format == "mm:ss") return GameUtils::FormatTime(static_cast<float>(value));
    if (format == "$") return fmt::format("${}", Whole(value));
    // An empty result from here is what the callers report as an invalid format.
    return TryFormat(format, value);
}

/// A node of the given kind that writes to a text.
template <class Kind>
struct TextNode : Kind {
    static void Describe(Type<TextNode>& type) { QH_FIELDS(type.template Base<Kind>(), textMesh); }

    /// Logs when there is none.
    Ref<TextMesh> FindText(std::string_view node, std::string_view kind = "text") const {
        if (!textMesh.Get())
            Log::Error("[{}] Error - the {} object is not assigned on {}", node, kind, this->Agent().Name());
        // The caller decides what a missing mesh means: some nodes fail, others complete.
        return textMesh.Get();
    }
    std::string LocalizeOrWarn(std::string_view node, const std::string& term) const {
        bool found = false;
        std::string text = Localization::GetLocalizedText(term, found);
        // A missing term is only warned about, and whatever the lookup returned is still handed
        // back for display.
        if (!found)
            Log::Warning("[ActionNode:{}] '{}' was unable to find localized term '{}'", node, this->GetActionName(),
                         term);
        return text;
    }

    Bindable<Ref<TextMesh>> textMesh;
};

struct SetText : TextNode<ActionNode> {
    static void Describe(Type<SetText>& type) { QH_FIELDS(type.Base<TextNode<ActionNode>>(), text, deskText); }

    Status OnExecute() override {
        if (!FindText("SetText")) return MarkFailure();
        // The desk wording needs both the simulator in use and a text of its own, so a node
        // without one shows its ordinary text at a desk as well.
        const bool atADesk = DeskSimulator::InUse() && !deskText.Get().empty();
        textMesh.Get()->SetText(Localization::GetLocalizedText(atADesk ? deskText.Get() : text.Get()));
        return MarkCompleted();
    }

    Bindable<std::string> text;
    /// At a desk, said in its place: what the hands are asked, and the keys that do it, as the controls list names
    /// them.
    Bindable<std::string> deskText;
};

struct SetText3D : SetText {
    Status OnExecute() override {
        // A missing mesh is logged but the node still completes, where SetText fails. Only `text`
        // is used here.
        if (const Ref<TextMesh> mesh = FindText("SetText3D", "3D text"))
            mesh->SetText(LocalizeOrWarn("SetText3D", text.Get()));
        return MarkCompleted();
    }
};

/// Content calls it "SetText3D<int>" or "SetText3D<float>".
template <class T>
struct SetNumberText3D : TextNode<ActionNode> {
    static void Describe(Type<SetNumberText3D>& type) {
        QH_FIELDS(type.template Base<TextNode<ActionNode>>(), variable, format);
    }

    Status OnExecute() override {
        // The mesh is checked first, so a missing one is logged, while an unset variable fails
        // without a message.
        if (!FindText("SetText") || variable.IsUnset()) return MarkFailure();
        const std::optional<std::string> text = Format(variable.Get());
        // Leaving before the mesh is touched keeps its old text when the format is bad.
        if (!text) return FailWith("[SetText] Invalid format specified!");
        textMesh.Get()->SetText(*text);
        return MarkCompleted();
    }
    virtual std::optional<std::string> Format(T value) const { return TryFormat(format, value); }

    Bindable<T> variable = Bindable<T>::Unset();
    std::string format = "{0:F0}";
};

/// "SetText<int>" or "SetText<float>", which can also show feet as feet and inches.
template <class T>
struct SetNumberText : SetNumberText3D<T> {
    std::optional<std::string> Format(T value) const override {
        if (this->format != "{feet:inches}") return SetNumberText3D<T>::Format(value);
        // Feet and inches are both taken from one whole number of inches, so the inches can't show
        // as 12. A value of 5.5 gives 66, which prints as 5' 6".
        const int inches = ToInt(static_cast<float>(value) * 12.0f);
        return fmt::format("{}' {}\"", inches / 12, inches % 12);
    }
};

template <class T>
struct FormatText : ActionNode {
    static void Describe(Type<FormatText>& type) {
        QH_FIELDS(type.template Base<ActionNode>(), variable, destVariable, format);
    }

    Status OnExecute() override {
        if (variable.IsUnset() || destVariable.IsUnset())
            return FailWith("[FormatText] Error - incorrect set up on {}", Agent().Name());
        // This goes through FormatNumber, so the time words and "$" work here, which the SetText
        // number nodes don't offer.
        const std::optional<std::string> text = FormatNumber(format, variable.Get());
        if (!text) return FailWith("[FormatText] Invalid format specified!");
        destVariable.Set(*text);
        return MarkCompleted();
    }

    Bindable<T> variable = Bindable<T>::Unset();
    Bindable<std::string> destVariable = Bindable<std::string>::Unset();
    std::string format = "{0:F0}";
};

/// Holds the flow for the tween's time even when the colour changes at once.
struct SetTextColor : TextNode<ActionTweenNode> {
    static void Describe(Type<SetTextColor>& type) {
        QH_FIELDS(type.Base<TextNode<ActionTweenNode>>(), color, lerpToColor);
    }

    Status StartTween() override {
        const Ref<TextMesh> text = FindText("SetTextColor");
        if (!text) return MarkFailure();
        if (color.IsUnset()) return FailWith("[SetTextColor] color not assigned!");
        // The node waits on the tween that changes the colour. In the other case the colour is set
        // first and the wait has no tween to follow.
        if (lerpToColor) return WaitForTween(TweenExtension::setTextMesh(*text, color.Get(), tweenTime.Get()));
        text->SetColor(color.Get());
        return WaitForTween();
    }

    Bindable<Color> color{kWhite};
    bool lerpToColor = false;
};

// A distinct type just for registration, with all its behaviour inherited.
struct SetText3DColor : SetTextColor {};

/// Shows a random one of the tips whose scene name is part of the key.
struct SetTooltip : TextNode<ActionNode> {
    struct SceneTooltip {
        static void Describe(Type<SceneTooltip>& type) { QH_FIELDS(type, sceneName, tooltip); }

        std::string sceneName;
        std::string tooltip = "TIP: ";
    };

    static void Describe(Type<SetTooltip>& type) { QH_FIELDS(type.Base<TextNode<ActionNode>>(), keyName, tooltips); }

    Status OnExecute() override {
        const Ref<TextMesh> text = FindText("SetTooltip");
        // A missing mesh has been logged by now, and the flow carries on without a tip.
        if (!text) return MarkCompleted();
        if (keyName.Get().empty()) return FailWith("[SetTooltip] Error - keyName not assigned on {}", Agent().Name());
        // The list is a member and outlives the run, so without this the matches for an earlier
        // key would still be drawn from. It points into `tooltips`, and refilling it each time
        // keeps those pointers current.
        avail.Clear();
        for (const SceneTooltip& tip : tooltips) {
            if (ContainsIgnoreCase(keyName.Get(), tip.sceneName)) avail.Add(&tip);
        }
        // The draw happens only when there is a match, and its upper bound is excluded: three
        // matches give an index from 0 to 2.
        text->SetText(avail.IsEmpty() ? fmt::format("No tooltips defined for scene: '{}'", keyName.Get())
                                      : LocalizeOrWarn("SetToolTip", avail[Random::Range(0, avail.size)]->tooltip));
        return MarkCompleted();
    }

    Bindable<std::string> keyName;
    std::vector<SceneTooltip> tooltips;
    FastList<const SceneTooltip*> avail;
};

/// Keeps a text in step with a variable until the flow stops; it never completes.
template <class T>
struct DelayedTextUpdate : TextNode<ActionNode> {
    enum class UpdateMode { OnlyWhenChanged, OnDelay };

    static void Describe(Type<DelayedTextUpdate>& type) {
        QH_FIELDS(type.template Base<TextNode<ActionNode>>(), variable, format, updateMode, delayTimeSecs);
    }

    Status OnExecute() override {
        // Further calls while the routine is at work must not start a second one.
        if (IsRunning()) return status;
        // Show can mark the node failed while the routine loops on, so a retry stops the old
        // routine first, or two would write to the same text.
        updater.Stop();
        if (variable.IsUnset() || !textMesh.Get())
            return FailWith("[DelayedTextUpdate] Error - incorrect set up on {}", Agent().Name());
        // Shows the value at once, and records it in `shown` for the routine to compare against.
        Show();
        updater = Routines::Start(this, KeepShowing());
        return MarkRunning();
    }
    // The routine's loop has no end of its own, so it would go on writing after the flow has
    // stopped.
    void OnGraphStoped() override { updater.Stop(); }

    Routine KeepShowing() {
        while (true) {
            if (updateMode == UpdateMode::OnDelay) co_await Seconds(delayTimeSecs);
            if (updateMode == UpdateMode::OnDelay || variable.Get() != shown) Show();
            // Gives control back every round. Without it the loop would spin forever in the mode
            // that has no delay.
            co_await NextFrame();
        }
    }
    void Show() {
        // Recorded before formatting, so in OnlyWhenChanged mode a bad format is logged once per
        // new value and not every frame.
        shown = variable.Get();
        const std::optional<std::string> text = FormatNumber(format, shown);
        // Success leaves here, so the lines below deal only with a bad format or a lost mesh.
        if (text && textMesh.Get()) return textMesh.Get()->SetText(*text);
        if (!text) Log::Error("[DelayedTextUpdate] Invalid format specified!");
        MarkFailure();
    }

    Bindable<T> variable = Bindable<T>::Unset();
    std::string format = "{0:n0}";
    UpdateMode updateMode = UpdateMode::OnlyWhenChanged;
    float delayTimeSecs = 0.25f;
    T shown{};
    RoutineHandle updater;
};

}  // namespace

void RegisterTextNodes() {
    RegisterNodes<SetText, SetText3D, SetTextColor, SetText3DColor, SetTooltip>();
    // The int and float versions share the name of the plain text node and are told apart by the
    // type in angle brackets.
    RegisterGenericNode<SetNumberText, int, float>("SetText");
    RegisterGenericNode<SetNumberText3D, int, float>("SetText3D");
    RegisterGenericNode<FormatText, int, float>("FormatText");
    RegisterGenericNode<DelayedTextUpdate, int, float>("DelayedTextUpdate");
}

}  // namespace qh::ActionFlowData
