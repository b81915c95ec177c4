#pragma once
// The matcher inside every RegExp object: source, flags and lastIndex, the
// program compiled on first use (PCRE2 over UTF-8), and the UTF-8 copy of
// the last text matched with a cursor that maps UTF-16 indices to byte
// offsets going forward, so a global loop over one string walks it once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/avm_string.hpp"

namespace pennon_core::avm2 {

using pennon_common::avm_string::AvmString;

struct RegExpFlags {
    static constexpr uint8_t GLOBAL = 0x01;
    static constexpr uint8_t IGNORE_CASE = 0x02;
    static constexpr uint8_t MULTILINE = 0x04;
    static constexpr uint8_t DOTALL = 0x08;
    static constexpr uint8_t EXTENDED = 0x10;

    // The bits of the letters g, i, m, s and x in the text; others are ignored.
    static uint8_t from_text(pennon_wstr::WStr letters) noexcept;
};

// The conversion of one string: its UTF-8 form and a cursor naming one place
// as (byte offset, UTF-16 index).
struct CachedText {
    AvmString text;
    // The string's own bytes when it is Latin-1 made only of ASCII.
    bool borrowed = false;
    std::string utf8;
    size_t ascii_len = 0;
    size_t byte_pos = 0;
    size_t unit_pos = 0;

    const char* bytes() const noexcept;
    size_t size() const noexcept;
    // Steps the cursor over one character; false at the end.
    bool advance() noexcept;
    void reset() noexcept { byte_pos = unit_pos = ascii_len; }
};

using UnitRange = std::pair<uint32_t, uint32_t>;

struct RegExpMatch {
    UnitRange whole;
    std::vector<std::optional<UnitRange>> groups;  // group 1 first
    // Named groups: name and group number.
    std::vector<std::pair<std::u16string, uint32_t>> names;

    uint32_t start() const noexcept { return whole.first; }
    uint32_t end() const noexcept { return whole.second; }
};

struct RegExpProgram;

class RegExp {
public:
    explicit RegExp(AvmString source);
    ~RegExp();
    RegExp(const RegExp&) = delete;
    RegExp& operator=(const RegExp&) = delete;

    AvmString source() const noexcept { return source_; }
    uint8_t flags() const noexcept { return flags_; }
    bool global() const noexcept { return (flags_ & RegExpFlags::GLOBAL) != 0; }
    // Both drop the compiled program.
    void set_source(AvmString s);
    void set_flags(uint8_t f);

    uint64_t last_index = 0;

    // The first match at or after the UTF-16 index; lastIndex is not used.
    std::optional<RegExpMatch> find_utf16_match(AvmString text, uint64_t start);
    // The number of capture groups (0 when the source does not compile).
    uint32_t group_count();
    // True once a find gave up on the engine's match or memory limits.
    bool hit_limit() const noexcept { return limit_logged_; }

    void trace(pennon_gc::Tracer& t) const;

private:
    bool compile();
    size_t to_byte(size_t unit);
    size_t to_unit(size_t byte);
    void refresh(AvmString text);

    AvmString source_;
    uint8_t flags_ = 0;
    enum class State : uint8_t { NotCompiled, Failed, Compiled } state_ = State::NotCompiled;
    std::unique_ptr<RegExpProgram> program_;
    CachedText cache_;
    bool limit_logged_ = false;
};

// The text as UTF-8, an unpaired surrogate as U+FFFD.
std::string to_utf8_lossy(pennon_wstr::WStr s);

}  // namespace pennon_core::avm2
