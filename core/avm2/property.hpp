#pragma once
// What a name means on an object of a class: a slot, a constant slot, a method
// or a getter/setter pair. Ids are 0-based.
#include <cstdint>
#include <optional>
#include <string>

namespace pennon_core::avm2 {

struct Property {
    static constexpr bool gc_leaf = true;
    enum class Kind : uint8_t { Slot, ConstSlot, Method, Virtual };
    Kind kind = Kind::Slot;
    uint32_t id = 0;  // slot id or disp id; unused for Virtual
    std::optional<uint32_t> get;
    std::optional<uint32_t> set;

    static Property slot(uint32_t id) noexcept { return {Kind::Slot, id, {}, {}}; }
    static Property const_slot(uint32_t id) noexcept { return {Kind::ConstSlot, id, {}, {}}; }
    static Property method(uint32_t disp) noexcept { return {Kind::Method, disp, {}, {}}; }
    static Property virtual_(std::optional<uint32_t> get, std::optional<uint32_t> set) noexcept {
        return {Kind::Virtual, 0, get, set};
    }

    friend bool operator==(const Property& a, const Property& b) noexcept {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::Virtual) return a.get == b.get && a.set == b.set;
        return a.id == b.id;
    }
    std::string debug() const;
};

}  // namespace pennon_core::avm2
