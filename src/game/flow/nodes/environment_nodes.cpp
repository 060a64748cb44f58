/*
 * Lets a flow graph change the look of the scene and some device settings: ambient light, fog,
 * flares, sky, the hour of day, camera effects, clip planes and headset levels. The plain nodes do
 * their work in one OnExecute call and report completion or failure at once. The tween nodes work
 * through StartTween instead: they fix a start value, create a tween and return WaitForTween, and
 * the tween's callback then writes the value step by step. What they change lives in shared
 * objects such as RenderSettings, TimeOfDay and the main camera's components, so two nodes that
 * touch the same value overwrite each other.
 */
#include "engine/base/text/log.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/lighting.h"
#include "engine/render/effects/image_effects.h"
#include "engine/xr/headset.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/presentation/light/time_of_day.h"
#include "game/presentation/light/time_of_day_helpers.h"
#include "game/presentation/screen/screen_fader.h"

namespace qh::ActionFlowData {
namespace {

// Every change here is this client's own, and lasts until something else changes it or the scene loads again.

/// Blends from the values on the first run to the targets, which are read again at each step; the tween runs on to
/// its end after the node has completed. `Derived::kOnUpdate` takes each step's eased fraction.
template <class Derived>
struct BlendNode : ActionTweenNode {
    // The derived node must supply TakeStart and kOnUpdate. Both are reached through the static
    // cast, without virtual calls, so a derived type that lacks one fails to compile.
    Status StartTween() override {
        Derived& self = static_cast<Derived&>(*this);
        // Must run before the tween is created, because each step blends from the values stored
        // here and not from the live setting, which the steps themselves keep changing.
        self.TakeStart();
        // The tween runs only over the fraction 0 to 1, so one tween can drive several values of
        // different types, as the fog node does with a colour and three floats.
        return WaitForTween(Tweens::Value(&Agent(), 0.0f, 1.0f, tweenTime.Get(),
                                          {this, [&self](float t) { (self.*Derived::kOnUpdate)(t); }}));
    }
};

// A straight line between the two: 0 gives `from`, 1 gives `to`. The fraction is not clamped, so a
// value outside 0 to 1 carries on past the ends.
Color Blend(Color from, Color to, float t) {
    return from + (to - from) * t;
}

// The same line for plain numbers. A fog end going from 400 to 200 is 400 + (200 - 400) * 0.25 =
// 350 at a quarter of the way.
float Blend(float from, float to, float t) {
    return from + (to - from) * t;
}

struct ChangeAmbientColor : BlendNode<ChangeAmbientColor> {
    static void Describe(Type<ChangeAmbientColor>& type) { QH_FIELDS(type.Base<ActionTweenNode>(), ambientColor); }

    // The start is read from `ambientAbove` alone, while each step writes through SetAmbientLight.
    void TakeStart() { startingAmbientColor = RenderSettings::Get().ambientAbove; }
    void OnAmbientUpdate(float t) {
        RenderSettings::Get().SetAmbientLight(Blend(startingAmbientColor, ambientColor.Get(), t));
    }
    // BlendNode finds the step method under this exact name. It uses the name only inside the body
    // of StartTween, which is compiled once this type is complete, so the constant can stand after
    // the method.
    static constexpr auto kOnUpdate = &ChangeAmbientColor::OnAmbientUpdate;

    Bindable<Color> ambientColor{kWhite};
    Color startingAmbientColor = kWhite;
};

// Moves the four fog values together on one fraction. The fog switch itself is not touched here;
// EnableFog sets that.
struct ChangeFogSettings : BlendNode<ChangeFogSettings> {
    static void Describe(Type<ChangeFogSettings>& type) {
        QH_FIELDS(type.Base<ActionTweenNode>(), fogColor, fogDensity, fogStartDistance, fogEndDistance);
    }

    void TakeStart() {
        // Reads all four values at one moment, so the blend begins from exactly the fog that is
        // set when the node starts, with no jump on the first step.
        const RenderSettings& settings = RenderSettings::Get();
        startingFogColor = settings.fogColor;
        startingFogDensity = settings.fogDensity;
        startingFogStartDistance = settings.fogStart;
        startingFogEndDistance = settings.fogEnd;
    }
    void OnFogUpdate(float t) {
        RenderSettings& settings = RenderSettings::Get();
        settings.fogColor = Blend(startingFogColor, fogColor.Get(), t);
        settings.fogDensity = Blend(startingFogDensity, fogDensity.Get(), t);
        settings.fogStart = Blend(startingFogStartDistance, fogStartDistance.Get(), t);
        settings.fogEnd = Blend(startingFogEndDistance, fogEndDistance.Get(), t);
    }
    static constexpr auto kOnUpdate = &ChangeFogSettings::OnFogUpdate;

