/*
 * Translates button names into queries to `Controllers`, for callers that know a button only by
 * its name. Names must match exactly, case included: "Brake" asks the right controller, "brake"
 * gives false.
 */
#include "engine/xr/named_buttons.h"

#include "engine/xr/controllers.h"

namespace qh {

bool NamedButtons::WentDown(std::string_view name) {
    if (name == "Accelerator") return Controllers::WentDown(Controller::Right, Button::One);
    if (name == "Brake") return Controllers::WentDown(Controller::Right, Button::Two);
    if (name == "Attack") return Controllers::WentDown(Controller::Left, Button::One);
    if (name == "ResetPosition") return Controllers::WentDown(Controller::Left, Button::Two);
    if (name == "ShowInventory") return Controllers::WentDown(Controller::Left, Button::Start);
    return false;
}

}  // namespace qh
