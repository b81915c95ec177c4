#pragma once
// The package-level functions: trace, parseInt, parseFloat, isNaN, isFinite,
// isXMLName, escape, unescape and the four URI coders.
#include <span>

namespace pennon_core::avm2 {
struct HostMethod;
}

namespace pennon_core::avm2::globals {

std::span<const HostMethod> toplevel_host_methods();

}  // namespace pennon_core::avm2::globals
