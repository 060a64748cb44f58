#pragma once

#include <source_location>

namespace qh {

/// Marks a body that is still to be written. It logs its place once, and is no fault.
void Unbuilt(std::source_location place = std::source_location::current());

/// How many different unbuilt places this process has reached.
int UnbuiltCount();

}  // namespace qh
