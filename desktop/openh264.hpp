#pragma once
// The H.264 library loaded in the background while the window comes up, so
// that the first H.264 video doesn't wait for it. A copy in the given folder is
// tried first, then the system's OpenH264.
#include "base/error.hpp"
#include "video/external/decoder/openh264.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace pennon_desktop::openh264 {

using Codec = pennon_video_external::decoder::openh264::OpenH264Codec;
// The loaded codec, or why it couldn't be loaded.
using Outcome = std::expected<Codec, pennon::Error>;

Outcome load(const std::filesystem::path& folder);
// Starts the "openh264" thread unless a load ran or runs.
void preload(const std::filesystem::path& folder);
// The outcome, waiting for the thread when one runs, loading here otherwise.
const Outcome& get(const std::filesystem::path& folder);
// Whether a loader thread was started in this process.
bool preload_started();

}  // namespace pennon_desktop::openh264
