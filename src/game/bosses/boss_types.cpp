/*
 * Turns authored text into the small value types that bosses share. Behaviour types have their own
 * table of names here, because their numbers are widely spread, and a reference is resolved
 * against it by name or by number. The other functions only list the fields that content may set.
 */
#include "game/bosses/boss_types.h"

#include <array>
#include <utility>

#include "engine/base/text/log.h"
#include "engine/scene/types/reader.h"

namespace qh {

namespace {

// The behaviour types lie too far apart for the engine's enumeration names, so content names them through this.
constexpr std::array<std::pair<std::string_view, EBossBehaviorType>, 18> kBehaviorNames{{
    {"None", EBossBehaviorType::None},
    {"Undefined", EBossBehaviorType::Undefined},
    {"HordeBonus", EBossBehaviorType::HordeBonus},
    {"HordeMineCart", EBossBehaviorType::HordeMineCart},
    {"HordeMineBarrel", EBossBehaviorType::HordeMineBarrel},
    {"WraithBehavior", EBossBehaviorType::WraithBehavior},
    {"NightmareWitchBehavior", EBossBehaviorType::NightmareWitchBehavior},
    {"BartenderBehavior", EBossBehaviorType::BartenderBehavior},
    {"PestilenceHorsemanBehavior", EBossBehaviorType::PestilenceHorsemanBehavior},
    {"FamineHorsemanBehavior", EBossBehaviorType::FamineHorsemanBehavior},
    {"DeathHorsemanBehavior", EBossBehaviorType::DeathHorsemanBehavior},
    {"WarHorsemanBehavior", EBossBehaviorType::WarHorsemanBehavior},
    {"ArmoredBossBehavior", EBossBehaviorType::ArmoredBossBehavior},
    {"DandyBossBehavior", EBossBehaviorType::DandyBossBehavior},
    {"JudgeBossBehavior", EBossBehaviorType::JudgeBossBehavior},
    {"ArmoredBossTargetBehavior", EBossBehaviorType::ArmoredBossTargetBehavior},
    {"DandyBossCloneBehavior", EBossBehaviorType::DandyBossCloneBehavior},
    {"SkeletonBruteBehavior", EBossBehaviorType::SkeletonBruteBehavior},
}};

}  // namespace

// Numbers lose their fraction before the lookup, so 2001.9 reads as 2001, and one that is not in
// the table, such as 4, is refused. Names must match in letter case. On failure the error names
// the file and the result is Undefined, which means no change, so loading goes on.
BossBehaviorRef BossBehaviorRef::Read(const Reader& reader) {
    if (reader.IsNumber()) {
        const int value = static_cast<int>(reader.Number());
        for (const auto& [name, type] : kBehaviorNames) {
            if (static_cast<int>(type) == value) return type;
        }
    } else if (reader.IsText()) {
        // A new behaviour type needs a row in the table as well as its enumerator, or neither its
        // name nor its number can be read.
        for (const auto& [name, type] : kBehaviorNames) {
            if (name == reader.Text()) return type;
        }
    }
    Log::Error("{}: no behaviour type of that name or number", reader.File());
    return {};
}

void AnimData::Describe(Type<AnimData>& type) {
    QH_FIELDS(type, Animation, Ease, NormalizedTime, Layer, LayerWeight, Restart);
}

const MotionModifiers MotionModifiers::Default{};

void MotionModifiers::Describe(Type<MotionModifiers>& type) {
    QH_FIELDS(type, GravityScalar);
}

}  // namespace qh
