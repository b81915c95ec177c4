#pragma once
// The H.264 library loaded in the background while the window comes up, so
// that the first H.264 video doesn't wait for it. The system's OpenH264 is used
// where it is installed.
#include <expected>
#include <filesystem>
#include <string>

namespace pennon_desktop::openh264 {

// The loaded library's handle, or why it couldn't be loaded.
using Outcome = std::expected<void*, std::string>;

Outcome load(const std::filesystem::path& folder);
// Starts the "openh264" thread unless a load ran or runs.
void preload(const std::filesystem::path& folder);
// The outcome, waiting for the thread when one runs, loading here otherwise.
const Outcome& get(const std::filesystem::path& folder);
// Whether a loader thread was started in this process.
bool preload_started();

}  // namespace pennon_desktop::openh264
