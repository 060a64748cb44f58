#pragma once

#include <cstdint>

namespace qh::protocol {

enum class Delivery : uint8_t {
    Reliable,    ///< once, and in order
    Unreliable,  ///< at most once, and never held up by anything that was lost
};

/// Why a connection ended.
enum class DisconnectCause {
    None = 0,
    ExceptionOnConnect = 1,  ///< nothing answered at that address
    Exception = 2,           ///< the other end sent something malformed
    ServerTimeout = 3,       ///< the server stopped hearing this client
    ClientTimeout = 4,       ///< this client stopped hearing the server
    DisconnectByServerLogic = 5,
    DisconnectByServerReasonUnknown = 6,
    InvalidAuthentication = 7,
    CustomAuthenticationFailed = 8,
    AuthenticationTicketExpired = 9,
    MaxCcuReached = 10,
    InvalidRegion = 11,
    OperationNotAllowedInCurrentState = 12,
    DisconnectByClientLogic = 13,
};

}  // namespace qh::protocol
