/*
 * Checks header, tag and script parsing on byte buffers built in the tests and on small FLV files
 * read from FLV_FIXTURES. The builders tag_bytes, name, be64 and cat assemble the input, and a
 * case can declare a data size that differs from the bytes present. The file tests parse a whole
 * file and record a Seen per tag, then compare that list with a second run, either over a buffer
 * that grows by one byte or over a damaged copy. The growing-buffer loop relies on a failed parse
 * leaving the position where it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "flv/header.hpp"
#include "flv/tag.hpp"

namespace flv_test {

using namespace flv_reader;
using error::Kind;

namespace {

using Buf = std::vector<std::uint8_t>;

// A tag: previous-tag size 0, type, 24-bit data size, timestamp 0, stream 0, then data.
Buf tag_bytes(std::uint8_t type, const Buf& data, std::uint32_t declared) {
    // The type sits at index 4, the size at 5 to 7, the timestamp at 8 to 11 and the stream at 12
    // to 14; tests patch and read those indexes directly. A declared size of 100 is written as 0,
    // 0, 100 whatever data holds.
    Buf b = {0, 0, 0, 0, type, std::uint8_t(declared >> 16), std::uint8_t(declared >> 8), std::uint8_t(declared), 0, 0,
             0, 0, 0, 0, 0};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
Buf tag_bytes(std::uint8_t type, const Buf& data) {
    return tag_bytes(type, data, static_cast<std::uint32_t>(data.size()));
}

// Puts the most significant byte first, as script numbers are stored: 2.5 has the bits
// 0x4004000000000000 and gives 0x40, 0x04 and six zeros.
Buf be64(double d) {
    auto bits = std::bit_cast<std::uint64_t>(d);
    Buf b;
    for (int i = 7; i >= 0; --i) b.push_back(std::uint8_t(bits >> (i * 8)));
    return b;
}

Buf cat(std::initializer_list<Buf> parts) {
    Buf out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes a 16-bit big-endian length, then the characters without a terminator: "x" gives 0, 1,
// 0x78. Only 16 bits of the length are kept, so s must stay under 65536 characters.
Buf name(const std::string& s) {
    Buf b = {std::uint8_t(s.size() >> 8), std::uint8_t(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

std::string text(Bytes b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(FlvHeader, SignatureVersionFlagsAndOffset) {
    struct Case {
        Buf bytes;
        std::optional<Kind> error;
        std::uint64_t position_after;
    };
    // The last four bytes of the 9-byte header say where the body starts, and a successful parse
    // lands there: 0x0D steps over four extra bytes and gives 13. The byte 0x57 breaks the
    // signature, and failures leave the position at 0.
    const Case cases[] = {
        {{0x46, 0x4C, 0x56, 0x01, 0x05, 0, 0, 0, 0x09}, std::nullopt, 9},
        {{0x46, 0x4C, 0x56, 0x01, 0x05, 0, 0, 0, 0x0D, 0, 0, 0, 0}, std::nullopt, 13},
        {{0x46, 0x4C, 0x57, 0x01, 0x05, 0, 0, 0, 0x09}, Kind::InvalidSignature, 0},
        {{0x46, 0x4C}, Kind::EndOfData, 0},
        {{0x46, 0x4C, 0x56, 0x01}, Kind::EndOfData, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t pos = 0;
        auto h = Header::parse(c.bytes, pos);
        EXPECT_EQ(pos, c.position_after);
        if (c.error) {
            ASSERT_FALSE(h);
            EXPECT_EQ(h.error().kind, *c.error);
        } else {
            ASSERT_TRUE(h);
            EXPECT_EQ(h->version, 1);
            EXPECT_EQ(h->type_flags, 5);
        }
    }
}

TEST(FlvTag, WaitsForTheWholeTagThenReadsIt) {
    // The tag has 15 bytes before its data and 4 bytes of data, 19 in all. The cut at 14 falls one
    // byte short of the data, and the cut at 17 leaves two of its bytes out.
    Buf full = tag_bytes(8, {0x2E, 1, 2, 3});
    std::uint64_t pos = 0;
    auto partial = tag::Tag::parse(Bytes(full).first(14), pos);
    ASSERT_FALSE(partial);
    EXPECT_EQ(partial.error().kind, Kind::EndOfData);
    EXPECT_EQ(pos, 0u);
    // Header complete but the data not: still nothing consumed.
    auto short_data = tag::Tag::parse(Bytes(full).first(17), pos);
    ASSERT_FALSE(short_data);
    EXPECT_EQ(pos, 0u);
    auto whole = tag::Tag::parse(full, pos);
    ASSERT_TRUE(whole);
    EXPECT_EQ(pos, full.size());
    auto* audio = std::get_if<sound::AudioData>(&whole->data);
    ASSERT_TRUE(audio);
    // The first data byte 0x2E is 0010 11 1 0 in binary: format 2, rate 3, size 1 and type 0. The
    // other three bytes are the payload.
    EXPECT_EQ(audio->format, 2);
    EXPECT_EQ(audio->rate, 3);
    EXPECT_EQ(audio->size, 1);
    EXPECT_EQ(audio->sound_type, 0);
    EXPECT_EQ(std::get<sound::Raw>(audio->data).payload.size(), 3u);
}

TEST(FlvTag, TimestampExtensionIsTheHighByte) {
    Buf t = tag_bytes(8, {0x2E, 1});
    // Bytes 8 to 10 hold the low 24 bits, 0x123456, and byte 11 goes on top. Its value 0x80 sets
    // the sign bit, so the timestamp turns negative.
    t[8] = 0x12, t[9] = 0x34, t[10] = 0x56, t[11] = 0x80;
    t[12] = 0, t[13] = 0, t[14] = 7;
    std::uint64_t pos = 0;
    auto r = tag::Tag::parse(t, pos);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->timestamp, static_cast<std::int32_t>(0x80123456u));
    EXPECT_LT(r->timestamp, 0);
    EXPECT_EQ(r->stream_id, 7u);
}

TEST(FlvTag, InvalidTagsAreSkippedWithTheirError) {
    struct Case {
        const char* what;
        Buf bytes;  // the whole tag as present in the buffer
        Kind error;
        std::uint8_t value;
        std::string text;
    };
    // The value is the rejected number, or 0 where the error carries none, and an empty text skips
    // the message check. The script string claims 9 characters but its tag holds one; the 20 bytes
    // after the tag show that the tag's size is the limit, not the buffer's end.
    const Case cases[] = {
        {"aac with no packet type", tag_bytes(8, {0xAF}), Kind::ShortAudioBlock, 0,
         "the FLV contains an audio data block that is too short"},
        {"aac packet type 2", tag_bytes(8, {0xAF, 0x02, 0x00}), Kind::UnknownAacPacketType, 2,
         "the FLV contains an audio data block with AAC data that is of unknown type 2"},
        {"audio format 9", tag_bytes(8, {0x90, 0x00}), Kind::UnknownAudioFormat, 9,
         "the FLV contains an audio data block with unknown format type 9"},
        {"avc of 4 bytes", tag_bytes(9, {0x17, 0x01, 0x00, 0x00}), Kind::ShortVideoBlock, 0,
         "the FLV contains a video data block that is too short"},
        {"command 2", tag_bytes(9, {0x52, 0x02}), Kind::UnknownCommandFrame, 2,
         "the FLV contains a video data block with a command frame of unknown type 2"},
        {"frame type 0", tag_bytes(9, {0x04, 0x00}), Kind::UnknownFrameType, 0,
         "the FLV contains a video data block with unknown frame type 0"},
        {"codec 8", tag_bytes(9, {0x18, 0x00}), Kind::UnknownCodec, 8,
         "the FLV contains a video data block with unknown codec 8"},
        {"vp6 of 1 byte", tag_bytes(9, {0x14}), Kind::ShortVideoBlock, 0,
         "the FLV contains a video data block that is too short"},
        {"avc type 3", tag_bytes(9, {0x17, 0x03, 0, 0, 0}), Kind::UnknownAvcPacketType, 3,
         "the FLV contains a video data block with AVC data that is of unknown type 3"},
        {"script value 0x11", tag_bytes(18, cat({{0x02}, name("x"), {0x11}, {0, 0, 9}})), Kind::UnknownValueType, 0,
         "the FLV contains a script data block with a value of unknown type"},
        {"script string past its tag", cat({tag_bytes(18, cat({{0x02}, name("x"), {0x02, 0, 9, 'a'}})), Buf(20, 'b')}),
         Kind::ShortScriptBlock, 0, "the FLV contains a script data block that is too short"},
        {"script object past its tag",
         cat({tag_bytes(18, cat({{0x02}, name("x"), {0x03}, name("y"), {0x05}})), {0, 0, 9}}), Kind::ShortScriptBlock,
         0, ""},
        {"audio of size 0", tag_bytes(8, {0x2E}, 0), Kind::ShortAudioBlock, 0, ""},
        {"video of size 0", tag_bytes(9, {0x22}, 0), Kind::ShortVideoBlock, 0, ""},
        {"tag type 15", tag_bytes(15, {1, 2, 3}), Kind::UnknownTagType, 15,
         "the FLV contains a tag with unknown type 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t pos = 0;
        auto r = tag::Tag::parse(c.bytes, pos);
        // Bad content still counts as a successful read; the error is found inside the tag's data.
        ASSERT_TRUE(r);
        auto* e = std::get_if<error::Error>(&r->data);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind, c.error);
        EXPECT_EQ(e->value, c.value);
        if (!c.text.empty()) {
            EXPECT_EQ(error::to_string(*e), c.text);
        }
        // The size is taken from the tag's own bytes because the buffer may be longer than the
        // tag. Audio of size 0 has 16 bytes in the buffer, yet the position must stop at 15.
        std::uint32_t declared = (std::uint32_t{c.bytes[5]} << 16) | (c.bytes[6] << 8) | c.bytes[7];
        EXPECT_EQ(pos, 15u + declared);
    }
}

TEST(FlvTag, RejectedTagsMovePastDataNotYetArrived) {
    // Unknown type and unknown audio format: the position jumps past the declared data.
    for (Buf t : {tag_bytes(15, {}, 100), tag_bytes(8, {0xD0}, 100)}) {
        // Both tags declare 100 bytes, so the position must reach 15 + 100 = 115. The first has no
        // data at all; the second has just the byte 0xD0, which is enough to see format 13.
        std::uint64_t pos = 0;
        auto r = tag::Tag::parse(t, pos);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->is_invalid());
        EXPECT_EQ(pos, 115u);
        // The position now lies beyond the end of the buffer. Reading there must report missing
        // data and stay put until the buffer has grown that far.
        auto next = tag::Tag::parse(t, pos);
        ASSERT_FALSE(next);
        EXPECT_EQ(next.error().kind, Kind::EndOfData);
        EXPECT_EQ(pos, 115u);
    }
}

TEST(FlvTag, VideoPackets) {
    std::uint64_t pos = 0;
    // 0x17 is frame type 1 with codec 7, the next byte 1 marks a NALU, 0x000021 is the offset 33,
    // and the last two bytes are the payload.
    Buf nalu = tag_bytes(9, {0x17, 0x01, 0x00, 0x00, 0x21, 0xAA, 0xBB});
    auto r = tag::Tag::parse(nalu, pos);
    ASSERT_TRUE(r);
    // The references v and n point into r, so their checks have to come before r is assigned again
    // below.
    auto& v = std::get<video::VideoData>(r->data);
    EXPECT_EQ(v.frame_type, 1);
    EXPECT_EQ(v.codec_id, 7);
    auto& n = std::get<video::AvcNalu>(v.data);
    EXPECT_EQ(n.composition_time_offset, 33);
    EXPECT_EQ(n.payload.size(), 2u);

    pos = 0;
    // The 24-bit offset 0xFFFFFF must be sign-extended to -1. Five bytes is also the shortest data
    // accepted for codec 7, here with an empty payload.
    Buf negative = tag_bytes(9, {0x27, 0x01, 0xFF, 0xFF, 0xFF});
    r = tag::Tag::parse(negative, pos);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<video::VideoData>(r->data).frame_type, 2);
    EXPECT_EQ(std::get<video::AvcNalu>(std::get<video::VideoData>(r->data).data).composition_time_offset, -1);

    pos = 0;
    // 0x52 has frame type 5, which makes this a command frame; the codec 2 in its low bits has to
    // be valid but does not choose the packet.
    Buf command = tag_bytes(9, {0x52, 0x00});
    r = tag::Tag::parse(command, pos);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<video::CommandFrame>(std::get<video::VideoData>(r->data).data).command, 0);

    pos = 0;
    // The second byte 0x3A holds both adjustments, 3 in the high four bits and 10 in the low four.
    Buf vp6 = tag_bytes(9, {0x14, 0x3A, 9, 9});
    r = tag::Tag::parse(vp6, pos);
    ASSERT_TRUE(r);
    auto& p = std::get<video::Vp6Data>(std::get<video::VideoData>(r->data).data);
    EXPECT_EQ(p.horizontal_adjust, 3);
    EXPECT_EQ(p.vertical_adjust, 0xA);
    EXPECT_EQ(p.payload.size(), 2u);

    pos = 0;
    // 0xAF is format 10, and the packet type 0 after it selects the sequence header. The payload
    // starts behind both bytes.
    Buf aac = tag_bytes(8, {0xAF, 0x00, 0x12, 0x10});
    r = tag::Tag::parse(aac, pos);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<sound::AacSequenceHeader>(std::get<sound::AudioData>(r->data).data).payload.size(), 2u);
}

TEST(FlvScript, EcmaArrayAndCounts) {
    // 0x02, a 10-byte name, an ECMA array with count 1 and one number entry.
    Buf data = cat({{0x02}, name("onMetaData"), {0x08, 0, 0, 0, 1}, name("duration"), {0x00}, be64(2.5), {0, 0, 9}});
    Buf t = tag_bytes(18, data);
    std::uint64_t pos = 0;
    auto r = tag::Tag::parse(t, pos);
    ASSERT_TRUE(r);
    auto& s = std::get<script::ScriptData>(r->data);
    ASSERT_EQ(s.variables.size(), 1u);
    EXPECT_EQ(text(s.variables[0].name), "onMetaData");
    auto* arr = s.variables[0].data.get<script::Value::EcmaArray>();
    ASSERT_TRUE(arr);
    ASSERT_EQ(arr->variables.size(), 1u);
    EXPECT_EQ(text(arr->variables[0].name), "duration");
    EXPECT_EQ(arr->variables[0].data.get<script::Value::Number>()->value, 2.5);

    // A count the data cannot back is only a size hint for ECMA arrays...
    Buf lying = cat({{0x08, 0xFF, 0xFF, 0xFF, 0xFF}, name("a"), {0x05}, {0, 0, 9}});
    pos = 0;
    auto v = script::Value::parse(lying, pos);
    ASSERT_TRUE(v);
    // The name of length 0 followed by 9 ends the list after one entry, although the count claims
    // 4294967295.
    EXPECT_EQ(v->get<script::Value::EcmaArray>()->variables.size(), 1u);
    // In a large buffer the forged count still reserves little.
    Buf padded = lying;
    // With a megabyte of zeros behind the array, a reservation limited only by the bytes left
    // could still be huge, hence the fixed bound of 4096 below.
    padded.resize(padded.size() + (1 << 20));
    pos = 0;
    v = script::Value::parse(padded, pos);
    ASSERT_TRUE(v);
    EXPECT_LE(v->get<script::Value::EcmaArray>()->variables.capacity(), 4096u);
    // ...and runs out of data for strict arrays, without reserving for the count.
    Buf strict = {0x0A, 0xFF, 0xFF, 0xFF, 0xFF};
    pos = 0;
    v = script::Value::parse(strict, pos);
    ASSERT_FALSE(v);
    // Calling Value::parse directly gives EndOfData. Inside a complete tag, values that run past
    // the tag's data are expected as ShortScriptBlock instead, as in the invalid tag cases.
    EXPECT_EQ(v.error().kind, Kind::EndOfData);

    // A script tag of size 0 still needs its skipped byte.
    Buf empty = tag_bytes(18, {}, 0);
    pos = 0;
    // The failed read leaves the position at 0, so the second call reads the same tag again, now
    // with one byte behind its 15.
    ASSERT_FALSE(tag::Tag::parse(empty, pos));
    empty.push_back(0x02);
    r = tag::Tag::parse(empty, pos);
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::get<script::ScriptData>(r->data).variables.empty());
}

TEST(FlvScript, DeepNestingIsAnInvalidTagNotACrash) {
    // Each level takes 5 bytes, so the data is about 1,000,000 bytes long. That must stay below
    // 16777216, or the tag's 24-bit size field could not hold it.
    const std::size_t levels = 200000;
    Buf data = cat({{0x02}, name("x")});
    for (std::size_t i = 0; i < levels; ++i) {
        data.push_back(0x0A);
        data.insert(data.end(), {0, 0, 0, 1});
    }
    data.push_back(0x05);
    Buf t = tag_bytes(18, data);
    std::uint64_t pos = 0;
    auto r = tag::Tag::parse(t, pos);
    ASSERT_TRUE(r);
    auto* e = std::get_if<error::Error>(&r->data);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, Kind::NestingTooDeep);
    EXPECT_EQ(pos, t.size());

    // Nesting within the limit reads.
    Buf ok = {};
    // Starting at 1 adds 255 arrays, and the value inside the innermost one makes 256 nested
    // values, exactly MAX_DEPTH.
    for (std::size_t i = 1; i < script::MAX_DEPTH; ++i) ok.insert(ok.end(), {0x0A, 0, 0, 0, 1});
    ok.push_back(0x05);
    pos = 0;
    EXPECT_TRUE(script::Value::parse(ok, pos));
}

namespace {

// A file that can't be opened gives an empty buffer and no error, which is why the callers check
// the size first.
Buf read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Buf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What two runs over a file must agree on. Comparing the end positions shows that both runs cut
// the file into tags at the same places.
struct Seen {
    std::uint64_t end;
    std::int32_t timestamp;
    int kind;  // 8, 9, 18 or -1
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Maps the parsed data back to the tag type number, with -1 for a tag that holds an error.
int kind_of(const tag::Tag& t) {
    if (std::holds_alternative<sound::AudioData>(t.data)) return 8;
    if (std::holds_alternative<video::VideoData>(t.data)) return 9;
    if (std::holds_alternative<script::ScriptData>(t.data)) return 18;
    return -1;
}

// Finds the first entry named key in the onMetaData array. The result is null when the script has
// another name, its value is not an ECMA array, or the key is absent. The pointer refers into s
// and must not outlive it.
const script::Value* meta(const script::ScriptData& s, const std::string& key) {
    if (s.variables.empty() || text(s.variables[0].name) != "onMetaData") return nullptr;
    auto* arr = s.variables[0].data.get<script::Value::EcmaArray>();
    if (!arr) return nullptr;
    for (const auto& v : arr->variables)
        if (text(v.name) == key) return &v.data;
    return nullptr;
}

struct FileCase {
    const char* file;
    int video_codec;  // 0: no video
    int audio_format;
    int audio_rate;
    int audio_size;
    int audio_type;
};

// GoogleTest finds this overload by argument type and shows the file name for a case; without it
// the struct would be printed as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

}  // namespace

class FlvFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(FlvFiles, ReadTagByTagWithCodecFieldsAndMetadata) {
    const FileCase& c = GetParam();
    Buf file = read_file(std::string(FLV_FIXTURES) + "/" + c.file);
    ASSERT_GT(file.size(), 100u) << c.file << " missing: run flv/tests/fixtures/make.sh";
    std::uint64_t pos = 0;
    auto header = Header::parse(file, pos);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->version, 1);
    // Bit 0x04 announces audio, which every file here has, and bit 0x01 announces video, which
    // must match whether the case names a codec.
    EXPECT_EQ(header->type_flags & 0x04, 0x04);
    EXPECT_EQ((header->type_flags & 0x01) != 0, c.video_codec != 0);

    int video_tags = 0, frames = 0, audio_tags = 0, keyframes = 0, avc_headers = 0, aac_headers = 0, scripts = 0;
    std::int32_t last_time = -1;
    std::vector<Seen> whole;
    for (;;) {
        auto t = tag::Tag::parse(file, pos);
        if (!t) {
            EXPECT_EQ(t.error().kind, Kind::EndOfData);
            break;
        }
        ASSERT_FALSE(t->is_invalid()) << error::to_string(std::get<error::Error>(t->data));
        whole.push_back({pos, t->timestamp, kind_of(*t)});
        EXPECT_EQ(t->stream_id, 0u);
        if (auto* v = std::get_if<video::VideoData>(&t->data)) {
            ++video_tags;
            EXPECT_EQ(v->codec_id, c.video_codec);
            if (v->frame_type == 1) ++keyframes;
            // Sequence headers and end-of-sequence tags carry no picture and are left out, so that
            // frames can be compared with the exact count of 5 below.
            if (std::holds_alternative<video::Data>(v->data) || std::holds_alternative<video::AvcNalu>(v->data))
                ++frames;
            if (c.video_codec == 7) {
                if (std::holds_alternative<video::AvcSequenceHeader>(v->data)) ++avc_headers;
                else
                    EXPECT_TRUE(std::holds_alternative<video::AvcNalu>(v->data) ||
                                std::holds_alternative<video::AvcEndOfSequence>(v->data));
            } else {
                auto& d = std::get<video::Data>(v->data);
                EXPECT_GT(d.payload.size(), 0u);
            }
            // last_time is the highest timestamp so far over all tags, so a video tag may lie up
            // to 200 behind it.
            EXPECT_GE(t->timestamp, last_time - 200);  // roughly ordered with the audio
        } else if (auto* a = std::get_if<sound::AudioData>(&t->data)) {
            ++audio_tags;
            EXPECT_EQ(a->format, c.audio_format);
            EXPECT_EQ(a->rate, c.audio_rate);
            EXPECT_EQ(a->size, c.audio_size);
            EXPECT_EQ(a->sound_type, c.audio_type);
            if (std::holds_alternative<sound::AacSequenceHeader>(a->data)) ++aac_headers;
        } else if (auto* s = std::get_if<script::ScriptData>(&t->data)) {
            ++scripts;
            auto* duration = meta(*s, "duration");
            ASSERT_TRUE(duration);
            EXPECT_NEAR(duration->get<script::Value::Number>()->value, 0.5, 0.1);
            auto* audio_codec = meta(*s, "audiocodecid");
            ASSERT_TRUE(audio_codec);
            EXPECT_EQ(audio_codec->get<script::Value::Number>()->value, c.audio_format);
            if (c.video_codec) {
                EXPECT_EQ(meta(*s, "videocodecid")->get<script::Value::Number>()->value, c.video_codec);
                EXPECT_EQ(meta(*s, "width")->get<script::Value::Number>()->value, 64);
                EXPECT_EQ(meta(*s, "height")->get<script::Value::Number>()->value, 48);
            }
            auto* encoder = meta(*s, "encoder");
            ASSERT_TRUE(encoder);
            EXPECT_EQ(text(encoder->get<script::Value::String>()->value).rfind("Lavf", 0), 0u);
        }
        last_time = std::max(last_time, t->timestamp);
    }
    EXPECT_EQ(pos + 4, file.size());  // only the last previous-tag-size field is left
    EXPECT_EQ(scripts, 1);
    EXPECT_GE(audio_tags, 3);
    if (c.video_codec) {
        EXPECT_EQ(frames, 5);  // 0.5 s at 10 frames per second
        EXPECT_GE(keyframes, 1);
    }
    if (c.video_codec == 7) {
        EXPECT_EQ(avc_headers, 1);
    }
    if (c.audio_format == 10) {
        EXPECT_EQ(aac_headers, 1);
    }

    // Fed one byte at a time: the same tags, with "not enough data yet" in between.
    std::vector<Seen> grown;
    std::uint64_t p = 0;
    bool have_header = false;
    std::size_t waits = 0;
    // The range includes file.size(), so the last round sees the whole file. The position p is
    // kept between rounds, and parsing resumes where the previous prefix stopped.
    for (std::size_t have = 0; have <= file.size(); ++have) {
        Bytes part = Bytes(file).first(have);
        if (!have_header) {
            auto h = Header::parse(part, p);
            if (!h) {
                EXPECT_EQ(h.error().kind, Kind::EndOfData);
                continue;
            }
            have_header = true;
        }
        // Reads on until data runs out, so every round after the header ends in exactly one wait.
        // That makes waits close to the file size, well above the half required below.
        for (;;) {
            std::uint64_t before = p;
            auto t = tag::Tag::parse(part, p);
            if (!t) {
                ASSERT_EQ(t.error().kind, Kind::EndOfData);
                ASSERT_EQ(p, before);
                ++waits;
                break;
            }
            grown.push_back({p, t->timestamp, kind_of(*t)});
        }
    }
    EXPECT_EQ(grown, whole);
    EXPECT_GT(waits, file.size() / 2);
}

// ffmpeg's file with the length of the metadata's "encoder" string raised
// past the end of the file: the metadata tag alone is invalid; every other tag
// reads as before.
TEST(FlvMetadata, DamagedMetadataIsOneInvalidTag) {
    Buf file = read_file(std::string(FLV_FIXTURES) + "/pcm.flv");
    ASSERT_GT(file.size(), 100u);
    // The results go out through references because ASSERT macros return without a value and so
    // need a function that returns void.
    auto read_all = [](const Buf& bytes, std::vector<Seen>& seen, std::vector<error::Error>& invalid) {
        std::uint64_t pos = 0;
        ASSERT_TRUE(Header::parse(bytes, pos));
        for (;;) {
            auto t = tag::Tag::parse(bytes, pos);
            if (!t) {
                EXPECT_EQ(t.error().kind, Kind::EndOfData);
                break;
            }
            seen.push_back({pos, t->timestamp, kind_of(*t)});
            if (auto* e = std::get_if<error::Error>(&t->data)) invalid.push_back(*e);
        }
        EXPECT_EQ(pos + 4, bytes.size());
    };
    std::vector<Seen> before, after;
    std::vector<error::Error> invalid_before, invalid_after;
    read_all(file, before, invalid_before);
    ASSERT_TRUE(invalid_before.empty());
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before[0].kind, 18);

    const std::string key = "encoder";
    auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
    ASSERT_NE(at, file.end());
    // The value follows its key as the marker 0x02, two length bytes and the text. The key has 7
    // characters, so the length starts 8 bytes after at.
    auto length = at + static_cast<std::ptrdiff_t>(key.size()) + 1;  // past the value's 0x02 marker
    ASSERT_EQ(at[static_cast<std::ptrdiff_t>(key.size())], 0x02);
    // The new length is 65535, so a smaller file guarantees that the string runs past its end.
    ASSERT_LT(file.size(), 0xFFFFu);
    length[0] = 0xFF;
    length[1] = 0xFF;
    read_all(file, after, invalid_after);
    ASSERT_EQ(invalid_after.size(), 1u);
    // The data ends too early for the string, yet the tag itself is complete. The error must
    // therefore be stored in the tag and not be EndOfData, which would stop the reading at this
    // tag for good.
    EXPECT_EQ(invalid_after[0].kind, Kind::ShortScriptBlock);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].kind, -1);
    // Undoes the one expected difference, so the comparison covers the end and timestamp of every
    // tag, including the damaged one.
    after[0].kind = 18;
    EXPECT_EQ(after, before);
    EXPECT_GE(std::count_if(after.begin(), after.end(), [](const Seen& s) { return s.kind == 8; }), 3);
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, FlvFiles,
                         ::testing::Values(FileCase{"flv1_mp3.flv", 2, 2, 2, 1, 0},
                                           FileCase{"flashsv_nellymoser.flv", 3, 6, 2, 1, 0},
                                           FileCase{"flv1_adpcm.flv", 2, 1, 2, 1, 0},
                                           FileCase{"pcm.flv", 0, 3, 3, 1, 0},
                                           FileCase{"h264_aac.flv", 7, 10, 3, 1, 1}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the extension is cut: "pcm.flv" becomes "pcm".
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace flv_test
