/*
 * Packs a text into one gzip member in memory and unpacks the start of one, both with zlib. gzip
 * writes the header and trailer itself around a raw deflate stream, while gunzip_prefix lets zlib
 * read the gzip framing.
 */
#include "desktop/reports/send.hpp"

#include <zlib.h>

namespace pennon_reports::send {

std::optional<std::string> gzip(std::string_view data) {
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    z_stream z{};
    // The negative window size asks for raw deflate without a header, since the ten header bytes
    // are already in the output.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::size_t start = out.size();
    // deflateBound gives room enough for a single Z_FINISH call to end the stream. The 8 extra
    // bytes are the trailer's, so appending it later needs no new allocation.
    out.resize(start + deflateBound(&z, static_cast<uLong>(data.size())) + 8);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    z.avail_out = static_cast<uInt>(out.size() - start);
    int rc = deflate(&z, Z_FINISH);
    std::size_t written = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(start + written);
    // Little-endian, as the gzip trailer wants: 0x00000102 becomes 02 01 00 00. The CRC goes
    // first, then the length, both of the unpacked data.
    auto put32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    put32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))));
    put32(static_cast<std::uint32_t>(data.size() & 0xFFFFFFFFu));
    return out;
}

std::string gunzip_prefix(std::string_view data, std::size_t limit) {
    std::string out;
    z_stream z{};
    if (inflateInit2(&z, 16 + 15) != Z_OK) return out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    char buf[16384];
    // Damaged or cut input isn't reported: what was unpacked before the stop is returned. The
    // limit bounds the result however far the data would expand.
    while (out.size() < limit) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        int rc = inflate(&z, Z_NO_FLUSH);
        std::size_t got = sizeof buf - z.avail_out;
        out.append(buf, std::min(got, limit - out.size()));
        if (rc != Z_OK) break;
        if (got == 0 && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    return out;
}

}  // namespace pennon_reports::send
