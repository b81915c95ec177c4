// Tag codes, both header forms, unknown codes, truncated tags and handler
// failures of the tag walker; the error texts that name tags.
#include <gtest/gtest.h>

#include <set>

#include "swf/error.hpp"
#include "swf/tag_code.hpp"
#include "swf/tag_utils.hpp"
#include "swf/tests/support/log_capture.hpp"
#include "swfbuild/swf_builder.hpp"

namespace tag_stream_test {

namespace {

using swf::TagCode;
using swf::read::Reader;
using swf::tag_utils::ControlFlow;
using swf::tag_utils::HandlerResult;
using swfbuild::Bytes;

struct Seen {
    TagCode code;
    std::uint32_t length;
    std::size_t offset;  // body start within the stream
};

TEST(TagCode, KnownAndUnknownCodes) {
    // Codes below 95 without a tag: 24 of them, which leaves the 95 - 24 = 71 known codes counted
    // below.
    std::set<int> unknown = {16, 25, 27, 29, 30, 31, 38, 42, 44, 47, 49, 50,
                             51, 52, 53, 54, 55, 67, 68, 79, 80, 81, 85, 92};
    int known = 0;
    // A tag header keeps the code in 10 bits, so 0 to 1023 covers every code that can occur.
    for (int code = 0; code < 1024; ++code) {
        auto tag = swf::tag_code_from_u16(static_cast<std::uint16_t>(code));
        bool expect_known = code < 95 && !unknown.count(code);
        EXPECT_EQ(tag.has_value(), expect_known) << code;
        if (tag) {
            ++known;
            EXPECT_EQ(static_cast<int>(*tag), code);
        }
    }
    EXPECT_EQ(known, 71);
    EXPECT_EQ(swf::tag_name(3), "FreeCharacter");
    EXPECT_EQ(swf::tag_name(83), "DefineShape4");
    EXPECT_EQ(swf::tag_name(86), "DefineSceneAndFrameLabelData");
    EXPECT_EQ(swf::tag_name(1000), "Unknown(1000)");
}

TEST(TagCode, ParseErrorsNameTheTag) {
    // An end-of-data error has its own text, while the data error below brings its own prefix;
    // both appear unchanged after the tag name.
    auto source = std::make_shared<swf::error::TypedSource<swf::error::UnexpectedEof>>(swf::error::UnexpectedEof{});
    EXPECT_EQ(swf::Error::swf_parse(2, source).to_string(),
              "Error parsing SWF tag DefineShape: unexpected end of SWF or tag");
    EXPECT_EQ(swf::Error::swf_parse(1000, source).to_string(),
              "Error parsing SWF tag Unknown(1000): unexpected end of SWF or tag");
    EXPECT_EQ(swf::Error::swf_parse(26, swf::Error::invalid_data("Invalid blend mode")).to_string(),
              "Error parsing SWF tag PlaceObject2: Invalid data: Invalid blend mode");
}

// Walks `stream`, recording each handled tag; handlers consume `consume` bytes.
std::pair<std::expected<bool, swf::tag_utils::Error>, std::vector<Seen>> walk(const Bytes& stream,
                                                                              std::size_t consume = 0,
                                                                              std::optional<TagCode> stop_at = {},
                                                                              std::optional<TagCode> fail_at = {},
                                                                              Reader* out = nullptr) {
    // The handler notes a tag before it skips, fails or stops, so the list also holds the tag that
    // failed or ended the walk.
    std::vector<Seen> seen;
    Reader r(stream, 10);
    auto result = swf::tag_utils::decode_tags(r, [&](Reader& body, TagCode code, std::uint32_t len) -> HandlerResult {
        // The offset is a pointer difference, which works because body views the bytes of stream
        // itself; it is taken before anything is read from body.
        seen.push_back({code, len, static_cast<std::size_t>(body.as_slice().data() - stream.data())});
        (void)body.skip(std::min<std::size_t>(consume, body.remaining()));
        if (fail_at && code == *fail_at)
            return std::unexpected(swf::tag_utils::Error::invalid_swf(swf::Error::invalid_data("Invalid fill style.")));
        if (stop_at && code == *stop_at) return ControlFlow::Exit;
        return ControlFlow::Continue;
    });
    // Hands back the reader as the walk left it, after a failed walk too, so callers can check
    // where it stopped.
    if (out) *out = r;
    return {result, seen};
}

TEST(TagStream, LongFormEndTagWithABody) {
    // Little-endian 0x003F is code 0 with the length bits at 63, which calls for a 32-bit length,
    // here 5. The header takes 2 + 4 = 6 bytes, the offset expected below.
    Bytes stream = {0x3F, 0x00, 5, 0, 0, 0, 1, 2, 3, 4, 5};
    auto [result, seen] = walk(stream, 0, TagCode::End);
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, TagCode::End);
    EXPECT_EQ(seen[0].length, 5u);
    EXPECT_EQ(seen[0].offset, 6u);
}

TEST(TagStream, UnknownCodesAreSkippedWithAWarning) {
    swf_test::LogCapture log;
    // 0x067F >> 6 is 25, and the low six bits are 63, the mark of the long form.
    Bytes stream = {0x7F, 0x06, 3, 0, 0, 0, 9, 9, 9};  // code 25, long form, 3 bytes
    auto end = swfbuild::tag(0, {});
    stream.insert(stream.end(), end.begin(), end.end());
    auto [result, seen] = walk(stream, 0, TagCode::End);
    ASSERT_TRUE(result);
    // The handler is not called for an unknown code, but the stated 3 bytes are skipped; otherwise
    // End would not be found.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, TagCode::End);
    EXPECT_EQ(log.count("Unknown tag code: 25"), 1);
}

TEST(TagStream, TagLongerThanTheDataEndsTheWalk) {
    swf_test::LogCapture log;
    auto first = swfbuild::tag(1, {});
    Bytes stream = first;
    Bytes body(40, 7);
    swfbuild::ByteWriter w;
    // The header claims 100 bytes while 40 follow.
    w.u16((2 << 6) | 0x3F).u32(100).bytes(body);
    stream.insert(stream.end(), w.data().begin(), w.data().end());
    Reader after(stream, 10);
    auto [result, seen] = walk(stream, 0, {}, {}, &after);
    ASSERT_TRUE(result);
    // A tag cut short is not an error: the walk returns false, the handler does not see the tag,
    // and the reader is moved to the end of the data.
    EXPECT_FALSE(*result);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(after.empty());
    int errors = 0;
    // Text, target and level must all match in one line; count() would look at the text alone.
    for (const auto& l : log.lines())
        errors += l.message == "Unexpected EOF when reading tag" && l.target == "pennon_core::tag_utils" &&
                  l.level == pennon::log::Level::Error;
    EXPECT_EQ(errors, 1);
}

TEST(TagStream, NextTagStartsAtTheStatedEndWhateverTheHandlerRead) {
    Bytes a(30, 1), b(80, 2);
    Bytes stream;
    for (const auto& t : {swfbuild::tag(2, a), swfbuild::tag(22, b), swfbuild::tag(0, {})})
        stream.insert(stream.end(), t.begin(), t.end());
    // 15 bytes are read from bodies of 30 and 80, so a walk that went on from the handler's
    // position would land inside the data. The first body starts at 2, the second at 2 + 30 + 6 =
    // 38, as 80 bytes need the long form, and that of End at 38 + 80 + 2 = 120.
    auto [result, seen] = walk(stream, 15, TagCode::End);
    ASSERT_TRUE(result && *result);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].offset, 2u);
    EXPECT_EQ(seen[1].offset, 2u + 30 + 6);
    EXPECT_EQ(seen[1].length, 80u);
    EXPECT_EQ(seen[2].offset, 2u + 30 + 6 + 80 + 2);
}

