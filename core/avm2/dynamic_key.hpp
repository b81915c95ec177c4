#pragma once
// The key of a dynamic property: a string name, or an index for names that are
// canonical decimal numbers up to 0x0FFFFFFF. Object keys join with objects.
#include <cstdint>
#include <optional>

#include "core/common/avm_string.hpp"

namespace pennon_core::avm2 {

using pennon_common::avm_string::AvmString;
using pennon_wstr::WStr;

// A canonical decimal index ("0", or no leading zero) at most `max`.
std::optional<uint32_t> canonical_index(WStr name, uint32_t max) noexcept;

class DynamicKey {
public:
    enum class Kind : uint8_t { String, Uint };
    static constexpr uint32_t MAX_INDEX = 0x0FFF'FFFF;

    // The index 0; a placeholder of empty table slots.
    DynamicKey() noexcept : kind_(Kind::Uint) {}

    static DynamicKey string(AvmString s) noexcept { return DynamicKey(s); }
    static DynamicKey index(uint32_t i) noexcept { return DynamicKey(i); }
    // The key of a name: an index when canonical and at most MAX_INDEX.
    static DynamicKey of_name(AvmString name) noexcept {
        if (auto i = canonical_index(name.as_wstr(), MAX_INDEX)) return index(*i);
        return string(name);
    }

    Kind kind() const noexcept { return kind_; }
    AvmString as_string() const noexcept { return s_; }
    uint32_t as_index() const noexcept { return i_; }

    uint64_t slot_hash() const noexcept { return kind_ == Kind::Uint ? i_ : s_.property_hash(); }

    friend bool operator==(const DynamicKey& a, const DynamicKey& b) noexcept {
        if (a.kind_ != b.kind_) return false;
        return a.kind_ == Kind::Uint ? a.i_ == b.i_ : a.s_ == b.s_;
    }

    void trace(pennon_gc::Tracer& t) const {
        if (kind_ == Kind::String) s_.trace(t);
    }

private:
    explicit DynamicKey(AvmString s) noexcept : s_(s), kind_(Kind::String) {}
    explicit DynamicKey(uint32_t i) noexcept : i_(i), kind_(Kind::Uint) {}
    AvmString s_;
    uint32_t i_ = 0;
    Kind kind_;
};

}  // namespace pennon_core::avm2
