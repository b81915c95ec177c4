/*
 * Writes a SWF file made of a header and an End tag. write_swf sends the signature, version and
 * uncompressed length straight to the sink, builds the rest in memory, and passes it on plain or
 * through the zlib or LZMA writer. BitWriter packs bits and Writer packs little-endian integers
 * into a byte vector, and output to the sink goes through write_all. A failure part-way leaves the
 * bytes already sent in the sink.
 */
#include "swf/write.hpp"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/try.hpp"

namespace swf::write {

// A sink may take fewer bytes than offered, so this loops on the rest and retries after an
// interrupt.
Result<void> write_all(Sink& sink, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        auto n = sink.write(bytes);
        if (!n) {
            if (n.error().kind() == Error::Kind::IoError && n.error().io_kind() == error::IoErrorKind::Interrupted)
                continue;
            return std::unexpected(std::move(n).error());
        }
        // Taking 0 bytes could repeat for ever, so it counts as an error.
        if (*n == 0) return std::unexpected(Error::io(error::IoErrorKind::WriteZero, "failed to write whole buffer"));
        bytes = bytes.subspan(std::min(*n, bytes.size()));
    }
    return {};
}

// Most significant bit first; n must be at most 32. acc_ and count_ keep a partial byte between
// calls: 5 bits of value 6 leave 00110 pending until three more bits arrive.
void BitWriter::write_ubits(std::uint32_t n, std::uint32_t value) {
    for (std::uint32_t i = n; i-- > 0;) {
        acc_ = (acc_ << 1) | ((value >> i) & 1u);
        if (++count_ == 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ = 0;
            count_ = 0;
        }
    }
}

// Pads the last byte with low zero bits, so pending 101 becomes 10100000. With nothing pending it
// adds no byte.
void BitWriter::flush() {
    if (count_ > 0) {
        out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - count_)));
        acc_ = 0;
        count_ = 0;
    }
}

void Writer::write_u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Writer::write_u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Width of n in two's complement, sign bit included: 5 is 0101 and -8 is 1000, so both need 4.
// Unlike negation, ~n cannot overflow on the lowest int32.
std::uint32_t count_sbits(std::int32_t n) {
    if (n == 0) return 0;
    if (n == -1) return 1;
    auto u = static_cast<std::uint32_t>(n < 0 ? ~n : n);
    return 2 + static_cast<std::uint32_t>(std::bit_width(u) - 1);
}

// All four fields share the largest width: for 0..200 by 0..100 that is 9, making 5 + 36 = 41
// bits, padded to 6 bytes.
void Writer::write_rectangle(const Rectangle<Twips>& r) {
    std::uint32_t nbits = std::max({count_sbits(r.x_min.get()), count_sbits(r.x_max.get()), count_sbits(r.y_min.get()),
                                    count_sbits(r.y_max.get())});
    BitWriter bits(out_);
    bits.write_ubits(5, nbits);
    bits.write_sbits(nbits, r.x_min.get());
    bits.write_sbits(nbits, r.x_max.get());
    bits.write_sbits(nbits, r.y_min.get());
    bits.write_sbits(nbits, r.y_max.get());
    bits.flush();
}

Result<void> write_swf(const Header& header, Sink& sink) {
    static constexpr std::uint8_t kEnd[2] = {0, 0};
    const char* sig = header.compression == Compression::Zlib   ? "CWS"
                      : header.compression == Compression::Lzma ? "ZWS"
                                                                : "FWS";
    std::uint8_t head[4] = {static_cast<std::uint8_t>(sig[0]), static_cast<std::uint8_t>(sig[1]),
                            static_cast<std::uint8_t>(sig[2]), header.version};
    PENNON_TRY_VOID(write_all(sink, head));

    std::vector<std::uint8_t> data;
    Writer w(data);
    w.write_rectangle(header.stage_size);
    w.write_u16(static_cast<std::uint16_t>(header.frame_rate.get()));
    w.write_u16(header.num_frames);
    data.insert(data.end(), std::begin(kEnd), std::end(kEnd));

    std::vector<std::uint8_t> len;
    // The 8 counts the signature, the version and this length field. The length is that of the
    // uncompressed file, whichever compression follows.
    Writer(len).write_u32(static_cast<std::uint32_t>(data.size() + 8));
    PENNON_TRY_VOID(write_all(sink, len));
    switch (header.compression) {
        case Compression::None: return write_all(sink, data);
        case Compression::Zlib: return write_zlib_swf(sink, data);
        case Compression::Lzma: return write_lzma_swf(sink, data);
    }
    return {};
}

