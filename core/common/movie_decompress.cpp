/*
 * Decompresses a SWF on a detached thread while its bytes are still arriving. The loader's chunks
 * go into a ChunkChannel, the thread pulls them out through a ChunkReader as one byte stream for
 * decompress_swf_stream, and the outcome returns through a one-shot channel. Handle and thread
 * share the chunk channel, and either may close it: the handle when the download ends, the thread
 * once it stops reading. A process-wide counter limits how many such threads run.
 */
#include "core/common/movie_decompress.hpp"

#include <atomic>
#include <cstring>
#include <thread>

#include "base/log.hpp"
#include "base/try.hpp"
#include "platform/thread.hpp"
#include "swf/read.hpp"

namespace pennon_common::tag_utils {

namespace {

std::atomic<unsigned> g_running{0};

// Gives the thread's share of the counter back however the thread ends.
struct RunningShare {
    // True while this object owes the counter one decrement; clearing it leaves that duty to
    // another holder.
    bool held = true;
    void give_back() {
        if (held) g_running.fetch_sub(1, std::memory_order_acq_rel);
        held = false;
    }
    ~RunningShare() { give_back(); }
};

swf::Result<std::size_t> read_full(swf::read::ByteSource& source, std::span<std::uint8_t> out) {
    std::size_t got = 0;
    // One read may return less than asked: if the first chunk holds 5 bytes and 8 are wanted, the
    // loop asks again for the other 3. A read of 0 means the end, so a short file gives a count
    // below out.size().
    while (got < out.size()) {
        auto n = PENNON_TRY(source.read(out.subspan(got)));
        if (n == 0) break;
        got += n;
    }
    return got;
}

}  // namespace

void ChunkChannel::send(std::vector<std::uint8_t> chunk) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queue_.push_back(std::move(chunk));
    }
    cv_.notify_one();
}

void ChunkChannel::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    cv_.notify_all();
}

std::optional<std::vector<std::uint8_t>> ChunkChannel::recv() {
    std::unique_lock lock(mutex_);
    // Queued chunks go out before the closing is reported: after two sends and a close, recv
    // returns both chunks and then none.
    cv_.wait(lock, [&] { return !queue_.empty() || closed_; });
    if (queue_.empty()) return std::nullopt;
    auto chunk = std::move(queue_.front());
    queue_.pop_front();
    return chunk;
}

swf::Result<std::size_t> ChunkReader::read(std::span<std::uint8_t> out) {
    // A loop rather than a single test, because an empty chunk would otherwise give a read of 0
    // bytes, which read_full takes for the end.
    while (pos_ >= chunk_.size()) {
        auto next = channel_->recv();
        if (!next) {
            chunk_.clear();
            pos_ = 0;
            return 0;
        }
        chunk_ = std::move(*next);
        pos_ = 0;
    }
    std::size_t n = std::min(chunk_.size() - pos_, out.size());
    std::memcpy(out.data(), chunk_.data() + pos_, n);
    pos_ += n;
    return n;
}

// Lends the unread part of the current chunk without copying and leaves the scratch buffer unused.
// The view lasts until the next read or read_view replaces the chunk. With a 100-byte first chunk
// and 8 bytes already read, it covers 92.
swf::Result<std::span<const std::uint8_t>> ChunkReader::read_view(std::span<std::uint8_t>) {
    while (pos_ >= chunk_.size()) {
        auto next = channel_->recv();
        if (!next) {
            chunk_.clear();
            pos_ = 0;
            return std::span<const std::uint8_t>();
        }
        chunk_ = std::move(*next);
        pos_ = 0;
    }
    std::span<const std::uint8_t> rest(chunk_.data() + pos_, chunk_.size() - pos_);
    pos_ = chunk_.size();
    return rest;
}

swf::Result<swf::SwfBuf> decompress_swf_stream(std::unique_ptr<swf::read::ByteSource> source,
                                               const swf::read::AdmitFn& admit) {
    std::uint8_t head[8];
    auto got = PENNON_TRY(read_full(*source, std::span<std::uint8_t>(head, 8)));
    auto prefix = PENNON_TRY(swf::read::read_swf_prefix(std::span<const std::uint8_t>(head, got)));
    return swf::read::read_swf_rest(*source, prefix, admit);
}

