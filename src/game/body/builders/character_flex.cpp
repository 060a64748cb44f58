/*
 * Loads a part's kind, and ORs a list of kinds into one set of bits: Cloth and Noose give 5.
 */
#include "game/body/builders/character_flex.h"

#include "engine/scene/types/reader.h"

namespace qh {

void CharacterFlex::Describe(Type<CharacterFlex>& type) {
    QH_FIELDS(type, flexComponent);
}

FlexComponents FlexComponents::Read(const Reader& reader) {
    FlexComponents kinds;
    for (const Reader& item : reader.Items()) kinds.bits |= int(item.As<CharacterFlex::FlexComponent>());
    return kinds;
}

}  // namespace qh