    Bindable<Color> fogColor{kWhite};
    Bindable<float> fogDensity{0.2f};
    Bindable<float> fogStartDistance{25.0f};  ///< metres
    Bindable<float> fogEndDistance{400.0f};   ///< metres
    // The starting values are working state, left out of Describe. TakeStart overwrites these
    // defaults before the first step reads them.
    Color startingFogColor = kWhite;
    float startingFogDensity = 0.2f;
    float startingFogStartDistance = 25.0f;
    float startingFogEndDistance = 400.0f;
};

// Flips the switch and leaves the colour, density and distances alone, so fog that is turned on
// again comes back with the values last set.
struct EnableFog : ActionNode {
    static void Describe(Type<EnableFog>& type) { QH_FIELDS(type.Base<ActionNode>(), enabled); }

    Status OnExecute() override {
        RenderSettings::Get().fog = enabled.Get();
        return MarkCompleted();
    }

    Bindable<bool> enabled{true};
};

/// The fader keeps flares at most this strong when no fade shows, so later fades keep them off too.
struct EnableFlares : ActionNode {
    static void Describe(Type<EnableFlares>& type) { QH_FIELDS(type.Base<ActionNode>(), enable); }

    Status OnExecute() override {
        RenderSettings::Get().flareStrength = enable ? 1.0f : 0.0f;
        // Copies the strength just written above, so it has to stay after that line; the other way
        // round the fader would get the previous strength.
        ScreenFader::defaultFlareStrength = RenderSettings::Get().flareStrength;
        return MarkCompleted();
    }

    bool enable = true;
};

struct SetSkyBox : ActionNode {
    static void Describe(Type<SetSkyBox>& type) { QH_FIELDS(type.Base<ActionNode>(), skybox); }

    Status OnExecute() override {
        // Read once into a local, so that the pointer tested is the same one that is stored. An
        // empty material fails the node and leaves the current sky in place.
        std::shared_ptr<Material> sky = skybox.Get();
        if (!sky) return MarkFailure();
        RenderSettings::Get().sky = std::move(sky);
        return MarkCompleted();
    }

    Bindable<std::shared_ptr<Material>> skybox = Bindable<std::shared_ptr<Material>>::Unset();
};

// The day cycle of the scene's time of day; hours from 0 to 24.

struct SetTimeOfDay : ActionNode {
    static void Describe(Type<SetTimeOfDay>& type) { QH_FIELDS(type.Base<ActionNode>(), currentTime); }

    Status OnExecute() override {
        TimeOfDay::Instance()->SetTimeOfDay(currentTime.Get());
        return MarkCompleted();
    }

    Bindable<float> currentTime = 12.0f;  ///< hours
};

struct SetLengthOfDay : ActionNode {
    static void Describe(Type<SetLengthOfDay>& type) { QH_FIELDS(type.Base<ActionNode>(), dayLengthInMinutes); }

    Status OnExecute() override {
        TimeOfDay::Instance()->SetLengthOfDay(dayLengthInMinutes.Get());
        return MarkCompleted();
    }

    // With 2 minutes, 24 hours pass in 120 real seconds, which is 12 hours a minute or one hour
    // every 5 seconds.
    Bindable<float> dayLengthInMinutes{2.0f};  ///< real minutes for a whole day
};

/// Straight from the current hour to the target, never across midnight.
struct LerpTimeOfDay : ActionTweenNode {
    static void Describe(Type<LerpTimeOfDay>& type) { QH_FIELDS(type.Base<ActionTweenNode>(), toTime); }

    Status StartTween() override {
        const Ref<TimeOfDay> day = TimeOfDay::Instance();
        // Stops a blend still running on the day's object, so that an earlier LerpTimeOfDay does
        // not go on writing the hour alongside this one. It must come before the new tween, which
        // is placed on the same object and would otherwise be cancelled too.
        Tweens::Cancel(&day->GetObject());
        // The tween carries hours directly, not a fraction, and its target is read once here. From
        // 22 to 6 it runs backwards by way of 14, since nothing wraps at 24. The callback holds
        // its own copy of the reference, because the local one is gone by the time the steps run.
        return WaitForTween(Tweens::Value(&day->GetObject(), day->GetTimeOfDay(), toTime.Get(), tweenTime.Get(),
                                          {day.Get(), [day](float hours) { day->SetTimeOfDay(hours); }}));
    }

