#pragma once

#include <string_view>

namespace qh::NamedButtons {

/// "Accelerator", "Brake", "Attack" and "ResetPosition" are the controllers' A, B, X and Y, and "ShowInventory" the
/// left controller's menu button. Any other name gives false.
bool WentDown(std::string_view name);

}  // namespace qh::NamedButtons
