// The ID3v2 reader over hand-made tags of each version: frame ids in order,
// text encodings, unsynchronisation, extended headers, flags that make a
// frame unreadable, and tags that stop short.
#include <gtest/gtest.h>

#include "core/audio/id3.hpp"

namespace id3_test {

namespace {

using namespace pennon_core::backend::audio;
using Bytes = std::vector<std::uint8_t>;

// Keeps 7 bits in each byte so that no size byte has its top bit set: 200 becomes 0, 0, 1, 72.
// Only the low 28 bits of n survive.
Bytes syncsafe(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n >> 21 & 0x7f), static_cast<std::uint8_t>(n >> 14 & 0x7f),
            static_cast<std::uint8_t>(n >> 7 & 0x7f), static_cast<std::uint8_t>(n & 0x7f)};
}

// A frame of version 3 (plain size) or 4 (syncsafe size).
Bytes frame(std::uint8_t version, const char* id, Bytes body, std::uint16_t flags = 0) {
    // Copies exactly four characters and leaves out the terminator, so the id must have at least
    // four. The size and two flag bytes that follow complete a 10-byte header.
    Bytes f(id, id + 4);
    const auto n = static_cast<std::uint32_t>(body.size());
    // The size counts the body only. The two forms agree below 128 and part from there: 200 is 0,
    // 0, 1, 72 in version 4 and 0, 0, 0, 200 in version 3.
    Bytes size = version == 4 ? syncsafe(n)
                              : Bytes{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                      static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    f.insert(f.end(), size.begin(), size.end());
    f.push_back(static_cast<std::uint8_t>(flags >> 8));
    f.push_back(static_cast<std::uint8_t>(flags));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

Bytes tag(std::uint8_t version, std::uint8_t flags, const std::vector<Bytes>& frames, std::size_t padding = 0) {
    Bytes body;
    for (const auto& f : frames) body.insert(body.end(), f.begin(), f.end());
    body.resize(body.size() + padding, 0);
    Bytes t = {'I', 'D', '3', version, 0, flags};
    // The size covers frames and padding, not the 10-byte tag header or the audio appended below.
    const auto size = syncsafe(static_cast<std::uint32_t>(body.size()));
    t.insert(t.end(), size.begin(), size.end());
    t.insert(t.end(), body.begin(), body.end());
    // Audio after the tag is not read.
    t.insert(t.end(), {0xff, 0xfb, 0x50, 0xc0});
    return t;
}

using Seen = std::vector<std::tuple<std::string, Id3Frame::Kind, std::string>>;
// Flattens the frames into tuples in tag order, so one comparison checks order, id, kind and text,
// and that unreadable frames have empty text.
Seen seen(const Id3Tag& t) {
    Seen s;
    for (const auto& f : t.frames) s.emplace_back(f.id, f.kind, f.text);
    return s;
}
constexpr auto T = Id3Frame::Kind::Text, C = Id3Frame::Kind::Comment, O = Id3Frame::Kind::Other;

TEST(Id3, FramesOfEachVersionAndEncoding) {
    struct Case {
        const char* name;
        Bytes bytes;
        Seen expected;
    };
    // Version 2.2: three-letter ids and three-byte sizes.
    Bytes v22 = {'I', 'D', '3', 2, 0, 0, 0, 0, 0, 16, 'T', 'T', '2', 0, 0, 3, 0, 'a', 'b', 'C', 'O', 'M', 0, 0, 1, 0};
    // A text body opens with an encoding byte: 0 Latin-1, 1 UTF-16 with a byte order mark, 2
    // big-endian UTF-16, 3 UTF-8. Expected text is always UTF-8, so 0xfc becomes c3 bc and the
    // pair d83d dd1e becomes the four bytes of U+1F51E. Text stops at its first zero, which is why
    // the 'x' after it is missing.
    const Case cases[] = {
        {"latin-1 and utf-8, version 4",
         tag(4, 0, {frame(4, "TIT2", {0, 'G', 0xfc, 'n'}), frame(4, "TPE1", {3, 0xc3, 0xa9, 0, 'x'}),
                    frame(4, "APIC", {0, 1, 2})},
             8),
         {{"TIT2", T, "G\xc3\xbcn"}, {"TPE1", T, "\xc3\xa9"}, {"APIC", O, ""}}},
        {"utf-16 both orders and a surrogate pair, version 3",
         tag(3, 0, {frame(3, "TALB", {1, 0xff, 0xfe, 'h', 0, 0x3d, 0xd8, 0x1e, 0xdd}),
                    frame(3, "TCON", {2, 0, 'z'}), frame(3, "TXXX", {0, 'k', 0, 'v'})}),
         {{"TALB", T, "h\xf0\x9f\x94\x9e"}, {"TCON", T, "z"}, {"TXXX", O, ""}}},
        {"a comment keeps its text, not its description",
         tag(3, 0, {frame(3, "COMM", {0, 'e', 'n', 'g', 'd', 'e', 's', 'c', 0, 'b', 'o', 'd', 'y'})}),
         {{"COMM", C, "body"}}},
        {"compressed and encrypted frames are unreadable",
         tag(3, 0, {frame(3, "TIT2", {0, 'x'}, 0x0080), frame(3, "TPE1", {0, 'y'}, 0x0040), frame(3, "TRCK", {0, '7'})}),
         {{"TIT2", O, ""}, {"TPE1", O, ""}, {"TRCK", T, "7"}}},
        {"version 4 data length indicator and per-frame unsynchronisation",
         tag(4, 0, {frame(4, "TIT2", {0, 0, 0, 3, 0, 0xff, 0x00, 'a'}, 0x0003)}),
         {{"TIT2", T, "\xc3\xbf" "a"}}},
        {"whole-tag unsynchronisation, version 3",
         [] {
             // Frame sizes count the bytes before the zeros went in.
             auto t = tag(3, 0x80, {frame(3, "TIT2", {0, 0xff, 'b'})});
             // Skips the tag header, the frame header, the encoding byte and 0xff, so the zero
             // lands right behind the 0xff it protects.
             t.insert(t.begin() + 10 + 10 + 2, 0x00);
             // The tag size does count the added zero and goes from 13 to 14. Changing the last
             // byte alone is enough because the value stays below 128.
             t[9] += 1;
             return t;
         }(),
         {{"TIT2", T, "\xc3\xbf" "b"}}},
        {"an extended header is skipped, version 3",
         [] {
             // The size of 6 leaves out its own four bytes, so 10 bytes must be skipped in all.
             // Skipping only 6 would start the frames inside this header.
             Bytes ext = {0, 0, 0, 6, 0, 0, 0, 0, 0, 0};
             auto t = tag(3, 0x40, {ext, frame(3, "TYER", {0, '1', '9'})});
             return t;
         }(),
         {{"TYER", T, "19"}}},
        {"version 2.2", v22, {{"TT2", T, "ab"}, {"COM", O, ""}}},
        {"a frame past the end stops the frames",
         [] {
             auto t = tag(3, 0, {frame(3, "TIT2", {0, 'x'}), frame(3, "TPE1", {0, 'y'})});
             // The first frame takes 12 bytes, so the second starts at 22 with its size at 26 to
             // 29. Index 28 turns that size from 2 into 0x4002, or 16386, far past the tag's end.
             // The frame before it must still be returned.
             t[10 + 11 + 7] = 0x40;  // the second frame's size
             return t;
         }(),
         {{"TIT2", T, "x"}}},
    };
    for (const auto& c : cases) {
        const auto t = read_id3(c.bytes);
        // Fatal because the next line dereferences t. Damaged or unreadable frames do not make the
        // tag itself fail.
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(seen(*t), c.expected) << c.name;
    }
}

TEST(Id3, NoTagWithoutAWholeHeader) {
    // These faults lie in the ten-byte header or the size it declares, so the result is no tag at
    // all and not a tag without frames.
    const Bytes cases[] = {
        {},
        {'I', 'D', '3', 3, 0, 0, 0, 0, 0},           // short
        {'I', 'D', '3', 5, 0, 0, 0, 0, 0, 0},        // unknown version
        {'I', 'D', '3', 3, 0, 0, 0x80, 0, 0, 0},     // size not syncsafe
        {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20, 1},    // size past the bytes
        {0xff, 0xfb, 0x50, 0xc0, 0, 0, 0, 0, 0, 0},  // audio
    };
    for (const auto& b : cases) EXPECT_FALSE(read_id3(b));
}

}  // namespace

}  // namespace id3_test
