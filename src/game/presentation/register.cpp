/*
 * Hands the presentation types to the type registry in one function, with a call for each group of
 * related types. It keeps no state and creates no components itself. The types are template
 * arguments written by hand, so a new class stays out of these lists until it is named here, and a
 * deleted or renamed one stops the build until its entry is changed.
 */
#include "game/presentation/audio/ambience.h"
#include "game/presentation/audio/music_manager.h"
#include "game/presentation/audio/sound_helpers.h"
#include "game/presentation/camera/camera_switches.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/camera/follow_cameras.h"
#include "game/presentation/camera/game_camera.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/debug/debug_info_panel.h"
#include "game/presentation/debug/fps_graph.h"
#include "game/presentation/debug/lbe_debug.h"
#include "game/presentation/debug/test_scripts.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/presentation/effects/fx_emissive_pulse.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/presentation/effects/fx_motions.h"
#include "game/presentation/effects/item_highlight.h"
#include "game/presentation/effects/visual_states.h"
#include "game/presentation/light/dynamic_lighting.h"
#include "game/presentation/light/time_of_day.h"
#include "game/presentation/light/time_of_day_helpers.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/presentation/screen/screen_flash.h"
#include "game/presentation/screen/screen_fx.h"
#include "game/presentation/visibility/cullable_object.h"
#include "game/presentation/visibility/detail_system.h"
#include "game/presentation/visibility/network_emulation.h"
#include "game/presentation/visibility/occlusion_manager.h"
#include "game/presentation/visibility/occlusion_system.h"
#include "game/presentation/visibility/occlusion_zone.h"
#include "game/presentation/visibility/render_helpers.h"
#include "game/presentation/visibility/visibility_tools.h"
#include "game/registration.h"

namespace qh {

void RegisterPresentationTypes() {
    // ItemHighlightEffect also takes part in fades: ScreenFader::StartFade allows highlights on a
    // fade-in and forbids them on a fade-out.
    Types::Register<FXManager, EffectDefinitions, VisualStates, ItemHighlight, ItemHighlightEffect>();
    Types::Register<FXAutoRotate, FXEmissivePulse, FXSwing, FXSwing2>();
    Types::Register<CameraTracker, SceneCamera, DefaultCameraRig, GameCamera, VisTester>();
    Types::Register<SmoothFollowCamera, OrbitCamera, CameraFollow, CameraSwitcher, CameraSwitchTrigger>();
    Types::Register<MusicManager, AmbienceTracker, LoopingAmbienceEmitter>();
    Types::Register<SoundListPlayer, AudioBounceTrigger, AudioSnapshotTrigger, StartingAudioVolume>();
    // TimeOfDayFX leans on TimeOfDay for both its update event and the hour, and leaves its
    // components as they are while there is no instance. TimeOfDayProbes does not read the clock.
    Types::Register<TimeOfDay, TimeOfDayFX, TimeOfDayProbes>();
    Types::Register<DynamicLighting, LightSource, DynamicFlicker, DynamicSceneFlicker>();
    // ScreenFader and ScreenFlash draw from the render event of a camera on their own object, so
    // without one they show nothing. ScreenFX needs no camera, as it works through the render
    // settings and its lists of components.
    Types::Register<ScreenFader, ScreenFlash, ScreenFX>();
    // CullableObject enters itself with the OcclusionSystem instance when enabled; if there is
    // none at that moment, it stays unregistered.
    Types::Register<OcclusionSystem, OcclusionZone, OcclusionManager, OcclusionNode, CullableObject>();
    Types::Register<NetworkEmulation>();
    Types::Register<DetailSystem, MeshInstancer, RendererSortOrder, NavMeshRenderer>();
    Types::Register<FPSGraph, FPSExampleMultiCam, UIDemoDebugInfo, GameStatsUI>();
    Types::Register<DebugLaser, TestHandPose, TestPrefabInstantiator, TestSceneScript, LookAtTargetTEMP>();
    Types::Register<RoundtableDemo, ParticleTester, LBE_Debug>();
    Types::Register<BirdTest, BoneDebug, AnchorTest, DebugHandGestureUI, TestPrefabScript, ClickAndPlay>();
    Types::Register<PostFXTestBehaviour, ReproProjectSettings, HapticsTester, PlayAnimButton>();
}

}  // namespace qh
