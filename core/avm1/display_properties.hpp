#pragma once
// The 22 display properties ("_x" to "_ymouse") that display-object script
// objects answer from their display object: one table per player, found by
// one hashed lookup of the name (case ignored) or by index.
#include <array>
#include <cstdint>
#include <optional>

#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_core::avm1 {

class Activation;

struct DisplayProperty {
    Value (*get)(Activation&, const pennon_display::DisplayObject&) = nullptr;
    // None: the property ignores assignments.
    Result<void> (*set)(Activation&, const pennon_display::DisplayObject&, Value) = nullptr;
};

class DisplayPropertyTable {
public:
    static constexpr size_t kCount = 22;
    DisplayPropertyTable();

    // The index of a name, case ignored; none for every other name.
    std::optional<size_t> index_of(WStr name) const noexcept;
    const DisplayProperty* by_name(WStr name) const noexcept {
        const auto i = index_of(name);
        return i ? &entries_[*i] : nullptr;
    }
    const DisplayProperty* by_index(size_t i) const noexcept { return i < kCount ? &entries_[i] : nullptr; }

private:
    std::array<DisplayProperty, kCount> entries_{};
    // Open addressing over the folded-name hash; 0xFF is empty.
    std::array<uint8_t, 64> slots_{};
};

// The lookup of a display-object script object for a name it does not hold:
// path properties, children, then the table.
std::optional<Value> display_get_property(Activation& a, const pennon_display::DisplayObject& d, WStr name);
// The conversion SetProperty applies by index even when nothing is set.
Result<Value> action_property_coerce(Activation& a, size_t index, Value v);

}  // namespace pennon_core::avm1
