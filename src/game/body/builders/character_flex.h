#pragma once

#include "engine/base/enum.h"
#include "engine/scene/component.h"

namespace qh {

/// Marks a part of a model that hangs loose (cloth, hair, a noose, a bandana), which a variation may wear.
class CharacterFlex : public Component {
public:
    /// Flags.
    enum class FlexComponent { None = 0, Cloth = 1, Hair = 2, Noose = 4, Bandana = 8 };

    static void Describe(Type<CharacterFlex>& type);

    /// Shows or hides the part's object.
    void SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

    FlexComponent flexComponent = FlexComponent::None;
};

/// Several kinds of loose part; content lists their names.
struct FlexComponents {
    static FlexComponents Read(const Reader& reader);

    /// Every part of a kind among these; a part of no kind always.
    bool Covers(CharacterFlex::FlexComponent kind) const { return (bits & int(kind)) == int(kind); }

    int bits = 0;
};

}  // namespace qh
