#pragma once
// The licence of the OpenH264 library the player loads, which the preferences
// dialog shows in a window of its own.
#include <string_view>

namespace pennon_gui {

// The system package's copyright file, built in when the build is configured.
extern const std::string_view openh264_license_text;

// The licence window for one frame: 80% to 90% of the content area each
// way. `open` is cleared by its close button.
void show_openh264_license(const char* title, bool* open);

}  // namespace pennon_gui
