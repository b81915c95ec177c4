#include "core/backend/navigator.hpp"

#include <fmt/format.h>

#include "base/quoted.hpp"

namespace pennon_core {

std::string LoadError::display() const {
    switch (kind_) {
        case Kind::Cancelled: return "Load cancelled";
        case Kind::HttpNotOk: return "HTTP Status is not OK: " + payload_;
        case Kind::InvalidDomain: return "Domain resolution failure: " + payload_;
        case Kind::BlockedHost: return "Blocked host: " + payload_;
        case Kind::InvalidSwf: return "Invalid SWF: " + payload_;
        case Kind::InvalidBitmap: return "Invalid bitmap";
        case Kind::InvalidSound: return "Invalid sound: " + payload_;
        case Kind::UnexpectedData: return "Unexpected content of type " + payload_;
        case Kind::FetchError: return "Could not fetch: " + pennon::debug_quoted(payload_);
        case Kind::Avm1Error: return "Error running avm1 script: " + payload_;
        case Kind::IoError: return "System I/O error: " + payload_;
        case Kind::ParseIntError: return "Cannot parse integer value: " + payload_;
    }
    return payload_;
}

pennon::Future<FetchResult> NullNavigatorBackend::fetch(Request request) {
    co_return std::unexpected(
        ErrorResponse{request.url, LoadError(LoadError::Kind::FetchError, "this player has no navigator")});
}

}  // namespace pennon_core
