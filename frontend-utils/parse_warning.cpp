#include "frontend-utils/parse_warning.hpp"

#include <fmt/format.h>

namespace pennon_frontend {

namespace {

// A quoted string literal, escaped the way string literals are.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
                else out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

}  // namespace

std::string ParseWarning::display() const {
    switch (kind) {
        case Kind::InvalidToml: return fmt::format("Invalid TOML: {}", path);
        case Kind::UnexpectedType: return fmt::format("Invalid {}: expected {} but found {}", path, expected, found);
        case Kind::UnsupportedValue: return fmt::format("Invalid {}: unsupported value {}", path, quoted(found));
    }
    return {};
}

std::string ParseContext::path() const { return fmt::format("{}", fmt::join(path_, ".")); }

void ParseContext::unexpected_type(std::string_view expected, std::string_view found) {
    warnings.push_back({ParseWarning::Kind::UnexpectedType, path(), std::string(expected), std::string(found)});
}

void ParseContext::unsupported_value(std::string_view value) {
    warnings.push_back({ParseWarning::Kind::UnsupportedValue, path(), {}, std::string(value)});
}

void ParseContext::invalid_toml(std::string_view error) {
    warnings.push_back({ParseWarning::Kind::InvalidToml, std::string(error), {}, {}});
}

}  // namespace pennon_frontend
