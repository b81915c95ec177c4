/*
 * Turns a shared-object structure into file bytes. The member list is encoded first into its own
 * buffer, as the header carries a length that depends on it; header and body are then joined. The
 * header's format version picks the AMF3 or the AMF0 member layout. A name too long for its field,
 * a failing encoder or an oversized total ends the call with an error and leaves the stored length
 * as it was.
 */
#include "lso/write.hpp"

#include <fmt/format.h>

#include "lso/amf0/write.hpp"
#include "lso/amf3/write.hpp"
#include "lso/detail.hpp"

namespace lso_codec::write {

using namespace detail;

std::expected<std::vector<std::uint8_t>, Error> write_to_bytes(Lso& lso) {
    if (lso.header.name.size() > 0xFFFF)
        return std::unexpected(refused(
            fmt::format("a shared-object name of {} bytes does not fit its 16-bit length", lso.header.name.size())));
    Buf body;
    if (lso.header.format_version == AmfVersion::AMF3) {
        // It lives outside the loop, so one encoder's state runs on through the members in order.
        amf3::AMF3Encoder encoder;
        for (const Element& el : lso.body) {
            PENNON_TRY_VOID(encoder.write_byte_string(body, el.name));
            PENNON_TRY_VOID(encoder.write_value(body, *el.value));
            put8(body, 0x00);
        }
        // The reader needs one final 0x00 after the members, also when there are none.
        if (lso.body.empty()) put8(body, 0x00);
    } else {
        amf3::AMF3Encoder amf3;  // one per file, as the reader keeps one per file
        for (const Element& el : lso.body) {
            if (el.name.size() > 0xFFFF)
                return std::unexpected(
                    refused(fmt::format("a member name of {} bytes does not fit its 16-bit length", el.name.size())));
            put16(body, static_cast<std::uint16_t>(el.name.size()));
            put_bytes(body, el.name);
            PENNON_TRY_VOID(amf0::write_value(body, *el.value, amf3));
            put8(body, 0x00);
        }
    }
    // The length counts what follows it, so the first 6 bytes are left out. The 16 is 4 for TCSO,
    // 6 fixed bytes, 2 for the name length and 4 closing the header. A 1-byte name with a 1-byte
    // body gives 18, and a 24-byte file.
    std::uint64_t length = std::uint64_t{lso.header.name.size()} + body.size() + 16;
    if (length > 0xFFFFFFFFu)
        return std::unexpected(
            refused(fmt::format("a shared-object file of {} bytes does not fit its 32-bit length", length)));
    lso.header.length = static_cast<std::uint32_t>(length);

    Buf out;
    out.reserve(6 + length);
    put8(out, 0x00);
    put8(out, 0xBF);
    put32(out, lso.header.length);
    put_bytes(out, "TCSO");
    for (std::uint8_t b : {0x00, 0x04, 0x00, 0x00, 0x00, 0x00}) put8(out, b);
    put16(out, static_cast<std::uint16_t>(lso.header.name.size()));
    put_bytes(out, lso.header.name);
    put8(out, 0);
    put8(out, 0);
    put8(out, 0);
    put8(out, lso.header.format_version == AmfVersion::AMF3 ? 0x03 : 0x00);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace lso_codec::write
