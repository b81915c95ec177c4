#pragma once
// Bytes as UTF-8 text: each byte that starts no valid sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace pennon_gui {

std::string lossy_utf8(std::string_view bytes);

}  // namespace pennon_gui
