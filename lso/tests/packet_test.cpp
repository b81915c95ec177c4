/*
 * Checks remoting packets, which carry a version, a list of headers and a list of messages, by
 * writing them to bytes and reading them back. Hand-made packets then cover what the reader
 * tolerates and what it refuses, and oversized ones show that the writer reports an error instead
 * of truncating a count or a length.
 */
#include <gtest/gtest.h>

#include "lso/packet/packet.hpp"
#include "lso/tests/support.hpp"

namespace packet_test {

using namespace lso_codec;
using namespace lso_test;

TEST(RemotingPacket, WrittenBytes) {
    packet::Packet empty;
    auto b = packet::write::write_to_bytes(empty);
    ASSERT_TRUE(b);
    // Three 16-bit fields, all zero: the version, the header count and the message count.
    EXPECT_EQ(show(*b), "00 00 00 00 00 00");
    auto back = packet::read_packet(*b);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->headers.empty() && back->messages.empty());

    packet::Packet p;
    p.version = AmfVersion::AMF3;
    p.headers.push_back({"h", true, null()});
    p.messages.push_back({"svc.call", "/1", make(val::StrictArray{ObjectId::INVALID, {num(1)}})});
    b = packet::write::write_to_bytes(p);
    ASSERT_TRUE(b);
    // The first 13 bytes end with the header: version 3, one header, one message count still to
    // come after it, name length 1 and "h", the must-understand byte, a 4-byte value length of 1,
    // and 05.
    EXPECT_EQ(show(Buf(b->begin(), b->begin() + 13)), "00 03 00 01 00 01 68 01 00 00 00 01 05");
    back = packet::read_packet(*b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, AmfVersion::AMF3);
    ASSERT_EQ(back->headers.size(), 1u);
    EXPECT_TRUE(back->headers[0].must_understand);
    ASSERT_EQ(back->messages.size(), 1u);
    EXPECT_EQ(back->messages[0].target_uri, "svc.call");
    EXPECT_EQ(back->messages[0].response_uri, "/1");
    // Compares the values behind the pointers; comparing the shared pointers themselves would test
    // for the same address.
    EXPECT_EQ(*back->messages[0].contents, *p.messages[0].contents);
}

TEST(RemotingPacket, Reading) {
    // A body length of 100 over a 9-byte body reads when nothing follows.
    Buf reply = hex("00 00 00 00 00 01 00 01 61 00 01 62 00 00 00 64 00 3f f0 00 00 00 00 00 00");
    auto r = packet::read_packet(reply);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->messages[0].contents->get<val::Number>()->value, 1.0);

    Buf wrong_version = hex("00 01 00 00 00 00");
    r = packet::read_packet(wrong_version);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().get<err::Garbled>()->kind, ParseErrorKind::Tag);

    // A complete empty packet plus one byte. Eof here means that the end of the data was expected
    // but not found.
    Buf trailing = hex("00 00 00 00 00 00 00");
    r = packet::read_packet(trailing);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().get<err::Garbled>()->kind, ParseErrorKind::Eof);

    // A forged count fails at the end of the data.
    Buf forged = hex("00 00 ff ff 00 01 61 00");
    EXPECT_FALSE(packet::read_packet(forged));

    // The oversized body length is tolerated only because the value itself is complete, so each
    // shorter prefix must still fail.
    for (std::size_t n = 0; n < reply.size(); ++n)
        EXPECT_FALSE(packet::read_packet(Bytes(reply).first(n))) << "cut at " << n;
}

TEST(RemotingPacket, TooLargeToWrite) {
    packet::Packet p;
    // 65536 messages exceed the 16-bit count by one. The copies share a single null value, which
    // keeps the packet cheap to build.
    p.messages.resize(65536, packet::Message{"t", "r", null()});
    auto r = packet::write::write_to_bytes(p);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().get<err::PacketTooLarge>());

    packet::Packet q;
    // Here the count is fine and the header's name is one byte too long for its length field.
    q.headers.push_back({std::string(65536, 'h'), false, null()});
    r = packet::write::write_to_bytes(q);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().get<err::PacketTooLarge>());
}

}  // namespace packet_test
