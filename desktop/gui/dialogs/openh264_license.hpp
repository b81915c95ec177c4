#pragma once
// The codec vendor's terms for its OpenH264 binary, which the preferences
// dialog shows in a window of its own.
#include <string_view>

namespace pennon_gui {

// The terms as the vendor publishes them with the binary.
extern const std::string_view openh264_license_text;

// The licence window for one frame: 80% to 90% of the content area each
// way. `open` is cleared by its close button.
void show_openh264_license(const char* title, bool* open);

}  // namespace pennon_gui
