#pragma once
// How the debug windows name an AS3 class: the local name alone in the
// public (or any) namespace, else the namespace's URI, "." and the local
// name, as UTF-8.
#include <string>

#include "core/avm2/class.hpp"

namespace pennon_debug_ui {

std::string class_display_name(pennon_gc::Mutation& mc, pennon_core::avm2::Class cls);
// A player string as UTF-8, unpaired surrogates as U+FFFD.
std::string class_text_utf8(pennon_wstr::WStr s);

}  // namespace pennon_debug_ui
