// The queue's staging chunks kept for reuse. Small writes fill chunks of the
// standard size; a picture uploaded every frame asks for a chunk of its own
// size each time, which would be made, mapped and faulted in anew.
#include <algorithm>

#include "render/webgpu/vk_internal.hpp"

namespace pennon_webgpu {
namespace {

constexpr std::size_t kSpareChunks = 8;
// Three large chunks cover a picture being written, one the GPU still reads
// and one the frame before; their bytes are capped so that a passing huge
// write isn't kept.
constexpr std::size_t kLargeSpares = 3;
constexpr std::uint64_t kLargeSpareBytes = std::uint64_t{48} << 20;

}  // namespace

void DeviceImpl::keep_staging_spare(Buffer chunk) {
    const std::uint64_t size = chunk->desc.size;
    if (size == kStagingChunk) {
        const auto n = std::count_if(staging_spares.begin(), staging_spares.end(),
                                     [](const Buffer& b) { return b->desc.size == kStagingChunk; });
        if (static_cast<std::size_t>(n) < kSpareChunks) staging_spares.push_back(std::move(chunk));
        return;
    }
    if (size > kLargeSpareBytes) return;
    std::uint64_t bytes = size;
    std::size_t large = 0;
    for (const Buffer& b : staging_spares)
        if (b->desc.size != kStagingChunk) {
            bytes += b->desc.size;
            ++large;
        }
    if (large >= kLargeSpares || bytes > kLargeSpareBytes) {
        // The smallest large one goes: later pictures are the size of the larger.
        auto smallest = staging_spares.end();
        for (auto it = staging_spares.begin(); it != staging_spares.end(); ++it)
            if ((*it)->desc.size != kStagingChunk &&
                (smallest == staging_spares.end() || (*it)->desc.size < (*smallest)->desc.size))
                smallest = it;
        if (smallest == staging_spares.end() || (*smallest)->desc.size > size) return;
        bytes -= (*smallest)->desc.size;
        staging_spares.erase(smallest);
        if (bytes > kLargeSpareBytes) return;
    }
    staging_spares.push_back(std::move(chunk));
}

Buffer DeviceImpl::take_staging_spare(std::uint64_t size) {
    if (staging_spares.empty()) return {};
    const SubmissionIndex done = completed();
    auto best = staging_spares.end();
    for (auto it = staging_spares.begin(); it != staging_spares.end(); ++it) {
        const Buffer& spare = *it;
        const std::uint64_t room = spare->desc.size;
        // A small write takes a standard chunk; a large one the smallest that holds it.
        if (size <= kStagingChunk ? room != kStagingChunk : room < size) continue;
        // Read by no submission still running, nor by the writes not yet submitted.
        if (spare->last_use.load() > done) continue;
        if (std::find(writes_keep.begin(), writes_keep.end(), spare) != writes_keep.end()) continue;
        if (best == staging_spares.end() || room < (*best)->desc.size) best = it;
        if (room == kStagingChunk) break;
    }
    if (best == staging_spares.end()) return {};
    Buffer taken = std::move(*best);
    staging_spares.erase(best);
    return taken;
}

}  // namespace pennon_webgpu
