#pragma once

#include <array>

#include "engine/scene/component.h"

namespace qh {

class Camera;
class Material;
class Shader;

enum class Fade { In, Out };
/// Who wants the view darkened. MaxOverlays is their number.
enum class FadeOverlay { Main, VirtualFence, FenceTrigger, GlobalPause, MaxOverlays };

/// Darkens the camera on its object by the strongest overlay; all faders share the overlays. Fades run on real time,
/// and take the master volume and the lens flares with them.
class ScreenFader : public Component {
public:
    static void Describe(Type<ScreenFader>& type);

    /// On every enabled fader that is not controlled directly. Each draws in its own colour whatever `color` is, only
    /// a fade-in is delayed, and a fade of no time does nothing.
    static void StartFade(Fade inOut, Color color, float timeSecs, float delaySecs = 0.0f, bool updateVolume = true);
    /// The same on this fader alone, which must be controlled directly.
    void DirectFade(Fade inOut, Color color, float timeSecs, float delaySecs = 0.0f, bool updateVolume = true);
    void SetDirectControl(bool directControl) { isControlledDirectly = directControl; }

    static void SetOverride(FadeOverlay fadeOverlay, float alpha);
    static float GetOverride(FadeOverlay fadeOverlay);
    static void ResetFades() { SetOverride(FadeOverlay::Main, 0.0f); }
    static float GetMaxAlpha();

    /// Keeps the view dark and the loading camera up, for a journey through several scenes.
    static inline bool disableFadeIn = false;
    /// What the level wants when no fade dims the flares.
    static inline float defaultFlareStrength = 1.0f;

    Color fadeColor = kBlack;
    std::shared_ptr<Shader> fadeShader;
    float delayBeforeFadeIn = 0.0f;  ///< kept with the scene; the opening fade waits a fixed time
    bool fadeOutOnStart = true;      ///< starts dark
    bool fadeAudioOnStart = true;    ///< and then silent too
    bool autoFadeIn = true;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Begin(Fade inOut, float timeSecs, float delaySecs, bool updateVolume);
    Routine FadeIn(float timeSecs, float delaySecs, bool updateVolume);
    Routine FadeOut(float timeSecs, bool updateVolume);
    void Draw(Camera&);
    void DimFlares(float alpha) const;

    static inline std::array<float, size_t(FadeOverlay::MaxOverlays)> alphaLevels{};
    static inline std::vector<Ref<ScreenFader>> screenFaders;

    std::shared_ptr<Material> fadeMaterial;
    float flareStrength = 1.0f;
    bool isControlledDirectly = false;
};

}  // namespace qh
