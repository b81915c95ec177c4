#pragma once
// flash.utils.escapeMultiByte and unescapeMultiByte: text as percent-escaped
// UTF-8 bytes and back.
#include <span>

#include "wstr/common.hpp"

namespace pennon_core::avm2::globals {

// Every UTF-8 byte but ASCII letters and digits as %XX; a zero byte ends it.
pennon_wstr::WString escape_multi_byte(pennon_wstr::WStr text);
// Runs of %XX decoded together as UTF-8; a broken escape is dropped.
pennon_wstr::WString unescape_multi_byte(pennon_wstr::WStr text);

}  // namespace pennon_core::avm2::globals
