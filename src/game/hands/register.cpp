/*
 * Enters the types for hands, holsters, handles, pointers and triggers in the engine's type
 * registry, through one function that names each type as a template argument.
 */
#include "game/hands/grabbable.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/hand_layer_weights.h"
#include "game/hands/handles/crank.h"
#include "game/hands/handles/gate_handle.h"
#include "game/hands/handles/power_switch.h"
#include "game/hands/handles/rotating_handle.h"
#include "game/hands/handles/string_handle.h"
#include "game/hands/haptics_manager.h"
#include "game/hands/holster.h"
#include "game/hands/pointers/button_activated_animation.h"
#include "game/hands/pointers/camera_recenter_node.h"
#include "game/hands/pointers/finger_tip.h"
#include "game/hands/pointers/hand_trigger.h"
#include "game/hands/pointers/hand_volume.h"
#include "game/hands/pointers/input_handler.h"
#include "game/hands/pointers/laser_pointer.h"
#include "game/hands/pointers/teleport_pointer.h"
#include "game/hands/pointers/virtual_fence.h"
#include "game/registration.h"

namespace qh {

// A type added here must also be declared by one of the headers above. Several have no header of
// their own name in that list, such as SlidingHandle, SupportHandle and HolsterParent, and come in
// through another type's header, so an include that looks unneeded may still be what declares
// them.
void RegisterHandsTypes() {
    Types::Register<AttachPoint, Hand, Holster, HolsterParent, Grabbable, HandController, HapticsManager>();
    Types::Register<HandLayerWeights, HandPoseLayerWeights, HandPositionUI, OrientationGestureRecognizer>();
    Types::Register<GrabbableHandle, SlidingHandle, ReloadHandle, RotatingHandle, GateHandle>();
    Types::Register<Crank, PowerSwitch, StringHandle, SupportHandle>();
    Types::Register<TeleportPointer, VirtualFence, LaserPointer, FingerTip, CameraRecenterNode>();
    Types::Register<HandTrigger, HandVolume, ButtonActivatedAnimation, InputHandler>();
}

}  // namespace qh
