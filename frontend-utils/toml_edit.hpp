#pragma once
// A TOML document edited in place: the text is kept as the user wrote it
// (comments, blank lines, order, quoting) and each edit splices only the key it
// sets or removes, at the positions the TOML parser reports.
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/fmt_shared.hpp"

namespace pennon_frontend::toml_edit {

struct InlineTable;
using Value = std::variant<bool, std::int64_t, double, std::string, InlineTable>;

struct InlineTable {
    std::vector<std::pair<std::string, Value>> entries;
};

// The text of a value in the editor's default form.
std::string format_value(const Value& value);
// A key as written: bare when it can be, else quoted.
std::string format_key(std::string_view key);

// Where and why the text is not TOML, as the parser says.
struct ParseError {
    std::string description;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

class Document {
public:
    Document() = default;
    static std::expected<Document, ParseError> parse(std::string text);

    const std::string& text() const { return text_; }

    // A root key: its value replaced where it stands, or a new line after the
    // last root key (before the first table).
    void set(std::string_view key, const Value& value);
    void remove(std::string_view key);

    // Whether the root key holds a table (a section, an inline table or dotted keys).
    bool is_table(std::string_view key) const;
    // The keys of a root table, in file order (empty when it isn't a table).
    std::vector<std::string> keys_of(std::string_view table) const;
    // A key inside a root table. A missing table, or a key holding anything
    // else, becomes an inline table holding just this key. A new key goes after
    // the table's last key.
    void set_in(std::string_view table, std::string_view key, const Value& value);
    void remove_in(std::string_view table, std::string_view key);
    // The root key replaced by an empty section of its own at the end.
    void make_section(std::string_view key);

    // Arrays of tables under a root key ("[[key]]" sections).
    bool is_array_of_tables(std::string_view key) const;
    // 0 unless the key holds an array of tables.
    std::size_t tables_in(std::string_view key) const;
    // Removes the array's table at `index` with its lines; out of range does nothing.
    void remove_table_at(std::string_view key, std::size_t index);
    // A new "[[key]]" section after the array's last table (at the end of
    // the text when there is none), holding the entries in their order.
    void append_table(std::string_view key, const InlineTable& table);
    // A key of the array's table at `index`: its value replaced where it
    // stands, or a new line after the table's last key. Out of range does nothing.
    void set_in_table_at(std::string_view key, std::size_t index, std::string_view entry, const Value& value);
    // Removes that key's line; a missing table or key does nothing.
    void remove_in_table_at(std::string_view key, std::size_t index, std::string_view entry);

private:
    explicit Document(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace pennon_frontend::toml_edit

template <>
struct fmt::formatter<pennon_frontend::toml_edit::ParseError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_frontend::toml_edit::ParseError& e, FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "{} at line {}, column {}", e.description, e.line, e.column);
    }
};
