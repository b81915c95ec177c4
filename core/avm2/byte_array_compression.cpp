// compress and uncompress of a ByteArray's whole buffer: zlib, raw deflate
// and LZMA (.lzma container). The codecs stream in chunks into one fallible
// buffer that grows through memory admission against the 2^32 - 1 cap, so
// a small hostile stream cannot make the player abort; the content changes
// only once a result is complete.
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "base/log.hpp"
#include "core/avm2/byte_array_storage.hpp"

namespace pennon_core::avm2 {

namespace {

namespace admission = pennon_memory::admission;

constexpr const char* kLogTarget = "pennon_core::avm2::bytearray";
constexpr uint64_t kFirstOutput = 64 * 1024;

// The output of a codec: room asked chunk by chunk, grown by doubling.
class CodecOutput {
public:
    explicit CodecOutput(uint64_t first) noexcept
        : first_(std::clamp<uint64_t>(first, 1, ByteArrayStorage::kMaxLength)) {}

    // Free room after the output so far; RangeError #2006 once the output
    // fills the cap, #1000 when the growth is refused.
    Result<std::span<uint8_t>> room() {
        if (buf_.size() == buf_.capacity()) {
            if (buf_.capacity() >= ByteArrayStorage::kMaxLength)
                return fail(Error::make(ErrorClass::RangeError, 2006, {}));
            const uint64_t want = buf_.capacity() == 0
                                      ? first_
                                      : std::min<uint64_t>(uint64_t{buf_.capacity()} * 2, ByteArrayStorage::kMaxLength);
            auto fresh = admission::try_with_capacity_bytes(static_cast<size_t>(want), kByteArrayBytes);
            if (!fresh) return fail(Error::make(ErrorClass::Error, 1000, {}));
            fresh->resize(buf_.size());
            if (!buf_.empty()) std::memcpy(fresh->data(), buf_.data(), buf_.size());
            buf_ = std::move(*fresh);
        }
        return std::span<uint8_t>(buf_.data() + buf_.size(), buf_.capacity() - buf_.size());
    }
    void produced(size_t n) { buf_.extend_written(n); }

