#pragma once
// The parsed form of an FTL resource: messages with a value and attributes,
// whose patterns are text, variable references and string literals.
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pennon_gui::locale {

struct FtlVariable {
    std::string name;  // without the "$"
};
struct FtlStringLiteral {
    std::string value;  // escapes resolved
};
using FtlPlaceable = std::variant<FtlVariable, FtlStringLiteral>;

// A run of text, or a placeable written in braces.
using FtlElement = std::variant<std::string, FtlPlaceable>;

struct FtlPattern {
    std::vector<FtlElement> elements;
};

struct FtlAttribute {
    std::string id;
    FtlPattern value;
};

struct FtlMessage {
    std::string id;
    std::optional<FtlPattern> value;
    std::vector<FtlAttribute> attributes;
};

struct FtlResource {
    std::vector<FtlMessage> messages;
};

// Where and why a resource did not parse; lines count from 1.
struct FtlError {
    std::size_t line = 0;
    std::string reason;
    bool operator==(const FtlError&) const = default;
};

}  // namespace pennon_gui::locale
