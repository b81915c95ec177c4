#pragma once
// The pull reader the XML class parses with: one pass over UTF-8 text, no
// recursion, no entity or network loading. It is lenient where movies rely on
// it (a bare ampersand is text, comments may hold "--", text is not
// trimmed) and leaves end-tag matching to its caller. Text, attribute values
// and CDATA come back raw; `unescape_text` decodes references.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wstr/common.hpp"

namespace pennon_core::avm1::xml_reader {

struct Attribute {
    std::string_view name;
    std::string_view raw_value;
};

struct Event {
    enum class Kind : uint8_t { Text, CData, Start, Empty, End, Declaration, DocType, Skipped, Eof, Error };
    Kind kind = Kind::Eof;
    // Text and CDATA content; a tag's name; the content of a declaration or
    // DOCTYPE; an error's description.
    std::string_view text;
    std::string error;
    // For an error: true when markup was left open or malformed (status -6),
    // false for any other problem (-7).
    bool malformed = false;
};

class Reader {
public:
    explicit Reader(std::string_view input) : in_(input) {}
    // After Eof or Error every call gives Eof.
    Event next();
    // The raw attribute text of the last Start or Empty event.
    std::string_view attribute_text() const noexcept { return attrs_; }

private:
    Event tag();
    Event error(std::string why, bool malformed);
    bool at(std::string_view s) const noexcept { return in_.substr(pos_, s.size()) == s; }

    std::string_view in_;
    size_t pos_ = 0;
    std::string_view attrs_;
    bool done_ = false;
};

// The attributes of a tag in source order, read strictly: each needs "=" and
// a quoted value, and a name may occur once. False with the reason otherwise.
bool parse_attributes(std::string_view text, std::vector<Attribute>& out, std::string& why);

// Decodes the references of raw text by the AVM1 rules: "&nbsp;", numeric
// references in 16 bits (wrapping; 0 removes; surrogate values stay), then
// the five XML names and numeric references to valid characters; anything
// else stays as written.
pennon_wstr::WString unescape_text(std::string_view raw);

// Spaces, tabs, carriage returns and line feeds only.
bool is_blank(pennon_wstr::WStr text);

}  // namespace pennon_core::avm1::xml_reader
