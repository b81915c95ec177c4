/*
 * Collects the problems of a settings file and turns them into text. The context holds the path of
 * keys being read, and each warning about a value takes a copy of that path, so a reader must push
 * a key before it reports and pop it afterwards.
 */
#include "frontend-utils/parse_warning.hpp"

#include <fmt/format.h>

#include "base/quoted.hpp"

namespace pennon_frontend {

std::string ParseWarning::display() const {
    switch (kind) {
        case Kind::InvalidToml: return fmt::format("Invalid TOML: {}", path);
        case Kind::UnexpectedType: return fmt::format("Invalid {}: expected {} but found {}", path, expected, found);
        case Kind::UnsupportedValue:
            // Quoted, so that an empty value or one with spaces can be seen in the message.
            return fmt::format("Invalid {}: unsupported value {}", path, pennon::debug_quoted(found));
    }
    // Reached only by a kind outside the enumeration.
    return {};
}

// The keys "parameters" and "color" give "parameters.color"; at the top level the path is empty.
std::string ParseContext::path() const { return fmt::format("{}", fmt::join(path_, ".")); }

void ParseContext::unexpected_type(std::string_view expected, std::string_view found) {
    warnings.push_back({ParseWarning::Kind::UnexpectedType, path(), std::string(expected), std::string(found)});
}

void ParseContext::unsupported_value(std::string_view value) {
    warnings.push_back({ParseWarning::Kind::UnsupportedValue, path(), {}, std::string(value)});
}

void ParseContext::invalid_toml(std::string_view error) {
    // The parser's text takes the place of the path, as display() expects; the keys pushed so far
    // are not used.
    warnings.push_back({ParseWarning::Kind::InvalidToml, std::string(error), {}, {}});
}

}  // namespace pennon_frontend
