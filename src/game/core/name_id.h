#pragma once

#include <string_view>

namespace qh {

class Reader;

/// A hash of the exact text. Stored and sent ids depend on it, so it must never change.
int StringHash(std::string_view text);

/// The id of a name, whatever its letter case.
int NameId(std::string_view name);

/// Content gives an id as the name itself, or as the number.
int ReadNameId(const Reader& reader);

}  // namespace qh
