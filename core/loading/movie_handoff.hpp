#pragma once
// A movie load's body becomes content: a SWF that replaces the target
// clip's timeline, an image shown as a bitmap, or, for anything else, an
// empty movie and the events of unknown content.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/loading/movie_events.hpp"
#include "swf/container.hpp"

namespace pennon_loading {

MovieResult movie_loader_data(pennon_core::UpdateContext& ctx, LoaderHandle handle, std::span<const std::uint8_t> bytes,
                              std::optional<swf::SwfBuf> buf, const std::string& url, std::uint16_t status,
                              bool redirected, const std::optional<std::string>& loader_url);

// The URL as the log shows it: without its query, fragment, user or password.
std::string url_for_log(std::string_view url);

}  // namespace pennon_loading
