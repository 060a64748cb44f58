/*
 * Lists the text meshes of two kinds of scoreboard row as described fields; no scoring happens
 * here.
 */
#include "game/match/score/player_score.h"

#include "engine/render/text/text_mesh.h"

namespace qh {

void PlayerScore::Describe(Type<PlayerScore>& type) {
    QH_FIELDS(type, name, kills, deaths);
}

void PlayerScore_PointsScore::Describe(Type<PlayerScore_PointsScore>& type) {
    QH_FIELDS(type, name, score);
}

}  // namespace qh