    Bindable<float> toTime{22.0f};  ///< hours
};

// Passes the switch on to EnableUpdates and sets no hour itself.
struct EnableTimeOfDay : ActionNode {
    static void Describe(Type<EnableTimeOfDay>& type) { QH_FIELDS(type.Base<ActionNode>(), enable); }

    Status OnExecute() override {
        TimeOfDay::Instance()->EnableUpdates(enable);
        return MarkCompleted();
    }

    bool enable = true;
};

struct RegenLightProbes : ActionNode {
    Status OnExecute() override {
        const Ref<TimeOfDay> day = TimeOfDay::Instance();
        // A scene without a time of day, or one without light probes, has nothing to do here, and
        // the node still completes so that the flow goes on.
        if (day && day->theLightProbes) day->theLightProbes->RegenLightProbes();
        return MarkCompleted();
    }
};

// The main camera's picture effects.

template <class Effect>
Ref<Effect> MainCameraEffect() {
    const Ref<Camera> camera = CameraTracker::main();
    // Null means either that there is no main camera or that it lacks the effect. A caller that
    // wants to tell the two apart has to test the camera itself, as ModifyDof does.
    return camera ? camera->GetComponent<Effect>() : nullptr;
}

/// Sets an effect of the main camera to the start value, on or off; while it is on, blends it to the end, keeping it
/// on at each step.
struct EffectBlendNode : ActionTweenNode {
    // Inside this type and those derived from it, this name hides the free Blend functions above.
    // `apply` writes the one value that is blended, so the same code serves different effects.
    template <class Effect, class Apply>
    Status Blend(Ref<Effect> effect, bool enable, float from, float to, Apply apply) {
        // The start value goes in before the effect is switched on, so the effect does not come on
        // with a value left from an earlier use.
        apply(*effect, from);
        effect->SetEnabled(enable);
        // An effect that is being switched off keeps the start value, and no tween is created for
        // it.
        if (!enable || tweenTime.Get() <= 0.0f) return WaitForTween();
        // The callback copies both the effect reference and `apply`, since the arguments of this
        // call no longer exist when the steps run.
        return WaitForTween(
            Tweens::Value(&effect->GetObject(), from, to, tweenTime.Get(), {effect.Get(), [effect, apply](float value) {
                                                                                apply(*effect, value);
                                                                                // If something else switches the effect off during
                                                                                // the blend, the next step turns it back on.
                                                                                effect->SetEnabled(true);
                                                                            }}));
    }
};

/// Grades the main camera's picture through a table, its share blended from the start to the end.
struct ModifyLut : EffectBlendNode {
    static void Describe(Type<ModifyLut>& type) {
        QH_FIELDS(type.Base<ActionTweenNode>(), enableLut, lutTexture, lutContributionStart, lutContributionEnd);
    }

    // Both checks come before any change, so a failed run leaves the grading as it was. A table is
    // required even when enableLut is false.
    Status StartTween() override {
        const Ref<ColorLookup> lookup = MainCameraEffect<ColorLookup>();
        if (!lookup) {
            Log::Error("[ModifyLut] failed to find postprocessing or postprocessing profile");
            return MarkFailure();
        }
        std::shared_ptr<Texture> table = lutTexture.Get();
        if (!table) {
            Log::Error("[ModifyLut] null lut texture");
            return MarkFailure();
        }
        // The table is swapped before Blend enables the effect; otherwise the picture could be
        // graded with the old table first.
        lookup->table = std::move(table);
        return Blend(lookup, enableLut.Get(), lutContributionStart.Get(), lutContributionEnd.Get(),
                     [](ColorLookup& effect, float share) { effect.contribution = share; });
    }

    Bindable<bool> enableLut = Bindable<bool>::Unset();
    Bindable<std::shared_ptr<Texture>> lutTexture = Bindable<std::shared_ptr<Texture>>::Unset();
    Bindable<float> lutContributionStart = Bindable<float>::Unset();
    Bindable<float> lutContributionEnd = Bindable<float>::Unset();
};

/// Moves the main camera's focus from the start to the end; the rest of its depth of field stays as it was.
struct ModifyDof : EffectBlendNode {
    static void Describe(Type<ModifyDof>& type) {
        QH_FIELDS(type.Base<ActionTweenNode>(), enableDof, dofFocusDistanceStart, dofFocusDistanceEnd);
    }

