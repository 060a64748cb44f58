/*
 * Changes how a target looks over a tween's time: its alpha, its colour, how far it is dissolved
 * or how it glows. Each node overrides StartTween, where it sets the change going and returns the
 * status with which the flow waits for it. The alpha nodes share one helper that chooses between a
 * text and a whole object. The dissolve and the flash instead write a material property from a
 * callback of their own, which holds the material for as long as the tween needs it.
 */
#include "engine/render/text/text_mesh.h"
#include "game/core/gamma.h"
#include "game/core/tween_extension.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"

namespace qh::ActionFlowData {
namespace {

/// An object with a text of its own fades only that, and always from the alpha that it has.
void Fade(Object& object, std::optional<float> from, float to, const ActionTweenNode& node) {
    if (const Ref<TextMesh> text = object.GetComponent<TextMesh>()) {
        // The start alpha plays no part on this path: a fade from 0 to 1 on a text that already
        // stands at 1 shows no change.
        TweenExtension::setTextMesh(*text, to, node.tweenTime.Get()).SetEase(node.tweenType.Get());
    } else {
        TweenExtension::FadeAlpha(object, from, to, node.tweenTime.Get(), node.tweenType.Get());
    }
}

struct AlphaFadeTo : ActionTargetTweenNode {
    static void Describe(Type<AlphaFadeTo>& type) { QH_FIELDS(type.Base<ActionTargetTweenNode>(), toAlpha); }

    Status StartTween() override {
        Fade(Target(), std::nullopt, toAlpha, *this);
        return WaitForTween();
    }

    float toAlpha = 1.0f;
};

// Takes over the end alpha from its base but replaces StartTween outright, so just one tween is
// started.
struct AlphaFade : AlphaFadeTo {
    static void Describe(Type<AlphaFade>& type) { QH_FIELDS(type.Base<AlphaFadeTo>(), fromAlpha); }

    Status StartTween() override {
        Fade(Target(), fromAlpha, toAlpha, *this);
        return WaitForTween();
    }

    float fromAlpha = 0.0f;
};

struct AlphaFadeToMultiple : ActionTweenNode {
    static void Describe(Type<AlphaFadeToMultiple>& type) { QH_FIELDS(type.Base<ActionTweenNode>(), targets, toAlpha); }

    Status StartTween() override {
        for (const Ref<Object>& target : targets) {
            // Empty entries are passed over. The others fade side by side over the same time, so
            // the single wait below serves for the whole list.
            if (target) Fade(*target, std::nullopt, toAlpha, *this);
        }
        return WaitForTween();
    }

    std::vector<Ref<Object>> targets;
    float toAlpha = 1.0f;
};

struct ColorFade : ActionTargetTweenNode {
    static void Describe(Type<ColorFade>& type) { QH_FIELDS(type.Base<ActionTargetTweenNode>(), toColor); }

    Status StartTween() override {
        TweenExtension::FadeColor(Target(), toColor.Get(), tweenTime.Get(), tweenType.Get());
        return WaitForTween();
    }

    Bindable<Color> toColor{kWhite};
};

/// Gives all the target's renderers one material, a copy of the first that it ever met, and dissolves that.
struct Dissolve : ActionTargetTweenNode {
    enum class DissolveMode { DissolveIn, DissolveOut };

    static void Describe(Type<Dissolve>& type) { QH_FIELDS(type.Base<ActionTargetTweenNode>(), mode); }

    Status StartTween() override {
        for (const Ref<Renderer>& renderer : Target().GetComponentsInChildren<Renderer>()) {
            if (!material) material = renderer->OwnMaterial();
            // With one material for all, a single write per step reaches every renderer. The
            // materials they had before are replaced and not put back.
            renderer->SetSharedMaterial(material);
        }
        // A target without renderers, when no earlier run has left a material, has nothing to
        // dissolve, but the node still goes into its wait.
        if (!material) return WaitForTween();
        // Captures the shared pointer by value, so the material stays alive for the tween whatever
        // becomes of the node.
        const auto step = [material = material](float amount) { material->SetFloat("_Dissolve", amount); };
        // Dissolving in goes from 1 to 0 and dissolving out from 0 to 1, so the end is always 1 -
        // from.
        const float from = mode == DissolveMode::DissolveIn ? 1.0f : 0.0f;
        // Sets the start amount at once, or the material would keep the amount of its last run
        // until the tween's first step.
        step(from);
        return WaitForTween(Tweens::Value(Target(), from, 1.0f - from, tweenTime.Get(), {&Target(), step}));
    }

    DissolveMode mode = DissolveMode::DissolveIn;
    // Kept between runs, so a later run goes on with the same copy and does not make another.
    std::shared_ptr<Material> material;
};

/// Lights the target's own renderer up and lets it go dark again, each over the tween's time.
struct FlashEmissive : ActionTargetTweenNode {
    static void Describe(Type<FlashEmissive>& type) {
        QH_FIELDS(type.Base<ActionTargetTweenNode>(), emissiveValue, emissiveColor);
    }

    Status StartTween() override {
        if (const Ref<Renderer> renderer = Target().GetComponent<Renderer>()) {
            // Material and colour are copied into the callback because the tween outlives this
            // call; a change to emissiveColor takes effect with the next flash. The value is
            // converted to gamma before it scales the colour.
            const auto step = [material = renderer->OwnMaterial(), color = emissiveColor](float value) {
                material->SetColor("_EmissionColor", color * LinearToGamma(value));
            };
            // Goes up to emissiveValue and back to 0.001, so the material ends almost dark and not
            // with the emission it had before.
            Tweens::Value(Target(), 0.001f, emissiveValue, tweenTime.Get(), {&Target(), step})
                .SetEase(tweenType.Get())
                .SetPingPong(1);
        }
        // There and back takes two tween times: 0.5 seconds each way is a wait of 1. The wait is
        // the same when there is no renderer to light.
        return WaitFor(2.0f * tweenTime.Get());
    }

    float emissiveValue = 0.97f;
    Color emissiveColor = kRed;
};

}  // namespace

void RegisterFadeNodes() {
    RegisterNodes<AlphaFade, AlphaFadeTo, AlphaFadeToMultiple, ColorFade, Dissolve, FlashEmissive>();
}

}  // namespace qh::ActionFlowData
