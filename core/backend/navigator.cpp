#include "core/backend/navigator.hpp"

#include <fmt/format.h>

namespace pennon_core {
namespace {

// A text in double quotes with quotes, backslashes and control characters escaped.
std::string debug_quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{{{:x}}}", c);
                else out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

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
        case Kind::FetchError: return "Could not fetch: " + debug_quoted(payload_);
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