    // The bytes, the room past them given back.
    admission::Buffer<uint8_t> take() {
        buf_.shrink_to_fit();
        return std::move(buf_);
    }

private:
    uint64_t first_;
    admission::Buffer<uint8_t> buf_;
};

// What a codec run gives: the output, a codec failure (its description), or
// an error of the output (limit, memory).
struct CodecRun {
    std::optional<std::string> codec_failure;
    std::optional<Error> output_error;
};

std::string zlib_text(int code, const z_stream& s) { return s.msg ? std::string(s.msg) : std::string(zError(code)); }

uInt chunk_of(size_t n) { return static_cast<uInt>(std::min<size_t>(n, std::numeric_limits<uInt>::max())); }

// Zlib (window 15) or raw deflate (window -15), level 9.
CodecRun deflate_into(std::span<const uint8_t> in, bool raw, CodecOutput& out) {
    CodecRun run;
    z_stream s{};
    int r = deflateInit2(&s, 9, Z_DEFLATED, raw ? -15 : 15, 8, Z_DEFAULT_STRATEGY);
    if (r != Z_OK) {
        run.codec_failure = zlib_text(r, s);
        return run;
    }
    const uint8_t* next = in.data();
    size_t left = in.size();
    for (;;) {
        auto room = out.room();
        if (!room) {
            run.output_error = std::move(room.error());
            break;
        }
        if (s.avail_in == 0 && left != 0) {
            s.next_in = const_cast<Bytef*>(next);
            s.avail_in = chunk_of(left);
            next += s.avail_in;
            left -= s.avail_in;
        }
        s.next_out = room->data();
        s.avail_out = chunk_of(room->size());
        r = deflate(&s, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.produced(chunk_of(room->size()) - s.avail_out);
        if (r == Z_STREAM_END) break;
        if (r != Z_OK && r != Z_BUF_ERROR) {
            run.codec_failure = zlib_text(r, s);
            break;
        }
    }
    deflateEnd(&s);
    return run;
}

// A stream that stops early is no failure: what was decoded stands. Bytes
// after the end of a complete stream are ignored.
CodecRun inflate_into(std::span<const uint8_t> in, bool raw, CodecOutput& out) {
    CodecRun run;
    z_stream s{};
    int r = inflateInit2(&s, raw ? -15 : 15);
    if (r != Z_OK) {
        run.codec_failure = zlib_text(r, s);
        return run;
    }
    const uint8_t* next = in.data();
    size_t left = in.size();
    for (;;) {
        if (s.avail_in == 0) {
            if (left == 0) break;
            s.next_in = const_cast<Bytef*>(next);
            s.avail_in = chunk_of(left);
            next += s.avail_in;
            left -= s.avail_in;
        }
        auto room = out.room();
        if (!room) {
            run.output_error = std::move(room.error());
            break;
        }
        s.next_out = room->data();
        s.avail_out = chunk_of(room->size());
        r = inflate(&s, Z_NO_FLUSH);
        out.produced(chunk_of(room->size()) - s.avail_out);
        if (r == Z_STREAM_END) break;
        if (r == Z_BUF_ERROR) continue;  // more input or more room, both handled above
        if (r != Z_OK) {
            run.codec_failure = zlib_text(r, s);
            break;
        }
    }
    inflateEnd(&s);
    return run;
}

// Runs an encoder or decoder over all of `in`, then ends it; the codec's
// last answer, or LZMA_PROG_ERROR with the output's error.
lzma_ret run_lzma(lzma_stream& s, std::span<const uint8_t> in, CodecOutput& out, CodecRun& run) {
    s.next_in = in.data();
    s.avail_in = in.size();
    lzma_ret r = LZMA_OK;
    while (r == LZMA_OK) {
        auto room = out.room();
        if (!room) {
            run.output_error = std::move(room.error());
            r = LZMA_PROG_ERROR;
            break;
        }
        s.next_out = room->data();
        s.avail_out = room->size();
        r = lzma_code(&s, LZMA_FINISH);
        out.produced(room->size() - s.avail_out);
    }
    lzma_end(&s);
    return r;
}

const char* lzma_text(lzma_ret r) {
    switch (r) {
        case LZMA_BUF_ERROR: return "data ends too early";
        case LZMA_FORMAT_ERROR: return "bad header";
        case LZMA_OPTIONS_ERROR: return "unsupported options";
        case LZMA_MEM_ERROR: return "out of memory";
        case LZMA_MEMLIMIT_ERROR: return "memory limit reached";
        default: return "corrupt data";
    }
}

// Properties 0x5D (lc 3, lp 0, pb 2), an 8 MiB dictionary, no stored size,
// an end marker.
CodecRun lzma_compress_into(std::span<const uint8_t> in, CodecOutput& out) {
    CodecRun run;
    lzma_options_lzma opt{};
    lzma_lzma_preset(&opt, 6);
    opt.dict_size = 8u << 20;
    opt.lc = 3;
    opt.lp = 0;
    opt.pb = 2;
    lzma_stream s = LZMA_STREAM_INIT;
    if (const lzma_ret r = lzma_alone_encoder(&s, &opt); r != LZMA_OK) {
        run.codec_failure = lzma_text(r);
        return run;
    }
    const lzma_ret r = run_lzma(s, in, out, run);
    if (!run.output_error && r != LZMA_STREAM_END) run.codec_failure = lzma_text(r);
    return run;
}

CodecRun lzma_decompress_into(std::span<const uint8_t> in, CodecOutput& out) {
    CodecRun run;
    if (in.size() < 13) {
        run.codec_failure = "fewer than 13 header bytes";
        return run;
    }
    lzma_stream s = LZMA_STREAM_INIT;
    if (const lzma_ret r = lzma_alone_decoder(&s, UINT64_MAX); r != LZMA_OK) {
        run.codec_failure = lzma_text(r);
        return run;
    }
    const lzma_ret r = run_lzma(s, in, out, run);
    if (!run.output_error && r != LZMA_STREAM_END) run.codec_failure = lzma_text(r);
    return run;
}

uint64_t first_output(CompressionAlgorithm a, bool compressing, size_t in) {
    if (compressing) {
        // Deflate's bound fits in one block; LZMA rarely grows data.
        if (a != CompressionAlgorithm::Lzma) return compressBound(static_cast<uLong>(std::min<size_t>(in, 1u << 31)));
        return in + in / 64 + 1024;
    }
    return std::clamp<uint64_t>(uint64_t{in} * 4, kFirstOutput, uint64_t{256} << 20);
}

}  // namespace

Result<void> ByteArrayStorage::compress(CompressionAlgorithm a) {
    CodecOutput out(first_output(a, true, length()));
    CodecRun run = a == CompressionAlgorithm::Lzma ? lzma_compress_into(bytes(), out)
                                                   : deflate_into(bytes(), a == CompressionAlgorithm::Deflate, out);
    if (run.output_error) return fail(std::move(*run.output_error));
    if (run.codec_failure) {
        PENNON_WARN(kLogTarget, "ByteArray.compress: {}", *run.codec_failure);
        buf_.resize(0);
        position_ = 0;
        return {};
    }
    replace_with(out.take());
    position_ = buf_.size();
    return {};
}

Result<uint64_t> ByteArrayStorage::decompress(CompressionAlgorithm a) {
    CodecOutput out(first_output(a, false, length()));
    CodecRun run = a == CompressionAlgorithm::Lzma ? lzma_decompress_into(bytes(), out)
                                                   : inflate_into(bytes(), a == CompressionAlgorithm::Deflate, out);
    if (run.output_error) return fail(std::move(*run.output_error));
    if (run.codec_failure) {
        PENNON_WARN(kLogTarget, "ByteArray.decompress: {}", *run.codec_failure);
        return fail(Error::make(ErrorClass::IOError, 2058, {}));
    }
    replace_with(out.take());
    return uint64_t{buf_.size()};
}

}  // namespace pennon_core::avm2
