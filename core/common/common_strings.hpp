#pragma once
// The strings the script machines use all the time, interned once per player:
// every one-unit ASCII string, the empty string and the common names. They
// point at constant text, own no buffer, and stay alive as long as the player.
#include <array>
#include <cstdint>

#include "core/common/avm_string.hpp"
#include "gc/gc.hpp"

namespace pennon_common::avm_string {
class WeakSet;
}  // namespace pennon_common::avm_string

namespace pennon_common::avm_string::common {

// The bytes 0x00..0x7F in order; the one-unit strings point into it.
extern const std::array<uint8_t, 128> ASCII_CHARS;

class CommonStrings {
public:
    // Interns every string of the table into an empty set.
    static CommonStrings make(WeakSet& set, pennon_gc::Mutation& mc);

    // The one-unit string of a unit below 128.
    AvmAtom ascii_char(uint16_t unit) const noexcept { return ascii_chars_[unit]; }
    AvmAtom empty() const noexcept { return str_; }

    void trace(pennon_gc::Tracer& t) const;

    // The named strings: str_ followed by the text (see common_names.inc).
#define X(field, text) AvmAtom str_##field;
#include "core/common/common_names.inc"
#undef X

    // Handles in the table: 128 one-unit strings, the empty string and the names.
    static constexpr size_t COUNT = 128 + 1 + 368;

private:
    CommonStrings() = default;
    std::array<AvmAtom, 128> ascii_chars_;
    AvmAtom str_;  // the empty string
};

}  // namespace pennon_common::avm_string::common
