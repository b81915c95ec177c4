#include "swf/container.hpp"

#include <lzma.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "base/log.hpp"
#include "base/try.hpp"
#include "swf/read.hpp"

namespace swf {

std::string_view compression_name(Compression c) {
    switch (c) {
        case Compression::None: return "None";
        case Compression::Zlib: return "Zlib";
        case Compression::Lzma: return "Lzma";
    }
    return "None";
}

}  // namespace swf

namespace swf::read {
namespace {

constexpr const char* kContainerTarget = "swf::read";
constexpr std::string_view kBodyWhat = "a SWF's body";

std::atomic<AdmissionHook> g_admission{nullptr};

// Growth steps while filling reserved room: zero-filling small steps keeps the
// fill in cache before the decoder overwrites it.
constexpr std::size_t kFillStep = 256 * 1024;

// The first room for a body whose source can't say how much it still holds.
constexpr std::uint64_t kFirstRoom = 64 * 1024;

// Makes room for `total` bytes of capacity, exactly.
bool reserve_exact(std::vector<std::uint8_t>& buf, std::size_t total) {
    if (buf.capacity() >= total) return true;
    try {
        buf.reserve(total);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Grows `buf` to hold at least `want` bytes: doubling, never beyond `limit`.
bool grow_within(std::vector<std::uint8_t>& buf, std::size_t want, std::size_t limit) {
    if (buf.capacity() >= want) return true;
    std::size_t next = std::max<std::size_t>({want, buf.capacity() * 2, 64 * 1024});
    return reserve_exact(buf, std::min(next, limit));
}

enum class Fill { Full, Ended, NoMemory };

// Reads into buf until `limit` bytes in all or the end of the source. A failing
// source is logged and counts as ended: the body is what arrived.
Fill fill_from(ByteSource& source, std::vector<std::uint8_t>& buf, std::size_t limit) {
    while (buf.size() < limit) {
        std::size_t old = buf.size();
        std::size_t step = std::min(limit - old, kFillStep);
        if (!reserve_exact(buf, limit)) return Fill::NoMemory;  // reserved by the caller already
        buf.resize(old + step);
        std::size_t got = 0;
        bool ended = false;
        while (got < step) {
            auto n = source.read(std::span(buf.data() + old + got, step - got));
            if (!n) {
                if (n.error().io_kind() == error::IoErrorKind::Interrupted && n.error().kind() == Error::Kind::IoError)
                    continue;
                PENNON_ERROR(kContainerTarget, "Error decompressing SWF: {}", n.error());
                ended = true;
                break;
            }
            if (*n == 0) {
                ended = true;
                break;
            }
            got += *n;
        }
        buf.resize(old + got);
        if (ended) return Fill::Ended;
    }
    return Fill::Full;
}

Error lzma_error(std::string_view what) {
    return Error::invalid_data_owned(fmt::format("Unable to decompress LZMA SWF: {}", what));
}

std::string_view lzma_ret_text(lzma_ret rc) {
    switch (rc) {
        case LZMA_DATA_ERROR: return "compressed data is corrupt";
        case LZMA_BUF_ERROR: return "compressed data ended too early";
        case LZMA_OPTIONS_ERROR: return "unsupported options";
        case LZMA_MEM_ERROR: return "cannot allocate memory";
        case LZMA_FORMAT_ERROR: return "file format not recognized";
        default: return "internal error";
    }
}

// Reads exactly out.size() bytes unless the source ends first; the count read.
Result<std::size_t> read_full(ByteSource& source, std::span<std::uint8_t> out) {
    std::size_t got = 0;
    while (got < out.size()) {
        auto n = source.read(out.subspan(got));
        if (!n) {
            if (n.error().kind() == Error::Kind::IoError && n.error().io_kind() == error::IoErrorKind::Interrupted)
                continue;
            return std::unexpected(std::move(n).error());
        }
        if (*n == 0) break;
        got += *n;
    }
    return got;
}

}  // namespace

bool set_admission(AdmissionHook hook) {
    AdmissionHook expected = nullptr;
    return g_admission.compare_exchange_strong(expected, hook, std::memory_order_acq_rel);
}

AdmitFn admission() {
    AdmissionHook hook = g_admission.load(std::memory_order_acquire);
    if (hook == nullptr) return [](std::uint64_t) { return true; };
    return hook;
}

Result<std::size_t> SliceSource::read(std::span<std::uint8_t> out) {
    std::size_t n = std::min(out.size(), data_.size());
    if (n > 0) std::memcpy(out.data(), data_.data(), n);
    data_ = data_.subspan(n);
    return n;
}

Result<std::span<const std::uint8_t>> ByteSource::read_view(std::span<std::uint8_t> scratch) {
    auto n = PENNON_TRY(read(scratch));
    return std::span<const std::uint8_t>(scratch.first(n));
}

Result<std::span<const std::uint8_t>> SliceSource::read_view(std::span<std::uint8_t>) {
    auto all = data_;
    data_ = {};
    return all;
}

Result<std::vector<std::uint8_t>> read_body(ByteSource& source, std::uint32_t body_len, const AdmitFn& admit) {
    std::vector<std::uint8_t> buf;
    while (buf.size() < body_len) {
        std::uint64_t piece = std::min<std::uint64_t>(body_len - buf.size(), kBodyPiece);
        // Never commit more than the source can still fill: a few bytes that
        // declare a huge body reserve only what they could hold. A source that
        // can't tell (a download still arriving) gets room by what arrived,
        // doubling as more does.
        auto bound = source.max_remaining();
        if (bound) piece = std::min(piece, *bound);
        else piece = std::min<std::uint64_t>(piece, std::max<std::uint64_t>(buf.size(), kFirstRoom));
        if (piece == 0) break;
        if (!admit(piece)) return std::unexpected(Error::out_of_memory(kBodyWhat));
        std::size_t target = buf.size() + static_cast<std::size_t>(piece);
        // Room doubles (never past the body, nor past what the source can
        // still give), so a large body is copied a bounded number of times in
        // all; room beyond the admitted piece is reserved but not touched.
        std::uint64_t most = body_len;
        if (bound) most = std::min<std::uint64_t>(most, buf.size() + *bound);
        if (!grow_within(buf, target, static_cast<std::size_t>(std::max<std::uint64_t>(most, target))))
            return std::unexpected(Error::out_of_memory(kBodyWhat));
        Fill fill = fill_from(source, buf, target);
        if (fill == Fill::NoMemory) return std::unexpected(Error::out_of_memory(kBodyWhat));
        if (fill == Fill::Ended) break;
    }
    return buf;
}

Result<std::vector<std::uint8_t>> lzma_body(ByteSource& source, std::uint32_t body_len, const AdmitFn& admit) {
    std::uint8_t len_field[4];
    auto got = PENNON_TRY(read_full(source, len_field));
    if (got < 4) return std::unexpected(Error::eof_fill());

    std::uint8_t props[5];
    got = PENNON_TRY(read_full(source, props));
    if (got < 5) return std::unexpected(lzma_error("compressed data ended too early"));
    if (props[0] >= 225) return std::unexpected(lzma_error("invalid LZMA properties byte"));
    std::uint32_t dict;
    std::memcpy(&dict, props + 1, 4);

    // The decoder allocates its whole dictionary at once. Matches never reach
    // beyond the output, so a dictionary larger than the body is never needed;
    // what remains is memory committed for the body and asked for like it.
    std::uint32_t dict_size = std::max<std::uint32_t>(std::min(dict, body_len), 4096);
    if (!admit(dict_size)) return std::unexpected(Error::out_of_memory(kBodyWhat));

    lzma_options_lzma opts{};
    opts.dict_size = dict_size;
    opts.lc = props[0] % 9;
    opts.lp = (props[0] / 9) % 5;
    opts.pb = props[0] / 45;
    opts.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(opts, UINT64_MAX);  // no unpacked size
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opts}, {LZMA_VLI_UNKNOWN, nullptr}};

    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret rc = lzma_raw_decoder(&strm, filters);
    if (rc != LZMA_OK) return std::unexpected(lzma_error(lzma_ret_text(rc)));
    struct End {
        lzma_stream* s;
        ~End() { lzma_end(s); }
    } end{&strm};

