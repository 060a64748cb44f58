/*
 * Ties each playable character to a block of variation numbers and works out looks from the number
 * itself. The hundreds pick the character, the tens digit the model and the units digit the skin,
 * while kFamilies supplies the bounds, the first base and the sex. GetCharacterFromVariation gives
 * the outlaw for a number that fits no family, whereas the setters refuse bad input and leave the
 * profile as it was. The selected character is held as encoded text, and the chosen variation as a
 * plain field of that character's record.
 */
#include "engine/base/text/log.h"
#include "game/app/profile/crypto.h"
#include "game/app/profile/player_profile.h"

namespace qh {
namespace {

using Character = PlayerProfile::Character;

struct Family {
    CharacterVariation first;
    CharacterVariation last;
    CharacterBase firstBase;
    bool isFemale;
};

// By Character.
constexpr Family kFamilies[] = {
    {CharacterVariation::Outlaw_01, CharacterVariation::Outlaw_05a, CharacterBase::Outlaw_01, false},
    {CharacterVariation::Sheriff_01, CharacterVariation::Sheriff_05a, CharacterBase::Sheriff_01, true},
    {CharacterVariation::Gunsmith_01, CharacterVariation::Gunsmith_03a, CharacterBase::Gunsmith_01, false},
    {CharacterVariation::Spirit_01, CharacterVariation::Spirit_03a, CharacterBase::Spirit_01, true},
    {CharacterVariation::Widow_01, CharacterVariation::Widow_03, CharacterBase::Widow_01, true},
    {CharacterVariation::Spirit_Male_01, CharacterVariation::Spirit_Male_03, CharacterBase::Spirit_Male_01, false},
    {CharacterVariation::Kestrune_Male_01, CharacterVariation::Kestrune_Male_01c,
     CharacterBase::Kestrune_Player_Male_01, false},
    {CharacterVariation::Kestrune_Female_01, CharacterVariation::Kestrune_Female_01c,
     CharacterBase::Kestrune_Player_Female_01, true},
};

bool IsPlayable(Character character) {
    // Both ends are tested because the value may come from arithmetic that goes below zero, and it
    // becomes an index into kFamilies.
    return character >= Character::Outlaw && character < Character::Max;
}

/// A variation that does not exist is shown as the first outlaw.
CharacterVariation Existing(CharacterVariation variation) {
    const bool exists = variation != CharacterVariation::Undefined && IsEnumMember(variation);
    return exists ? variation : CharacterVariation::Outlaw_01;
}

const Family& FamilyOf(CharacterVariation variation) {
    return At(kFamilies, PlayerProfile::GetCharacterFromVariation(variation));
}

}  // namespace

// An unplayable character becomes the outlaw. The table is indexed with this->character, the
// corrected member, not the raw parameter, so character must stay declared before
// characterVariation.
PlayerProfile::CharacterType::CharacterType(Character character)
    : SerializationBase(MakeFourCC('C', 'H', 'T', 'P'), VERSION),
      character(IsPlayable(character) ? character : Character::Outlaw),
      characterVariation(At(kFamilies, this->character).first) {}

bool PlayerProfile::SetSelectedCharacter(Character character) {
    if (!IsPlayable(character)) return false;
    selectedCharacterObfuscated = Crypto::GetBase64StringFromEnum(character);
    return true;
}

Character PlayerProfile::GetSelectedCharacter() const {
    return Crypto::GetEnumFromBase64String<Character>(selectedCharacterObfuscated);
}

bool PlayerProfile::SetCharacterVariation(Character character, CharacterVariation variation) {
    if (!ValidateVariation(character, variation)) {
        Log::Error("[PlayerProfile] Invalid character ({}) and variation ({}) combination!", EnumName(character),
                   EnumName(variation));
        return false;
    }
    At(characters, character).characterVariation = variation;
    // Raised after the store, so a listener that reads the profile back finds the new variation.
    OnAvatarSelectionUpdated.Raise(character, variation);
    return true;
}

CharacterVariation PlayerProfile::GetCharacterVariation(Character character) const {
    return IsPlayable(character) ? At(characters, character).characterVariation : CharacterVariation::Outlaw_01;
}

bool PlayerProfile::ValidateVariation(Character character, CharacterVariation variation) {
    if (!IsPlayable(character)) return false;
    const Family& family = At(kFamilies, character);
    // A test of the numeric range alone, so a family's variations must stay contiguous and apart
    // from those of other families.
    return variation >= family.first && variation <= family.last;
}

Character PlayerProfile::GetCharacterFromVariation(CharacterVariation variation) {
    // For example, 213 gives 213 / 100 - 1 = 1, the second character. Numbers below 100 give -1 or
    // less, which ValidateVariation refuses.
    const auto character = static_cast<Character>(static_cast<int>(variation) / 100 - 1);
    return ValidateVariation(character, variation) ? character : Character::Outlaw;
}

CharacterBase PlayerProfile::GetBaseCharacter(CharacterVariation variation) {
    variation = Existing(variation);
    // The tens digit counts on from the family's first base: 213 gives model 1, the base after
    // firstBase. The bases of a family must therefore be consecutive in CharacterBase.
    const int model = static_cast<int>(variation) % 100 / 10;
    return static_cast<CharacterBase>(static_cast<int>(FamilyOf(variation).firstBase) + model);
}

std::string PlayerProfile::GetBaseCharacterPrefab(CharacterVariation variation) {
    return FamilyOf(Existing(variation)).isFemale ? "Player/Player_Female" : "Player/Player_Male";
}

int PlayerProfile::GetSkinForCharacterVariation(CharacterVariation variation) {
    // The remainder takes the sign of the number, so a negative variation needs abs to give a skin
    // from 0 to 9.
    return std::abs(static_cast<int>(variation) % 10);
}

}  // namespace qh
