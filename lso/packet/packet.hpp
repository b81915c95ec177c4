#pragma once
// AMF remoting packets: a batch of calls (or their replies) in one HTTP body.
#include <cstdint>
#include <expected>
#include <vector>

#include "lso/lso.hpp"
#include "lso/value.hpp"

namespace lso_codec::packet {

struct PacketHeader {
    SharedStr name;
    bool must_understand = false;
    Shared value;
};

struct Message {
    SharedStr target_uri;
    SharedStr response_uri;
    Shared contents;
};

struct Packet {
    AmfVersion version = AmfVersion::AMF0;
    std::vector<PacketHeader> headers;
    std::vector<Message> messages;
};

namespace write {
std::expected<std::vector<std::uint8_t>, Error> write_to_bytes(const Packet& packet);
}

std::expected<Packet, Error> read_packet(Bytes bytes);

}  // namespace lso_codec::packet
