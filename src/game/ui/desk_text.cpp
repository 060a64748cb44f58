/*
 * On each enable, puts its text on the same object's text mesh if the desk simulator is in use.
 */
#include "game/ui/desk_text.h"

#include "engine/render/text/text_mesh.h"
#include "engine/xr/desk_simulator.h"

namespace qh {

void DeskText::Describe(Type<DeskText>& type) {
    QH_FIELDS(type, text);
}

void DeskText::OnEnable() {
    if (!DeskSimulator::InUse()) return;
    if (const Ref<TextMesh> mesh = GetComponent<TextMesh>()) mesh->SetText(text);
}

}  // namespace qh
