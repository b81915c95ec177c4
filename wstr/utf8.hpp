#pragma once
// Conversions of Flash strings to UTF-8 text, and the AVM1 byte-string decoder.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "wstr/common.hpp"
#include "wstr/utf8_check.hpp"
#include "wstr/utf8_encode.hpp"

namespace pennon_wstr {

// UTF-8 text that is either borrowed or owned.
class CowUtf8 {
public:
    static CowUtf8 borrowed(std::string_view s) {
        CowUtf8 c;
        c.view_ = s;
        return c;
    }
    static CowUtf8 owned(std::string s) {
        CowUtf8 c;
        c.owned_ = std::move(s);
        c.is_owned_ = true;
        return c;
    }
    CowUtf8(const CowUtf8& o) : owned_(o.owned_), view_(o.view_), is_owned_(o.is_owned_) {}
    CowUtf8(CowUtf8&& o) noexcept : owned_(std::move(o.owned_)), view_(o.view_), is_owned_(o.is_owned_) {}
    std::string_view view() const noexcept { return is_owned_ ? std::string_view(owned_) : view_; }
    bool is_borrowed() const noexcept { return !is_owned_; }
    std::string into_string() && { return is_owned_ ? std::move(owned_) : std::string(view_); }

private:
    CowUtf8() = default;
    std::string owned_;
    std::string_view view_;
    bool is_owned_ = false;
};

// A view split into its leading ASCII bytes and the rest.
class WStrToUtf8 {
public:
    explicit WStrToUtf8(WStr s);
    static WStrToUtf8 make(WStr s) { return WStrToUtf8(s); }

    // Text with unpaired surrogates as U+FFFD; borrowed when all ASCII.
    CowUtf8 to_utf8_lossy() const;
    // The unit index of a byte offset in that text, or none past its end or at an
    // unpaired surrogate.
    std::optional<size_t> utf16_index(size_t utf8_offset) const;

    std::string_view ascii() const noexcept { return ascii_; }
    WStr rest() const noexcept { return rest_; }

private:
    std::string_view ascii_;
    WStr rest_;
};

// Number of leading ASCII bytes of a view (always 0 for a wide view).
size_t ascii_prefix_len(WStr s) noexcept;
size_t ascii_prefix_len(std::string_view bytes) noexcept;

namespace utils {

// The AVM1 text decoder: stops at the first zero byte, tolerates malformed
// sequences by its own rules.
CowUtf8 avm1_utf8_to_str(std::string_view bytes);

}  // namespace utils

}  // namespace pennon_wstr
