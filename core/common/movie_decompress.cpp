#include "core/common/movie_decompress.hpp"

#include <atomic>
#include <cstring>
#include <thread>

#include "base/log.hpp"
#include "platform/thread.hpp"
#include "swf/read.hpp"

namespace pennon_common::tag_utils {

namespace {

constexpr const char* kSwfTarget = "swf::read";

std::atomic<unsigned> g_running{0};

// Gives the thread's share of the counter back however the thread ends.
struct RunningShare {
    bool held = true;
    ~RunningShare() {
        if (held) g_running.fetch_sub(1, std::memory_order_acq_rel);
    }
};

swf::Result<std::size_t> read_full(swf::read::ByteSource& source, std::span<std::uint8_t> out) {
    std::size_t got = 0;
    while (got < out.size()) {
        auto n = source.read(out.subspan(got));
        if (!n) return std::unexpected(std::move(n).error());
        if (*n == 0) break;
        got += *n;
    }
    return got;
}

// The movie header after the body, and a look at the first tags for the file
// attributes and the background colour: the same steps as the regular reader.
swf::Result<swf::SwfBuf> finish_buf(std::vector<std::uint8_t> body, swf::Compression compression,
                                    std::uint8_t version, std::uint32_t uncompressed_len) {
    if (static_cast<std::uint64_t>(body.size()) + 8 != uncompressed_len)
        PENNON_WARN(kSwfTarget, "SWF length doesn't match header, may be corrupt");
    swf::read::Reader reader(body, version);
    auto stage = reader.read_rectangle();
    if (!stage) return std::unexpected(std::move(stage).error());
    if (reader.remaining() < 4) return std::unexpected(swf::Error::eof());
    auto frame_rate = *reader.read_fixed8();
    auto num_frames = *reader.read_u16();
    std::size_t consumed = body.size() - reader.remaining();
    body.erase(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(consumed));

    swf::SwfBuf out;
    out.header.header = swf::Header{compression, version, *stage, frame_rate, num_frames};
    out.header.uncompressed_len = static_cast<std::int32_t>(uncompressed_len);

    std::span<const std::uint8_t> tags(body);
    struct Tag {
        std::uint16_t code;
        std::span<const std::uint8_t> body;
    };
    auto next_tag = [&]() -> std::optional<Tag> {
        if (tags.size() < 2) return std::nullopt;
        auto word = static_cast<std::uint16_t>(tags[0] | (tags[1] << 8));
        std::size_t pos = 2;
        std::uint32_t len = word & 0x3F;
        if (len == 0x3F) {
            if (tags.size() < 6) return std::nullopt;
            std::memcpy(&len, tags.data() + 2, 4);
            pos = 6;
        }
        if (len > tags.size() - pos) return std::nullopt;
        Tag t{static_cast<std::uint16_t>(word >> 6), tags.subspan(pos, len)};
        tags = tags.subspan(pos + len);
        return t;
    };
    auto current = next_tag();
    if (current && current->code == 69 && current->body.size() >= 4) {
        out.header.file_attributes = swf::FileAttributes::from_bits_truncate(current->body[0]);
        current = next_tag();
    }
    for (int i = 0; i < 2; ++i) {
        if (current && current->code == 9 && current->body.size() >= 3) {
            out.header.background_color =
                swf::Color{current->body[0], current->body[1], current->body[2], 255};
            break;
        }
        current = next_tag();
    }
    out.data = std::move(body);
    return out;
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
    cv_.wait(lock, [&] { return !queue_.empty() || closed_; });
    if (queue_.empty()) return std::nullopt;
    auto chunk = std::move(queue_.front());
    queue_.pop_front();
    return chunk;
}

swf::Result<std::size_t> ChunkReader::read(std::span<std::uint8_t> out) {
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

swf::Result<swf::SwfBuf> decompress_swf_stream(std::unique_ptr<swf::read::ByteSource> source,
                                               const swf::read::AdmitFn& admit) {
    std::uint8_t head[8];
    auto got = read_full(*source, std::span<std::uint8_t>(head, 3));
    if (!got) return std::unexpected(std::move(got).error());
    if (*got < 3) return std::unexpected(swf::Error::eof_fill());
    swf::Compression compression;
    std::string_view sig(reinterpret_cast<const char*>(head), 3);
    if (sig == "FWS" || sig == "GFX") compression = swf::Compression::None;
    else if (sig == "CWS" || sig == "CFX") compression = swf::Compression::Zlib;
    else if (sig == "ZWS") compression = swf::Compression::Lzma;
    else return std::unexpected(swf::Error::invalid_data("Invalid SWF"));
    got = read_full(*source, std::span<std::uint8_t>(head + 3, 5));
    if (!got) return std::unexpected(std::move(got).error());
    if (*got < 5) return std::unexpected(swf::Error::eof_fill());
    std::uint8_t version = head[3];
    std::uint32_t uncompressed_len;
    std::memcpy(&uncompressed_len, head + 4, 4);
    if (version == 0) return std::unexpected(swf::Error::invalid_data("Invalid SWF version"));
    if (uncompressed_len < 8) return std::unexpected(swf::Error::invalid_data("Malformed SWF length"));
    std::uint32_t body_len = uncompressed_len - 8;
    if (compression == swf::Compression::Zlib && version < 6)
        PENNON_WARN(kSwfTarget, "zlib compressed SWF is version {} but minimum version is 6", version);
    if (compression == swf::Compression::Lzma && version < 13)
        PENNON_WARN(kSwfTarget, "LZMA compressed SWF is version {} but minimum version is 13", version);

    swf::Result<std::vector<std::uint8_t>> body;
    switch (compression) {
        case swf::Compression::None: body = swf::read::read_body(*source, body_len, admit); break;
        case swf::Compression::Zlib: {
            auto zr = swf::read::make_zlib_reader(std::move(source));
            if (!zr) return std::unexpected(std::move(zr).error());
            body = swf::read::read_body(**zr, body_len, admit);
            break;
        }
        case swf::Compression::Lzma: body = swf::read::lzma_body(*source, body_len, admit); break;
    }
    if (!body) return std::unexpected(std::move(body).error());
    return finish_buf(std::move(*body), compression, version, uncompressed_len);
}

BackgroundDecompress::BackgroundDecompress(std::shared_ptr<ChunkChannel> chunks,
                                           pennon::Receiver<DecompressResult> result)
    : chunks_(std::move(chunks)),
      result_(std::make_unique<pennon::Receiver<DecompressResult>>(std::move(result))) {}

BackgroundDecompress::~BackgroundDecompress() { finish(); }

unsigned BackgroundDecompress::running() { return g_running.load(std::memory_order_acquire); }

void BackgroundDecompress::send_chunk(std::span<const std::uint8_t> chunk) {
    if (chunks_) chunks_->send(std::vector<std::uint8_t>(chunk.begin(), chunk.end()));
}

void BackgroundDecompress::finish() {
    if (chunks_) {
        chunks_->close();
        chunks_.reset();
    }
}

std::optional<BackgroundDecompress> BackgroundDecompress::start(std::span<const std::uint8_t> received) {
    if (received.size() < 8) return std::nullopt;
    std::string_view sig(reinterpret_cast<const char*>(received.data()), 3);
    if (sig != "CWS" && sig != "CFX" && sig != "ZWS") return std::nullopt;
    std::uint32_t declared;
    std::memcpy(&declared, received.data() + 4, 4);
    if (declared < kMinDeclaredLen) return std::nullopt;
    if (g_running.fetch_add(1, std::memory_order_acq_rel) >= kMaxThreads) {
        g_running.fetch_sub(1, std::memory_order_acq_rel);
        return std::nullopt;
    }
    RunningShare share;
    auto chunks = std::make_shared<ChunkChannel>();
    chunks->send(std::vector<std::uint8_t>(received.begin(), received.end()));
    auto [tx, rx] = pennon::oneshot<DecompressResult>();
    try {
        std::thread thread([chunks, tx = std::move(tx)]() mutable {
            RunningShare thread_share;
            (void)pennon_platform::set_current_thread_name("pennon-decompress");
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
