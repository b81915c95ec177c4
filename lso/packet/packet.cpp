/*
 * Turns remoting packets into bytes and back: a zero byte, a version byte, a counted list of
 * headers, then a counted list of messages, with big-endian numbers. Values go through the AMF0
 * reader and writer whatever the version byte says; that byte is only stored. The reader keeps the
 * unread rest in one cursor, which moves forward after each field, and the first error in either
 * direction drops the partial result.
 */
#include "lso/packet/packet.hpp"

#include <algorithm>

#include "lso/amf0/read.hpp"
#include "lso/amf0/write.hpp"
#include "lso/detail.hpp"

namespace lso_codec::packet {

using namespace detail;

namespace {

// A packet of a few bytes can declare 65,535 entries. The cap limits only the memory reserved up
// front; the vectors still grow past it when the entries are really there.
constexpr std::size_t RESERVE_CAP = 32768;

Error too_large() { return Error{err::PacketTooLarge{}}; }

// The limit counts bytes, not characters: 65,535 fit the 16-bit length and 65,536 are refused
// before anything is appended.
std::expected<void, Error> put_text(Buf& out, std::string_view text) {
    if (text.size() > 0xFFFF) return std::unexpected(too_large());
    put16(out, static_cast<std::uint16_t>(text.size()));
    put_bytes(out, text);
    return {};
}

// Encodes into a buffer of its own because the length goes in front of the value and is known only
// afterwards. A null pointer is written as an AMF0 null.
std::expected<void, Error> put_value(Buf& out, const Shared& value) {
    Buf encoded;
    if (value) PENNON_TRY_VOID(amf0::write_value(encoded, *value));
    else PENNON_TRY_VOID(amf0::write_value(encoded, Value{val::Null{}}));
    if (encoded.size() > 0xFFFFFFFFu) return std::unexpected(too_large());
    put32(out, static_cast<std::uint32_t>(encoded.size()));
    out.insert(out.end(), encoded.begin(), encoded.end());
    return {};
}

// Each value gets a new decoder, so no reference table carries over from the value before it.
Parsed<Shared> one_value(Bytes in) {
    amf0::AMF0Decoder decoder;
    return decoder.parse_single_element(in);
}

}  // namespace

namespace write {

std::expected<std::vector<std::uint8_t>, Error> write_to_bytes(const Packet& packet) {
    Buf out;
    put8(out, 0x00);
    put8(out, packet.version == AmfVersion::AMF3 ? 0x03 : 0x00);
    if (packet.headers.size() > 0xFFFF) return std::unexpected(too_large());
    put16(out, static_cast<std::uint16_t>(packet.headers.size()));
    for (const PacketHeader& h : packet.headers) {
        PENNON_TRY_VOID(put_text(out, h.name));
        put8(out, h.must_understand ? 1 : 0);
        PENNON_TRY_VOID(put_value(out, h.value));
    }
    if (packet.messages.size() > 0xFFFF) return std::unexpected(too_large());
    put16(out, static_cast<std::uint16_t>(packet.messages.size()));
    for (const Message& m : packet.messages) {
        PENNON_TRY_VOID(put_text(out, m.target_uri));
        PENNON_TRY_VOID(put_text(out, m.response_uri));
        PENNON_TRY_VOID(put_value(out, m.contents));
    }
    return out;
}

}  // namespace write

std::expected<Packet, Error> read_packet(Bytes in) {
    Packet packet;
    if (in.empty() || in[0] != 0x00) return std::unexpected(garbled(in, ParseErrorKind::Tag));
    in = in.subspan(1);
    if (in.empty() || (in[0] != 0x00 && in[0] != 0x03)) return std::unexpected(garbled(in, ParseErrorKind::Tag));
    packet.version = in[0] == 0x03 ? AmfVersion::AMF3 : AmfVersion::AMF0;
    in = in.subspan(1);

    if (in.size() < 2) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    std::size_t header_count = be16(in.data());
    in = in.subspan(2);
    packet.headers.reserve(std::min(header_count, RESERVE_CAP));
    for (std::size_t i = 0; i < header_count; ++i) {
        PacketHeader h;
        h.name = PENNON_TRY(advance(in, amf0::parse_string(in)));
        // One flag byte plus a four-byte length. The length is skipped, since the value's own
        // encoding tells where it ends.
        if (in.size() < 5) return std::unexpected(garbled(in, ParseErrorKind::Eof));
        // Any nonzero byte counts as true, so a 5 here is written back as 1.
        h.must_understand = in[0] != 0;
        in = in.subspan(5);
        h.value = PENNON_TRY(advance(in, one_value(in)));
        packet.headers.push_back(std::move(h));
    }

    if (in.size() < 2) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    std::size_t message_count = be16(in.data());
    in = in.subspan(2);
    packet.messages.reserve(std::min(message_count, RESERVE_CAP));
    for (std::size_t i = 0; i < message_count; ++i) {
        Message m;
        m.target_uri = PENNON_TRY(advance(in, amf0::parse_string(in)));
        m.response_uri = PENNON_TRY(advance(in, amf0::parse_string(in)));
        if (in.size() < 4) return std::unexpected(garbled(in, ParseErrorKind::Eof));
        in = in.subspan(4);
        m.contents = PENNON_TRY(advance(in, one_value(in)));
        packet.messages.push_back(std::move(m));
    }
    // Bytes left after the last message reject the whole packet, also with the Eof kind.
    if (!in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    return packet;
}

}  // namespace lso_codec::packet
