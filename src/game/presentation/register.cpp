#include "game/presentation/audio/ambience.h"
#include "game/presentation/audio/music_manager.h"
#include "game/presentation/audio/sound_helpers.h"
#include "game/presentation/camera/camera_switches.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/camera/follow_cameras.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/presentation/effects/fx_emissive_pulse.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/presentation/effects/fx_motions.h"
#include "game/presentation/effects/item_highlight.h"
#include "game/presentation/effects/visual_states.h"
#include "game/registration.h"

namespace qh {

void RegisterPresentationTypes() {
    Types::Register<FXManager, EffectDefinitions, VisualStates, ItemHighlight, ItemHighlightEffect>();
    Types::Register<FXAutoRotate, FXEmissivePulse, FXSwing, FXSwing2>();
    Types::Register<CameraTracker, SceneCamera, DefaultCameraRig>();
    Types::Register<SmoothFollowCamera, OrbitCamera, CameraFollow, CameraSwitcher, CameraSwitchTrigger>();
    Types::Register<MusicManager, AmbienceTracker, LoopingAmbienceEmitter>();
    Types::Register<SoundListPlayer, AudioBounceTrigger, AudioSnapshotTrigger, StartingAudioVolume>();
}

}  // namespace qh