TEST(TagStream, ShortAndLongForms) {
    // 62 bytes fit the short form; 63 need the long one, and a short length of
    // 63 always reads a 32-bit length.
    Bytes b62(62, 0), b63(63, 0);
    auto t62 = swfbuild::tag(1, b62);
    auto t63 = swfbuild::tag(1, b63);
    // 62 bytes after a 2-byte header; the long form below has 63 after 2 + 4.
    EXPECT_EQ(t62.size(), 64u);
    EXPECT_EQ(t63.size(), 69u);
    Bytes stream = t62;
    stream.insert(stream.end(), t63.begin(), t63.end());
    auto end = swfbuild::tag(0, {});
    stream.insert(stream.end(), end.begin(), end.end());
    auto [result, seen] = walk(stream, 0, TagCode::End);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].length, 62u);
    EXPECT_EQ(seen[1].length, 63u);
}

TEST(TagStream, IncompleteHeadersAreEndOfDataErrors) {
    // No data at all, half a header, a long length cut after two of its four bytes, and a whole
    // tag with no End after it, where the search for the next header runs out of data.
    for (Bytes stream : {Bytes{}, Bytes{0x40}, Bytes{0x3F, 0x00, 1, 0}, swfbuild::tag(1, {})}) {
        auto [result, seen] = walk(stream);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), swf::tag_utils::Error::Kind::InvalidSwf);
        EXPECT_TRUE(result.error().swf_error()->is_eof());
        EXPECT_EQ(result.error().to_string(), "Couldn't read SWF: unexpected end of file");
    }
}

TEST(TagStream, FailingHandlersAreLoggedAndTheWalkGoesOn) {
    swf_test::LogCapture log;
    Bytes stream;
    for (const auto& t : {swfbuild::tag(2, Bytes{1, 2}), swfbuild::tag(1, {}), swfbuild::tag(0, {})})
        stream.insert(stream.end(), t.begin(), t.end());
    // DefineShape is code 2, the first tag; its failure goes to the log and not into the result,
    // which is true because End still stops the walk.
    auto [result, seen] = walk(stream, 0, TagCode::End, TagCode::DefineShape);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(
        log.count(
            "Error running definition tag: DefineShape, got Couldn't read SWF: Invalid data: Invalid fill style."),
        1);
}

TEST(TagStream, StopLeavesTheReaderAfterTheTag) {
    Bytes stream;
    for (const auto& t : {swfbuild::tag(1, {}), swfbuild::tag(43, Bytes{'a', 0}), swfbuild::tag(1, {})})
        stream.insert(stream.end(), t.begin(), t.end());
    Reader after(stream, 10);
    auto [result, seen] = walk(stream, 0, TagCode::FrameLabel, {}, &after);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(seen.size(), 2u);
    // Two bytes are left, the header of the last empty tag; the tag that stopped the walk has been
    // passed in full.
    EXPECT_EQ(after.remaining(), 2u);
}

TEST(TagStream, WalkErrorTexts) {
    using E = swf::tag_utils::Error;
    EXPECT_EQ(E::invalid_bitmap("bad").to_string(), "Couldn't register bitmap: bad");
    EXPECT_EQ(E::invalid_font("bad").to_string(), "Couldn't register font: bad");
    EXPECT_EQ(E::preload_video_into_invalid_character(7).to_string(),
              "Attempted to preload video frames into non-video character 7");
    EXPECT_EQ(E::io_error("x").to_string(), "IO Error: x");
    EXPECT_EQ(E::invalid_swf_url().to_string(), "Invalid SWF url");
}

}  // namespace

}  // namespace tag_stream_test
