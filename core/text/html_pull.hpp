#pragma once
// A lenient one-pass pull reader for the markup of text fields. It does not
// match end tags with start tags (the HTML reader does), gives an empty
// element such as "<br/>" as a start and an end, hands text and attribute
// values back raw (entities untouched) and skips comments, CDATA sections,
// processing instructions and declarations. No recursion: one position.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wstr/common.hpp"

namespace pennon_text {

struct HtmlAttribute {
    pennon_wstr::WStr name;
    pennon_wstr::WStr value;
};

struct HtmlEvent {
    enum class Kind : std::uint8_t { Text, Start, End, Skipped, Eof, Error };
    Kind kind = Kind::Eof;
    // Text of a Text event, the tag name of Start and End.
    pennon_wstr::WStr text;
    // The reason of an Error event.
    std::string error;
};

class HtmlPullReader {
public:
    explicit HtmlPullReader(pennon_wstr::WStr input) : in_(input) {}

    // After Eof or Error every further call repeats Eof.
    HtmlEvent next();
    // The attributes of the last Start event, in source order.
    std::span<const HtmlAttribute> attributes() const noexcept { return attrs_; }
    // Where the next event begins, when no end of an empty element is due:
    // a reader started there reads on alike.
    std::optional<std::uint32_t> resume_position() const noexcept {
        if (has_pending_end_ || done_) return std::nullopt;
        return pos_;
    }

private:
    HtmlEvent start_tag();
    HtmlEvent end_tag();
    HtmlEvent skip_until(const char* terminator, const char* what);
    HtmlEvent error(std::string why);
    bool at(const char* s) const noexcept;
    std::uint16_t peek() const noexcept { return pos_ < in_.len() ? in_.at(pos_) : 0; }
    bool eof() const noexcept { return pos_ >= in_.len(); }
    void skip_space() noexcept;

    pennon_wstr::WStr in_;
    std::uint32_t pos_ = 0;
    std::vector<HtmlAttribute> attrs_;
    pennon_wstr::WStr pending_end_;
    bool has_pending_end_ = false;
    bool done_ = false;
};

}  // namespace pennon_text
