#pragma once
// Background decompression: a large compressed SWF is decompressed on a thread
// of its own while it downloads. The loader offers the first bytes, feeds
// every later chunk, and awaits one decompressed SwfBuf (none when the thread
// failed; the loader then reads the complete file the regular way).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "base/oneshot.hpp"
#include "swf/container.hpp"

namespace pennon_common::tag_utils {

// An unbounded first-in-first-out channel of byte chunks; the one sender's
// going away ends the data.
class ChunkChannel {
public:
    void send(std::vector<std::uint8_t> chunk);
    void close();
    // The next chunk, waiting for it; none when closed and empty.
    std::optional<std::vector<std::uint8_t>> recv();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool closed_ = false;
};

// Reads the chunks of a channel in order as one byte stream. Never fails.
// Views show the chunks themselves.
class ChunkReader final : public swf::read::ByteSource {
public:
    explicit ChunkReader(std::shared_ptr<ChunkChannel> channel) : channel_(std::move(channel)) {}
    swf::Result<std::size_t> read(std::span<std::uint8_t> out) override;
    swf::Result<std::span<const std::uint8_t>> read_view(std::span<std::uint8_t> scratch) override;

private:
    std::shared_ptr<ChunkChannel> channel_;
    std::vector<std::uint8_t> chunk_;
    std::size_t pos_ = 0;
};

using DecompressResult = std::optional<swf::SwfBuf>;

class BackgroundDecompress {
public:
    // At most this many decompression threads run in the process.
    static constexpr unsigned kMaxThreads = 3;
    // Movies declaring fewer bytes are decompressed the regular way.
    static constexpr std::uint32_t kMinDeclaredLen = 0x10000;

    // Takes the offer of the bytes received so far, or declines it: fewer than
    // 8 bytes (offer again later), not zlib or LZMA, a small declared length,
    // or three threads already running.
    static std::optional<BackgroundDecompress> start(std::span<const std::uint8_t> received);
    // The same, taking the received bytes themselves (a download's first
    // chunk, moved in rather than copied); declined bytes are dropped.
    static std::optional<BackgroundDecompress> start_taking(std::vector<std::uint8_t>&& received);

    BackgroundDecompress(BackgroundDecompress&&) noexcept = default;
    BackgroundDecompress& operator=(BackgroundDecompress&&) noexcept = default;
    ~BackgroundDecompress();

    // A copy of the next downloaded chunk.
    void send_chunk(std::span<const std::uint8_t> chunk);
    // The next downloaded chunk itself.
    void send_chunk(std::vector<std::uint8_t>&& chunk);
    // The download is complete (also when the handle is dropped).
    void finish();
    // The one result: a SwfBuf, or none when decompression failed.
    pennon::Receiver<DecompressResult>& result() { return *result_; }

    // Decompression threads running now in the process.
    static unsigned running();

private:
    static bool takes(std::span<const std::uint8_t> received);
    BackgroundDecompress(std::shared_ptr<ChunkChannel> chunks, pennon::Receiver<DecompressResult> result);
    std::shared_ptr<ChunkChannel> chunks_;
    std::unique_ptr<pennon::Receiver<DecompressResult>> result_;
};

// Reads a whole SWF from a byte stream, as the regular reader does from the
// complete file.
swf::Result<swf::SwfBuf> decompress_swf_stream(std::unique_ptr<swf::read::ByteSource> source,
                                               const swf::read::AdmitFn& admit);

}  // namespace pennon_common::tag_utils
