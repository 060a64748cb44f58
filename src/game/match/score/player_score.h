#pragma once

#include "engine/scene/component.h"

namespace qh {

class TextMesh;

/// One player's row of a kill-race scoreboard.
class PlayerScore : public Component {
public:
    static void Describe(Type<PlayerScore>& type);

    Ref<TextMesh> name;
    Ref<TextMesh> kills;
    Ref<TextMesh> deaths;
};

/// One player's row of a scoreboard that counts points.
class PlayerScore_PointsScore : public Component {
public:
    static void Describe(Type<PlayerScore_PointsScore>& type);

    Ref<TextMesh> name;
    Ref<TextMesh> score;
};

}  // namespace qh