    Status StartTween() override {
        // Tested separately so that a missing camera and a missing effect are logged as different
        // errors; MainCameraEffect returns null for both.
        if (!CameraTracker::main()) {
            Log::Error("[ModifyDof] failed to find postprocessing or postprocessing profile");
            return MarkFailure();
        }
        const Ref<DepthOfField> depth = MainCameraEffect<DepthOfField>();
        if (!depth) {
            Log::Error("[ModifyDof] profile must have a valid depth of field model");
            return MarkFailure();
        }
        // With the effect enabled, going from 1 to 5 metres passes through 3 metres when the
        // tween's value is halfway.
        return Blend(depth, enableDof.Get(), dofFocusDistanceStart.Get(), dofFocusDistanceEnd.Get(),
                     [](DepthOfField& effect, float metres) { effect.focusDistance = metres; });
    }

    Bindable<bool> enableDof = Bindable<bool>::Unset();
    Bindable<float> dofFocusDistanceStart = Bindable<float>::Unset();
    Bindable<float> dofFocusDistanceEnd = Bindable<float>::Unset();
};

/// Gives a scene camera's colour grading another table.
struct ChangeCameraLUT : ActionNode {
    static void Describe(Type<ChangeCameraLUT>& type) { QH_FIELDS(type.Base<ActionNode>(), cameraType, lutTex); }

    // Unlike ModifyLut, a missing camera, effect or table is passed over silently and the node
    // completes. The effect is searched for among the camera's children too, and its contribution
    // and on/off state are not changed.
    Status OnExecute() override {
        const Ref<SceneCamera> camera = SceneCamera::Find(cameraType);
        const Ref<ColorLookup> lookup = camera ? camera->GetComponentInChildren<ColorLookup>() : nullptr;
        // The table is copied, not moved, so the node keeps it and can run again.
        if (lookup && lutTex) lookup->table = lutTex;
        return MarkCompleted();
    }

    CameraType cameraType = CameraType::Main;
    std::shared_ptr<Texture> lutTex;
};

// The camera, quality and the headset.

struct SetClipPlanes : ActionNode {
    static void Describe(Type<SetClipPlanes>& type) { QH_FIELDS(type.Base<ActionNode>(), nearClipPlane, farClipPlane); }

    Status OnExecute() override {
        const Ref<Camera> camera = CameraTracker::main();
        // Tested before either plane is written, so a failure leaves both planes as they were.
        if (!CameraTracker::IsValid() || !camera) {
            Log::Error("[SetClipPlanes] Error missing the CameraTracker component on the camera rig!");
            return MarkFailure();
        }
        camera->nearClip = nearClipPlane;
        camera->farClip = farClipPlane;
        return MarkCompleted();
    }

    float nearClipPlane = 0.1f;    ///< metres
    float farClipPlane = 1000.0f;  ///< metres
};

struct SetPixelLightCount : ActionNode {
    static void Describe(Type<SetPixelLightCount>& type) { QH_FIELDS(type.Base<ActionNode>(), pixelLightCount); }

    Status OnExecute() override {
        Log::Info("[SetPixelLightCount] Setting count to: {}", pixelLightCount);
        RenderSettings::Get().pixelLightCount = pixelLightCount;
        return MarkCompleted();
    }

    int pixelLightCount = 1;
};

struct SetCpuSpeeds : ActionNode {
    static void Describe(Type<SetCpuSpeeds>& type) { QH_FIELDS(type.Base<ActionNode>(), cpuLevel, gpuLevel); }

    Status OnExecute() override {
        // Without a connected headset the levels are skipped and the node still completes, so the
        // same flow can run with or without one.
        if (Headset::IsConnected()) {
            Headset::Settings().cpuLevel = cpuLevel;
            Headset::Settings().gpuLevel = gpuLevel;
        }
        return MarkCompleted();
    }

    int cpuLevel = 1;
    int gpuLevel = 1;
};

struct HideDecals : ActionNode {
    Status OnExecute() override {
        FXManager::HideAllDecals();
        return MarkCompleted();
    }
};

}  // namespace

void RegisterEnvironmentNodes() {
    // The node types sit in an unnamed namespace and cannot be named from another file, so a new
    // node has to be added to this list. The helper bases BlendNode and EffectBlendNode are not
    // listed.
    RegisterNodes<ChangeAmbientColor, ChangeFogSettings, EnableFog, EnableFlares, SetSkyBox, SetTimeOfDay,
                  SetLengthOfDay, LerpTimeOfDay, EnableTimeOfDay, SetClipPlanes, SetPixelLightCount, SetCpuSpeeds,
                  HideDecals, RegenLightProbes, ModifyLut, ModifyDof, ChangeCameraLUT>();
}

}  // namespace qh::ActionFlowData
