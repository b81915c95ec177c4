#pragma once
// Follows a network body as the player reads it: into the cache's writer when
// the answer is kept, and, once whole, into the network's speed estimate.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "platform/clock.hpp"

namespace pennon_navigator::fetch {

struct DownloadTee {
    std::optional<cache::CacheWriter> writer;
    pennon_platform::Duration after{};
    pennon_platform::Instant started{};
    cache::HttpCache cache;
    std::uint64_t total = 0;
    bool done = false;

    void piece(std::span<const std::uint8_t> bytes) {
        total += bytes.size();
        if (writer) writer->write(bytes);
    }
    void end() {
        if (done) return;
        done = true;
        if (auto w = std::exchange(writer, std::nullopt)) std::move(*w).finish();
        cache.note_download(after, total, pennon_platform::now() - started);
    }
    void failed() {
        if (writer) writer->abandon();
        writer.reset();
    }
    // The body is downloaded again: nothing more is kept or reported.
    void restarted() {
        failed();
        done = true;
    }
};

}  // namespace pennon_navigator::fetch