Result<void> write_zlib_swf(Sink& sink, std::span<const std::uint8_t> data) {
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        return std::unexpected(Error::io(error::IoErrorKind::Other, "zlib initialisation failed"));
    // Frees the stream on each return below, including after a failed sink write.
    struct End {
        z_stream* z;
        ~End() { deflateEnd(z); }
    } end{&z};
    std::vector<std::uint8_t> out(32 * 1024);
    z.next_in = const_cast<Bytef*>(data.data());
    std::size_t left = data.size();
    for (;;) {
        // avail_in is a uInt, so large input is fed in pieces of at most 1 GiB. Empty input goes
        // straight to Z_FINISH and still yields a complete stream.
        uInt chunk = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        z.avail_in = chunk;
        int flush = left == chunk ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        // A full output buffer may mean that more is pending, so deflate runs again until it
        // leaves space.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR)
                return std::unexpected(Error::io(error::IoErrorKind::Other, "zlib compression failed"));
            std::size_t have = out.size() - z.avail_out;
            if (have > 0) PENNON_TRY_VOID(write_all(sink, std::span(out.data(), have)));
        } while (z.avail_out == 0);
        left -= chunk - z.avail_in;
        if (flush == Z_FINISH && rc == Z_STREAM_END) break;
    }
    return {};
}

Result<void> write_lzma_swf(Sink& sink, std::span<const std::uint8_t> data) {
    lzma_options_lzma opts;
    if (lzma_lzma_preset(&opts, LZMA_PRESET_DEFAULT))
        return std::unexpected(Error::io(error::IoErrorKind::Other, "LZMA preset unavailable"));
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&strm, &opts) != LZMA_OK)
        return std::unexpected(Error::io(error::IoErrorKind::Other, "LZMA encoder initialisation failed"));
    std::vector<std::uint8_t> encoded(std::max<std::size_t>(data.size() + data.size() / 2 + 1024, 64 * 1024));
    strm.next_in = data.data();
    strm.avail_in = data.size();
    strm.next_out = encoded.data();
    strm.avail_out = encoded.size();
    lzma_ret rc;
    for (;;) {
        rc = lzma_code(&strm, LZMA_FINISH);
        if (rc == LZMA_STREAM_END) break;
        if (rc != LZMA_OK) {
            lzma_end(&strm);
            return std::unexpected(Error::io(error::IoErrorKind::Other, "LZMA compression failed"));
        }
        if (strm.avail_out == 0) {
            std::size_t used = encoded.size();
            encoded.resize(used * 2);
            // resize may move the buffer, so next_out is derived again from data().
            strm.next_out = encoded.data() + used;
            strm.avail_out = encoded.size() - used;
        }
    }
    std::size_t total = encoded.size() - strm.avail_out;
    lzma_end(&strm);
    // The encoder's own header takes 13 bytes: 5 of properties and 8 of uncompressed size. SWF
    // wants the compressed length, the 5 property bytes and then the payload, so the size field is
    // skipped; a total of 1013 gives a length of 1000.
    if (total < 13) return std::unexpected(Error::io(error::IoErrorKind::Other, "LZMA compression failed"));
    std::vector<std::uint8_t> len;
    Writer(len).write_u32(static_cast<std::uint32_t>(total - 13));
    PENNON_TRY_VOID(write_all(sink, len));
    PENNON_TRY_VOID(write_all(sink, std::span(encoded.data(), 5)));
    return write_all(sink, std::span(encoded.data() + 13, total - 13));
}

}  // namespace swf::write
