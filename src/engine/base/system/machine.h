#pragma once

#include <string>

namespace qh {

/// What its user calls this computer or headset; empty when that cannot be learnt.
std::string MachineName();

}  // namespace qh
