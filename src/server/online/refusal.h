#pragma once

#include <stdexcept>

namespace qh::server {

/// Ends a request of the online service, before it has changed anything. Its text is the reply's error.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void Require(bool holds, const char* otherwise) {
    if (!holds) throw Refusal(otherwise);
}

}  // namespace qh::server
