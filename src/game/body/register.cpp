/*
 * Makes the body code's component types known to the type system in a single call. The types are
 * passed as template arguments, so the header of each is included above.
 */
#include "game/body/avatar_body.h"
#include "game/body/avatar_body_mock.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/builders/character_builder.h"
#include "game/body/builders/character_flex.h"
#include "game/body/death_procedures.h"
#include "game/body/eyes.h"
#include "game/body/first_person/arm_rig_parent.h"
#include "game/body/first_person/hand_bones.h"
#include "game/body/first_person/rigidbone.h"
#include "game/body/hit_weight_blend.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/body/legs/body_culling.h"
#include "game/body/muscle_id.h"
#include "game/body/orientation_remote_ik.h"
#include "game/body/prop.h"
#include "game/body/props/hat.h"
#include "game/body/props/magic_hands.h"
#include "game/body/tracked/tracked_body_holster.h"
#include "game/registration.h"

namespace qh {

void RegisterBodyTypes() {
    // Prop is abstract, with three pure virtual methods, yet is registered too: Hat names it as
    // its base in Describe, and it comes in an earlier call than Hat.
    Types::Register<AvatarBody, Prop, HitWeightBlend, DeathProcedures, MuscleID>();
    Types::Register<BodyAnimatedLocomotion, BodyCulling, OrientationRemoteIK, ArmRigParent, HandBones, Rigidbone>();
    Types::Register<Hat, MagicHands, TrackedBodyHolster, AvatarBodyMock>();
    Types::Register<CharacterBuilder, AvatarBuilder, CharacterFlex, Eyes>();
}

}  // namespace qh
