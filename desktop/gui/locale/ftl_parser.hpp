#pragma once
// A parser for the FTL that our catalogue is written in: comments, messages
// with single- or multi-line values and attributes, and placeables holding a
// variable or a string literal. Terms, selectors, message references and
// function calls are refused as unsupported.
#include "desktop/gui/locale/ftl.hpp"

#include <expected>
#include <string_view>

namespace pennon_gui::locale {

// The resource, or the first error met.
std::expected<FtlResource, FtlError> parse_ftl(std::string_view source);

}  // namespace pennon_gui::locale
