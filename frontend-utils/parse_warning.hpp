#pragma once
// Problems found while reading a TOML settings file: never fatal, each one a
// line of text, collected with the key path where it was found.
#include <fmt/core.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/fmt_shared.hpp"

namespace pennon_frontend {

struct ParseWarning {
    enum class Kind : unsigned char { InvalidToml, UnexpectedType, UnsupportedValue };
    Kind kind;
    std::string path;      // key path joined with "."; the parser's text for InvalidToml
    std::string expected;  // UnexpectedType
    std::string found;     // UnexpectedType; the value for UnsupportedValue
    bool operator==(const ParseWarning&) const = default;
    std::string display() const;
};

class ParseContext {
public:
    void push_key(std::string_view key) { path_.emplace_back(key); }
    void pop_key() {
        if (!path_.empty()) path_.pop_back();
    }
    std::string path() const;

    void unexpected_type(std::string_view expected, std::string_view found);
    void unsupported_value(std::string_view value);
    void invalid_toml(std::string_view error);
    void add(ParseWarning w) { warnings.push_back(std::move(w)); }

    std::vector<ParseWarning> warnings;

private:
    std::vector<std::string> path_;
};

}  // namespace pennon_frontend

template <>
struct fmt::formatter<pennon_frontend::ParseWarning> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_frontend::ParseWarning& w, FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "{}", w.display());
    }
};
