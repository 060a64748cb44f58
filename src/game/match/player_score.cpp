/*
 * Lists the fields of two kinds of score row under text keys: a name with kills and deaths, or
 * with one score.
 */
#include "game/match/player_score.h"

#include "engine/render/text/text_mesh.h"

namespace qh {

void PlayerScore::Describe(Type<PlayerScore>& type) {
    type.Field("name", &PlayerScore::name).Field("kills", &PlayerScore::kills).Field("deaths", &PlayerScore::deaths);
}

void PlayerScore_PointsScore::Describe(Type<PlayerScore_PointsScore>& type) {
    type.Field("name", &PlayerScore_PointsScore::name).Field("score", &PlayerScore_PointsScore::score);
}

}  // namespace qh
