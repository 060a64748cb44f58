#include "game/body/avatar_body.h"
#include "game/body/death_procedures.h"
#include "game/body/hit_weight_blend.h"
#include "game/body/muscle_id.h"
#include "game/body/prop.h"
#include "game/registration.h"

namespace qh {

void RegisterBodyTypes() {
    Types::Register<AvatarBody, Prop, HitWeightBlend, DeathProcedures, MuscleID>();
}

}  // namespace qh