    std::vector<std::uint8_t> in(8 * 1024);
    std::vector<std::uint8_t> buf;
    bool input_ended = false;
    bool stream_ended = false;
    // Decoded in admitted pieces, like the other bodies. The input gives no
    // bound on the output: room doubles as the output needs it, up to the
    // declared length (reserved room is touched only as pieces are admitted).
    while (!stream_ended && buf.size() < body_len) {
        std::uint64_t piece = std::min<std::uint64_t>(body_len - buf.size(), kBodyPiece);
        if (!admit(piece)) return std::unexpected(Error::out_of_memory(kBodyWhat));
        std::size_t limit = buf.size() + static_cast<std::size_t>(piece);
        while (buf.size() < limit) {
            std::size_t old = buf.size();
            std::size_t step = std::min(limit - old, kFillStep);
            if (!grow_within(buf, old + step, body_len)) return std::unexpected(Error::out_of_memory(kBodyWhat));
            buf.resize(old + step);
            strm.next_out = buf.data() + old;
            strm.avail_out = step;
            while (strm.avail_out > 0) {
                if (strm.avail_in == 0 && !input_ended) {
                    auto n = read_full(source, in);
                    if (!n) {
                        buf.clear();
                        return std::unexpected(lzma_error(n.error().to_string()));
                    }
                    if (*n == 0) input_ended = true;
                    strm.next_in = in.data();
                    strm.avail_in = *n;
                }
                rc = lzma_code(&strm, input_ended ? LZMA_FINISH : LZMA_RUN);
                if (rc == LZMA_STREAM_END) {
                    stream_ended = true;
                    break;
                }
                if (rc != LZMA_OK) return std::unexpected(lzma_error(lzma_ret_text(rc)));
                if (input_ended && strm.avail_in == 0 && strm.avail_out > 0) {
                    // LZMA_FINISH without progress reports BUF_ERROR next time.
                    continue;
                }
            }
            buf.resize(old + (step - strm.avail_out));
            if (stream_ended) break;
        }
    }
    return buf;
}

Result<SwfPrefix> read_swf_prefix(std::span<const std::uint8_t> data) {
    if (data.size() < 3) return std::unexpected(Error::eof_fill());
    Compression compression;
    auto sig = std::string_view(reinterpret_cast<const char*>(data.data()), 3);
    if (sig == "FWS" || sig == "GFX") {
        compression = Compression::None;
    } else if (sig == "CWS" || sig == "CFX") {
        compression = Compression::Zlib;
    } else if (sig == "ZWS") {
        compression = Compression::Lzma;
    } else {
        return std::unexpected(Error::invalid_data("Invalid SWF"));
    }
    if (data.size() < 8) return std::unexpected(Error::eof_fill());
    std::uint8_t version = data[3];
    std::uint32_t uncompressed_len;
    std::memcpy(&uncompressed_len, data.data() + 4, 4);
    if (version == 0) return std::unexpected(Error::invalid_data("Invalid SWF version"));
    if (uncompressed_len < 8) return std::unexpected(Error::invalid_data("Malformed SWF length"));

    if (compression == Compression::Zlib && version < 6)
        PENNON_WARN(kContainerTarget, "zlib compressed SWF is version {} but minimum version is 6", version);
    if (compression == Compression::Lzma && version < 13)
        PENNON_WARN(kContainerTarget, "LZMA compressed SWF is version {} but minimum version is 13", version);
    return SwfPrefix{compression, version, uncompressed_len};
}

Result<SwfBuf> finish_swf_buf(std::span<const std::uint8_t> head, std::vector<std::uint8_t> tags,
                              Compression compression, std::uint8_t version, std::uint32_t uncompressed_len) {
    if (static_cast<std::uint64_t>(head.size()) + tags.size() + 8 != uncompressed_len)
        PENNON_WARN(kContainerTarget, "SWF length doesn't match header, may be corrupt");

    Reader reader(head, version);
    auto stage_size = PENNON_TRY(reader.read_rectangle());
    if (reader.remaining() < 4) return std::unexpected(Error::eof());
    auto frame_rate = *reader.read_fixed8();
    auto num_frames = *reader.read_u16();

    SwfBuf out;
    out.header.header = Header{compression, version, stage_size, frame_rate, num_frames};
    out.header.uncompressed_len = static_cast<std::int32_t>(uncompressed_len);
    // A look at the first tags for the file attributes and the background colour.
    struct Tag {
        std::uint16_t code;
        std::span<const std::uint8_t> body;
    };
    std::span<const std::uint8_t> look(tags);
    auto next_tag = [&]() -> std::optional<Tag> {
        if (look.size() < 2) return std::nullopt;
        std::uint16_t word = static_cast<std::uint16_t>(look[0] | (look[1] << 8));
        std::size_t pos = 2;
        std::uint32_t len = word & 0x3F;
        if (len == 0x3F) {
            if (look.size() < 6) return std::nullopt;
            std::memcpy(&len, look.data() + 2, 4);
            pos = 6;
        }
        if (len > look.size() - pos) return std::nullopt;
        Tag t{static_cast<std::uint16_t>(word >> 6), look.subspan(pos, len)};
        look = look.subspan(pos + len);
        return t;
    };
    auto current = next_tag();
    if (current && current->code == 69 && current->body.size() >= 4) {
        out.header.file_attributes = FileAttributes::from_bits_truncate(current->body[0]);
        current = next_tag();
    }
    for (int i = 0; i < 2; ++i) {
        if (current && current->code == 9 && current->body.size() >= 3) {
            out.header.background_color = Color{current->body[0], current->body[1], current->body[2], 255};
            break;
        }
        current = next_tag();
    }

    out.data = std::move(tags);
    return out;
}

Result<SwfBuf> finish_swf_buf(std::vector<std::uint8_t> body, Compression compression, std::uint8_t version,
                              std::uint32_t uncompressed_len) {
    const std::size_t head_len = body.empty() ? 0 : std::min(movie_header_len(body[0]), body.size());
    std::array<std::uint8_t, kMaxMovieHeader> head;
    std::copy_n(body.begin(), head_len, head.begin());
    body.erase(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(head_len));
    return finish_swf_buf(std::span<const std::uint8_t>(head.data(), head_len), std::move(body), compression, version,
                          uncompressed_len);
}

namespace {

// The movie header of a stored body, at most body_len bytes. A failing source
// is logged and counts as ended, as for the rest of the body.
std::size_t read_head(ByteSource& source, std::uint32_t body_len, std::array<std::uint8_t, kMaxMovieHeader>& head) {
    std::size_t got = 0;
    std::size_t want = std::min<std::size_t>(1, body_len);
    while (got < want) {
        auto n = source.read(std::span(head.data() + got, want - got));
        if (!n) {
            if (n.error().io_kind() == error::IoErrorKind::Interrupted && n.error().kind() == Error::Kind::IoError)
                continue;
            PENNON_ERROR(kContainerTarget, "Error decompressing SWF: {}", n.error());
            break;
        }
        if (*n == 0) break;
        got += *n;
        if (got == 1) want = std::min<std::size_t>(movie_header_len(head[0]), body_len);
    }
    return got;
}

}  // namespace

Result<SwfBuf> read_swf_rest(ByteSource& source, const SwfPrefix& prefix, const AdmitFn& admit) {
    const std::uint32_t body_len = prefix.body_len();
    switch (prefix.compression) {
        case Compression::None: {
            SplitBody body;
            body.head_len = read_head(source, body_len, body.head);
            if (body.head_len > 0 && body.head_len == std::min<std::size_t>(movie_header_len(body.head[0]), body_len))
                body.tags = PENNON_TRY(read_body(source, static_cast<std::uint32_t>(body_len - body.head_len), admit));
            return finish_swf_buf(body.head_bytes(), std::move(body.tags), prefix.compression, prefix.version,
                                  prefix.uncompressed_len);
        }
        case Compression::Zlib: {
            auto body = PENNON_TRY(zlib_body(source, body_len, admit));
            return finish_swf_buf(body.head_bytes(), std::move(body.tags), prefix.compression, prefix.version,
                                  prefix.uncompressed_len);
        }
        case Compression::Lzma: {
            auto body = PENNON_TRY(lzma_body(source, body_len, admit));
            return finish_swf_buf(std::move(body), prefix.compression, prefix.version, prefix.uncompressed_len);
        }
    }
    return std::unexpected(Error::invalid_data("Invalid SWF"));
}

Result<SwfBuf> decompress_swf_admitted(std::span<const std::uint8_t> data, const AdmitFn& admit) {
    auto prefix = PENNON_TRY(read_swf_prefix(data));
    SliceSource rest(data.subspan(8));
    return read_swf_rest(rest, prefix, admit);
}

Result<SwfBuf> decompress_swf(std::span<const std::uint8_t> data) { return decompress_swf_admitted(data, admission()); }

}  // namespace swf::read
