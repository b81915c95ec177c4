#pragma once
// The body of a movie load. A large compressed movie is decompressed on a
// background thread while it downloads, so that it is ready soon after its
// last byte; anything else is read whole and decompressed at the hand-off.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"
#include "core/player/player_settings.hpp"
#include "swf/container.hpp"

namespace pennon_loading {

struct SwfDownload {
    std::vector<std::uint8_t> body;
    // The decompressed movie when the background thread made it.
    std::optional<swf::SwfBuf> swf_buf;
    std::string url;
    std::uint16_t status = 0;
    bool redirected = false;
};
using SwfDownloadResult = std::expected<SwfDownload, pennon_core::ErrorResponse>;

// With streaming, or when any chunk had to be waited for, the end of the
// download blocks the thread for the decompressed movie; otherwise the
// future waits for it without blocking.
pennon::Future<SwfDownloadResult> wait_for_full_swf_response(std::unique_ptr<pennon_core::SuccessResponse> response,
                                                             pennon_core::LoadBehavior behavior);

}  // namespace pennon_loading
