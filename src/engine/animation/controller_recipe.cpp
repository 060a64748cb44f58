/*
 * Turns a written description of an animator into a Controller. Build reads the parameters first
 * and then the layers, and a layer lays out its state names before it reads a state's body. That
 * order matters, since conditions and blend axes are stored as parameter indices and transitions
 * as state indices, looked up by name on the spot. A name that does not resolve ends in a Fail on
 * the reader that holds it, and the code after it counts on the check having held.
 */
#include <algorithm>
#include <charconv>

#include "engine/animation/animator_controller.h"
#include "engine/scene/loading/content.h"

namespace qh {
namespace {

using Controller = AnimatorController;
using Test = Controller::Condition::Test;

// The spaces belong to the sign: "speed>1" matches nothing here and is then looked up whole as a
// parameter name.
constexpr std::pair<std::string_view, Test> kOperators[] = {
    {" == ", Test::Equal}, {" != ", Test::NotEqual}, {" < ", Test::Less}, {" > ", Test::Greater}};

// Lets a recipe write a lone value in place of a list; a missing one gives no items, so callers
// loop without a check.
std::vector<Reader> OneOrMany(const std::optional<Reader>& reader) {
    if (!reader) return {};
    return reader->IsList() ? reader->Items() : std::vector{*reader};
}

Controller::Parameter ReadParameter(const Reader& reader) {
    Controller::Parameter parameter{reader.Key(), AnimatorId(reader.Key()).hash};
    if (reader.IsText() && reader.Text() == "Trigger") {
        parameter.isTrigger = true;
    } else {
        parameter.initial = reader.IsBool() ? float(reader.Bool()) : reader.As<float>();
    }
    return parameter;
}

int RequireParameter(const Controller& controller, std::string_view name, const Reader& place) {
    const int index = controller.FindParameter(name);
    if (index < 0) place.Fail(fmt::format("there is no parameter \"{}\"", name));
    return index;
}

// "speed > 0.5" has its sign at 5, so the name is the first five characters, the number starts at
// 8, and the result is Greater with 0.5. Text without a sign tests the parameter by itself: a bare
// name gives NotEqual and a leading "!" gives Equal, both with the operand left at its default.
Controller::Condition ReadCondition(const Controller& controller, const Reader& reader) {
    const std::string_view text = reader.Text();
    for (const auto& [sign, test] : kOperators) {
        const size_t at = text.find(sign);
        if (at == text.npos) continue;
        float operand = 0.0f;
        const char* end = text.data() + text.size();
        const auto parsed = std::from_chars(text.data() + at + sign.size(), end, operand);
        // from_chars stops at the first character it cannot use, so "1.5x" parses without an error
        // and only the check against the end turns it down.
        if (parsed.ec != std::errc{} || parsed.ptr != end) reader.Fail("a condition compares with a number");
        return {RequireParameter(controller, text.substr(0, at), reader), test, operand};
    }
    if (text.starts_with('!')) return {RequireParameter(controller, text.substr(1), reader), Test::Equal};
    return {RequireParameter(controller, text, reader), Test::NotEqual};
}

Controller::Transition ReadTransition(const Controller& controller, const Controller::Layer& layer,
                                      const Reader& reader) {
    Controller::Transition transition;
    transition.to = layer.FindState(reader["to"].Text());
    if (transition.to < 0) reader["to"].Fail("the layer has no such state");
    for (const Reader& condition : OneOrMany(reader.Find("when"))) {
        transition.conditions.push_back(ReadCondition(controller, condition));
    }
    transition.exitTime = reader.Get("exitTime", transition.exitTime);
    if (transition.conditions.empty() && !transition.exitTime)
        reader.Fail("a transition needs \"when\" or \"exitTime\"");
    transition.fadeSecs = reader.Get("fade", transition.fadeSecs);
    transition.restart = reader.Get("restart", transition.restart);
    return transition;
}

Controller::Motion ClipMotion(Controller& controller, const Reader& reader) {
    const auto clip = reader.As<std::shared_ptr<AnimationClip>>();
    // Clips are compared by pointer, so one used by several motions is listed once. A null clip
    // still makes a motion but is not listed.
    if (clip && std::ranges::count(controller.clips, clip) == 0) controller.clips.push_back(clip);
    return {clip};
}

Controller::Motion ReadMotion(Controller& controller, const Reader& reader) {
    if (const std::optional<Reader> clip = reader.Find("clip")) return ClipMotion(controller, *clip);
    Controller::Motion blend;
    if (!reader.Find("blend") && !reader.Find("motions")) return blend;
    for (const Reader& axis : OneOrMany(reader["blend"])) {
        blend.axes.push_back(RequireParameter(controller, axis.Text(), axis));
    }
    if (blend.axes.empty() || blend.axes.size() > 2) reader["blend"].Fail("a blend has one or two parameters");
    for (const Reader& item : reader["motions"].Items()) {
        item.AllowOnly({"at", "clip", "blend", "motions"});
        Controller::Motion child = ReadMotion(controller, item);
        // On one axis "at" is a plain number that lands in x with y at 0, so the comparison below
        // serves both cases.
        child.at = blend.axes.size() == 1 ? Vec2(item["at"].As<float>(), 0.0f) : item["at"].As<Vec2>();
        for (const Controller::Motion& earlier : blend.children) {
            if (Approximately(earlier.at, child.at)) item["at"].Fail("another motion is at this place");
        }
        blend.children.push_back(std::move(child));
    }
    return blend;
}

void ReadState(Controller& controller, Controller::Layer& layer, const Reader& reader) {
    // ReadLayer has already placed this state, and the vector does not grow while states are read,
    // so the reference stays valid.
    Controller::State& state = layer.states[layer.FindState(reader.Key())];
    if (reader.IsText()) {
        state.motion = ClipMotion(controller, reader);
        return;
    }
    reader.AllowOnly({"clip", "blend", "motions", "tag", "speed", "transitions", "scripts"});
    state.motion = ReadMotion(controller, reader);
    state.tagHash = AnimatorId(reader.Get<std::string>("tag", "")).hash;
    state.speed = reader.Get("speed", state.speed);
    // Written as a negation so that NaN is turned down along with 0 and negative speeds.
    if (!(state.speed > 0.0f)) reader["speed"].Fail("a state's speed must be above 0");
    for (const Reader& script : OneOrMany(reader.Find("scripts"))) {
        if (!script.IsNull()) script.Into(state.scripts.emplace_back());
    }
    for (const Reader& transition : OneOrMany(reader.Find("transitions"))) {
        transition.AllowOnly({"to", "when", "exitTime", "fade"});
        state.transitions.push_back(ReadTransition(controller, layer, transition));
    }
}

Controller::Layer ReadLayer(Controller& controller, const Reader& reader) {
    reader.AllowOnly({"name", "weight", "additive", "mask", "states", "any"});
    Controller::Layer layer;
    layer.name = reader.Get("name", layer.name);
    layer.weight = Clamp01(reader.Get("weight", layer.weight));
    layer.additive = reader.Get("additive", layer.additive);
    layer.mask = reader.Get("mask", layer.mask);

    const std::vector<Reader> states = reader["states"].Members();
    if (states.empty()) reader["states"].Fail("a layer needs a state");
    layer.states = std::vector<Controller::State>(states.size());
    // Each state gets its name and hash before any body is read, so a transition can lead to a
    // state further down.
    for (size_t i = 0; i < states.size(); ++i) layer.states[i] = {states[i].Key(), AnimatorId(states[i].Key()).hash};
    for (const Reader& state : states) ReadState(controller, layer, state);
    for (const Reader& transition : OneOrMany(reader.Find("any"))) {
        transition.AllowOnly({"to", "when", "fade", "restart"});
        layer.anyTransitions.push_back(ReadTransition(controller, layer, transition));
    }
    return layer;
}

std::shared_ptr<Controller> Build(const Reader& reader) {
    reader.AllowOnly({"parameters", "layers", "clips", "poses"});
    auto controller = std::make_shared<Controller>();
    if (const std::optional<Reader> parameters = reader.Find("parameters")) {
        for (const Reader& member : parameters->Members()) controller->parameters.push_back(ReadParameter(member));
    }
    for (const Reader& layer : reader["layers"].Items()) controller->layers.push_back(ReadLayer(*controller, layer));
    return controller;
}

}  // namespace

// A text reader names a file, whose controller is built once, kept in the map and shared by later
// loads of that name; anything else is an inline description, built anew on each call.
std::shared_ptr<AnimatorController> AnimatorController::Load(const Reader& reader) {
    if (!reader.IsText()) return Build(reader);
    static std::map<std::string, std::shared_ptr<AnimatorController>> loaded;
    const std::string file = "animators/" + reader.Text() + ".json";
    if (!Content::Exists(file)) reader.Fail("there is no " + file);
    // The entry starts out null and is filled only once Build returns, so a build that does not
    // finish is tried again next time.
    std::shared_ptr<AnimatorController>& controller = loaded[file];
    if (!controller) controller = Build(Content::Open(file));
    return controller;
}

}  // namespace qh
