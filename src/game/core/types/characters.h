/*
 * Numbers the characters' looks and the mesh sets that those looks are built on. The two enums
 * count differently, so going from a look to its set takes a mapping and not a cast or a division.
 * Neither has a member for 0, so a zeroed value names nothing.
 */
#pragma once

#include "engine/base/enum.h"

namespace qh {

/// One look of one character: the character's hundred, ten for each model, and one for each colouring.
enum class CharacterVariation {
    Undefined = -1,
    // The number is the sum of its parts: Outlaw_02a is 100 for the character, 10 for the second
    // model and 1 for the first recolouring, so 111.
    Outlaw_01 = 100,
    Outlaw_01a = 101,
    Outlaw_01b = 102,
    Outlaw_01c = 103,
    Outlaw_02 = 110,
    Outlaw_02a = 111,
    Outlaw_03 = 120,
    Outlaw_03a = 121,
    Outlaw_04 = 130,
    Outlaw_04a = 131,
    Outlaw_05 = 140,
    Outlaw_05a = 141,
    Sheriff_01 = 200,
    Sheriff_01a = 201,
    Sheriff_01b = 202,
    Sheriff_01c = 203,
    Sheriff_02 = 210,
    Sheriff_02a = 211,
    Sheriff_03 = 220,
    Sheriff_03a = 221,
    Sheriff_04 = 230,
    Sheriff_04a = 231,
    Sheriff_05 = 240,
    Sheriff_05a = 241,
    Gunsmith_01 = 300,
    Gunsmith_01a = 301,
    Gunsmith_02 = 310,
    Gunsmith_02a = 311,
    Gunsmith_03 = 320,
    Gunsmith_03a = 321,
    Spirit_01 = 400,
    Spirit_01a = 401,
    Spirit_02 = 410,
    Spirit_02a = 411,
    Spirit_03 = 420,
    Spirit_03a = 421,
    Widow_01 = 500,
    Widow_02 = 510,
    Widow_03 = 520,
    Spirit_Male_01 = 600,
    Spirit_Male_02 = 610,
    Spirit_Male_03 = 620,
    Kestrune_Male_01 = 700,
    Kestrune_Male_01a = 701,
    Kestrune_Male_01b = 702,
    Kestrune_Male_01c = 703,
    Kestrune_Female_01 = 800,
    Kestrune_Female_01a = 801,
    Kestrune_Female_01b = 802,
    Kestrune_Female_01c = 803,
};

template <>
struct EnumRange<CharacterVariation> {
    // The range takes in Undefined and has gaps: 104 lies inside it and is no member. A member
    // numbered above 803 needs kLast raised with it.
    static constexpr int kFirst = -1;
    static constexpr int kLast = 803;
};

/// One set of meshes. The names are those of the sets' parent objects in a model.
enum class CharacterBase {
    Outlaw_01 = 1,
    Outlaw_02 = 2,
    Outlaw_03 = 3,
    Outlaw_04 = 4,
    Outlaw_05 = 5,
    // The same model has unrelated numbers in the two enums: Sheriff_03 is 12 here and 220 as its
    // plain look.
    Sheriff_01 = 10,
    Sheriff_02 = 11,
    Sheriff_03 = 12,
    Sheriff_04 = 13,
    Sheriff_05 = 14,
    Gunsmith_01 = 20,
    Gunsmith_02 = 21,
    Gunsmith_03 = 22,
    Spirit_01 = 30,
    Spirit_02 = 31,
    Spirit_03 = 32,
    Widow_01 = 40,
    Widow_02 = 41,
    Widow_03 = 42,
    Spirit_Male_01 = 50,
    Spirit_Male_02 = 51,
    Spirit_Male_03 = 52,
    // This name has Player in it and the matching look's name does not, so the two cannot be
    // paired by name alone.
    Kestrune_Player_Male_01 = 60,
    Kestrune_Player_Female_01 = 70,
};

}  // namespace qh
