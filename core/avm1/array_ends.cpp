// One value pushed onto an array, or its last popped, by the native method
// entry.
#include "core/avm1/array_ends.hpp"

#include <cstdint>
#include <optional>

#include "core/avm1/activation.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::avm1::detail {

namespace {

constexpr uint32_t kNone = PropertyMap<Property>::NONE;

// The length entry at `at` takes the number as set_length_data stores it.
void store_length(Activation& a, Object o, uint32_t at, double total) {
    auto& props = o.ptr().write(a.gc()).properties;
    Property& p = props.value_mut_quiet(at);
    if ((p.attributes & attr::READ_ONLY) == 0) store_value(props, at, p, Value::number(total));
}

}  // namespace

std::optional<double> push_one(Activation& a, Object o, Value v) {
    const std::optional<ArrayLength> length = numeric_length(a, o);
    if (!length || length->len < 0 || length->len == INT32_MAX) return std::nullopt;
    const int32_t len = length->len;
    const double total = static_cast<double>(len) + 1;
    // The element that continues the run where no other entry may be named
    // by it (what store_element appends), then the length in its entry,
    // which the append leaves in place.
    const auto& held = o.ptr()->properties;
    if (!held.may_hold_hashed_elements() && held.extends_run(static_cast<uint32_t>(len))) {
        o.ptr().write(a.gc()).properties.append_to_run(Property{v, {}, {}, next_property_id(), 0});
        store_length(a, o, length->at, total);
        return total;
    }
    o.store_element(a, len, v);
    o.set_length_data(a.common().str_length, Value::number(total), a.gc(), a.swf_version());
    return total;
}

namespace {

// The run's last element where pop_one takes it (a map holds one entry of
// a decimal name, so the general steps' finds by name meet this one alone),
// with the length it leaves; none otherwise.
struct Last {
    uint32_t at;
    int32_t len;
};
[[gnu::always_inline]] inline std::optional<Last> last_element(Activation& a, Object o) {
    const std::optional<ArrayLength> length = numeric_length(a, o);
    if (!length || length->len < 1) return std::nullopt;
    const auto& held = o.ptr()->properties;
    const uint32_t at = held.run_element(length->len - 1);
    if (at == kNone || (held.value(at).attributes & attr::DONT_DELETE) != 0) return std::nullopt;
    return Last{at, length->len - 1};
}

void remove_last(Activation& a, Object o, Last last) {
    o.ptr().write(a.gc()).properties.remove_at(last.at);
    o.set_length_data(a.common().str_length, Value::number(static_cast<double>(last.len)), a.gc(), a.swf_version());
}

}  // namespace

std::optional<Value> pop_one(Activation& a, Object o) {
    const std::optional<Last> last = last_element(a, o);
    if (!last) return std::nullopt;
    const Value v = o.ptr()->properties.value(last->at).value;
    remove_last(a, o, *last);
    return v;
}

bool pop_number(Activation& a, Object o, double& out) {
    const std::optional<Last> last = last_element(a, o);
    if (!last) return false;
    const Value& v = o.ptr()->properties.value(last->at).value;
    if (!v.is_number()) return false;
    out = v.get_number();
    remove_last(a, o, *last);
    return true;
}

}  // namespace pennon_core::avm1::detail