BackgroundDecompress::BackgroundDecompress(std::shared_ptr<ChunkChannel> chunks,
                                           pennon::Receiver<DecompressResult> result)
    : chunks_(std::move(chunks)), result_(std::make_unique<pennon::Receiver<DecompressResult>>(std::move(result))) {}

// The detached thread may be waiting in recv; closing the channel lets that wait end.
BackgroundDecompress::~BackgroundDecompress() { finish(); }

unsigned BackgroundDecompress::running() { return g_running.load(std::memory_order_acquire); }

void BackgroundDecompress::send_chunk(std::span<const std::uint8_t> chunk) {
    if (chunks_) chunks_->send(std::vector<std::uint8_t>(chunk.begin(), chunk.end()));
}

void BackgroundDecompress::send_chunk(std::vector<std::uint8_t>&& chunk) {
    if (chunks_) chunks_->send(std::move(chunk));
}

void BackgroundDecompress::finish() {
    if (chunks_) {
        chunks_->close();
        // With the pointer gone, a second finish or a later send_chunk on this handle does
        // nothing.
        chunks_.reset();
    }
}

std::optional<BackgroundDecompress> BackgroundDecompress::start(std::span<const std::uint8_t> received) {
    // Tested before the copy, so a declined offer costs no allocation.
    if (!takes(received)) return std::nullopt;
    return start_taking(std::vector<std::uint8_t>(received.begin(), received.end()));
}

bool BackgroundDecompress::takes(std::span<const std::uint8_t> received) {
    if (received.size() < 8) return false;
    std::string_view sig(reinterpret_cast<const char*>(received.data()), 3);
    if (sig != "CWS" && sig != "CFX" && sig != "ZWS") return false;
    // Bytes 4 to 7 hold the declared length, low byte first: 00 00 01 00 is 0x10000, the smallest
    // accepted.
    std::uint32_t declared;
    std::memcpy(&declared, received.data() + 4, 4);
    return declared >= kMinDeclaredLen;
}

std::optional<BackgroundDecompress> BackgroundDecompress::start_taking(std::vector<std::uint8_t>&& received) {
    if (!takes(received)) return std::nullopt;
    // Adding first and testing the old value keeps two callers from both taking the last place:
    // with 3 held, a caller reads 3, undoes its step and declines.
    if (g_running.fetch_add(1, std::memory_order_acq_rel) >= kMaxThreads) {
        g_running.fetch_sub(1, std::memory_order_acq_rel);
        return std::nullopt;
    }
    RunningShare share;
    auto chunks = std::make_shared<ChunkChannel>();
    // Queued before the thread starts, so it comes ahead of every chunk sent through the handle.
    chunks->send(std::move(received));
    auto [tx, rx] = pennon::oneshot<DecompressResult>();
    try {
        std::thread thread([chunks, tx = std::move(tx)]() mutable {
            RunningShare thread_share;
            (void)pennon_platform::set_current_thread_name("pennon-decompress");
            // Stays empty after an error or an exception, and is sent in either case.
            DecompressResult outcome;
            try {
                auto admit = swf::read::admission();
                auto buf = decompress_swf_stream(std::make_unique<ChunkReader>(chunks), admit);
                if (buf) outcome = std::move(*buf);
            } catch (...) {
                // A failure here only costs the background path.
            }
            // Nothing more will be read: a loader still feeding drops its chunks.
            chunks->close();
            // Before the answer: whoever it wakes may start the next thread
            // and must find this one's place free.
            thread_share.give_back();
            std::move(tx).send(std::move(outcome));
        });
        thread.detach();
    } catch (const std::system_error&) {
        chunks->close();
        return std::nullopt;  // `share` gives the count back
    }
    share.held = false;  // the thread holds it now
    return BackgroundDecompress(std::move(chunks), std::move(rx));
}

}  // namespace pennon_common::tag_utils
