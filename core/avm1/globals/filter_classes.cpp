// BitmapFilter, the base of the filter classes of flash.filters: its clone.
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::bitmap_filter {

namespace {

constexpr Member kMembers[] = {method("clone", clone, 0)};

}  // namespace

constexpr ClassBinding binding{.name = "BitmapFilter", .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::bitmap_filter
