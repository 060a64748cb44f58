#include "game/body/avatar_builder.h"
#include "game/body/character_builder.h"
#include "game/body/character_flex.h"
#include "game/body/eyes.h"
#include "game/registration.h"

namespace qh {

void RegisterBodyTypes() {
    Types::Register<CharacterBuilder, AvatarBuilder, CharacterFlex, Eyes>();
}

}  // namespace qh
