// The container: signatures, header checks, stored, zlib and LZMA bodies under
// the admission hook, the rest of the header and the first tags.
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "swf/container.hpp"
#include "swf/tests/support/log_capture.hpp"
#include "swfbuild/swf_builder.hpp"

namespace container_test {

namespace {

using swf::Compression;
using swf::read::decompress_swf_admitted;
using swfbuild::Bytes;
using swfbuild::MovieBuilder;

// Stands in for the admission hook in tests where admission is not the subject. The hook receives
// a byte count and answers whether that much may be reserved; a false answer ends the read with an
// out-of-memory error.
auto admit_all = [](std::uint64_t) { return true; };

// A small movie with a shape and two frames, in the given compression.
Bytes small_movie(swfbuild::Compression c, std::uint8_t version = 10) {
    // The tests rely on the numbers set here. The stage is given in pixels and read back in twips,
    // 20 to the pixel, so 550 by 400 becomes 11000 by 8000. The rate is read back as 8.8 fixed
    // point, so 24 becomes 24 << 8 = 6144.
    MovieBuilder m(version);
    m.compression(c).stage(550, 400).frame_rate(24);
    m.file_attributes(0x08).background({0x33, 0x66, 0x99});
    swfbuild::ShapeBuilder shape(1, 1);
    shape.bounds({0, 200, 0, 200});
    auto fill = shape.fill(swfbuild::Fill::solid({255, 0, 0}));
    // The line_to arguments are steps, not positions: right, down, left and up by 200 return the
    // pen to its start and close the square that the bounds describe.
    shape.move_to(0, 0).fill0(fill).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
    m.define_shape(shape);
    swfbuild::Place p;
    p.id = 1;
    // The two show_frame calls are what the expected frame count of 2 comes from.
    m.place(p).show_frame().show_frame();
    return m.build();
}

TEST(Container, SignaturesPickTheCompression) {
    auto stored = small_movie(swfbuild::Compression::None);
    auto zlib = small_movie(swfbuild::Compression::Zlib);
    // LZMA gets version 13 because a lower one draws the version advice that
    // VersionAdviceAndLengthWarning checks.
    auto lzma = small_movie(swfbuild::Compression::Lzma, 13);
    struct Case {
        Bytes file;
        const char* sig;
        Compression want;
    };
    // The cases are taken by value because each one's signature is overwritten in its own copy of
    // the file.
    for (auto c : {Case{stored, "FWS", Compression::None}, Case{stored, "GFX", Compression::None},
                   Case{zlib, "CWS", Compression::Zlib}, Case{zlib, "CFX", Compression::Zlib},
                   Case{lzma, "ZWS", Compression::Lzma}}) {
        // Replaces just the three signature bytes, leaving the version, length and packed body as
        // they were. GFX and CFX therefore have to be read exactly like FWS and CWS.
        std::memcpy(c.file.data(), c.sig, 3);
        auto buf = decompress_swf_admitted(c.file, admit_all);
        ASSERT_TRUE(buf) << c.sig << ": " << buf.error().to_string();
        EXPECT_EQ(buf->header.header.compression, c.want) << c.sig;
        EXPECT_EQ(buf->header.header.stage_size.x_max.get(), 11000);
        EXPECT_EQ(buf->header.header.stage_size.y_max.get(), 8000);
        EXPECT_EQ(buf->header.header.frame_rate.get(), 24 << 8);
        EXPECT_EQ(buf->header.header.num_frames, 2);
        EXPECT_EQ(buf->header.file_attributes.bits, 0x08);
        // The background was written as RGB alone, so the alpha of 255 has to be supplied by the
        // reader.
        EXPECT_EQ(buf->header.background_color, (swf::Color{0x33, 0x66, 0x99, 255}));
        // The length counts the whole unpacked file, while data holds just the tags. The
        // difference is the 8-byte file header, 9 bytes of stage rectangle (5 + 4 * 15 = 65 bits,
        // rounded up) and 4 bytes of frame rate and frame count. Another stage size could change
        // the 9.
        EXPECT_EQ(buf->header.uncompressed_len, static_cast<std::int32_t>(buf->data.size() + 8 + 9 + 4));
    }
}

TEST(Container, HeaderFailuresInTheirOrder) {
    auto file = small_movie(swfbuild::Compression::None);
    struct Case {
        Bytes bytes;
        std::string text;
        bool eof;
    };
    Bytes bad_sig = file;
    // Signatures are case-sensitive: a lower-case first letter is enough to be refused.
    bad_sig[0] = 'f';
    // This file is wrong twice, with version 0 and a declared length of 3. The version message
    // must win, which fixes the order of those two checks.
    Bytes v0_short = file;
    v0_short[3] = 0;
    v0_short[4] = 3, v0_short[5] = v0_short[6] = v0_short[7] = 0;
    Bytes short_len = file;
    // The length is little-endian, so this declares 7 bytes, one fewer than the 8-byte header that
    // it has to include.
    short_len[4] = 7, short_len[5] = short_len[6] = short_len[7] = 0;
    // The three-byte XWS case shows that the signature is judged before the version and length are
    // read; otherwise it would fail as end of data. The valid signature followed by a partial
    // length does fail that way.
    for (const auto& c :
         {Case{{}, "failed to fill whole buffer", true}, Case{{'F', 'W'}, "failed to fill whole buffer", true},
          Case{{'F', 'W', 'S', 10, 0}, "failed to fill whole buffer", true},
          Case{{'X', 'W', 'S'}, "Invalid data: Invalid SWF", false}, Case{bad_sig, "Invalid data: Invalid SWF", false},
          Case{v0_short, "Invalid data: Invalid SWF version", false},
          Case{short_len, "Invalid data: Malformed SWF length", false}}) {
        auto buf = decompress_swf_admitted(c.bytes, admit_all);
        ASSERT_FALSE(buf);
        EXPECT_EQ(buf.error().to_string(), c.text);
        EXPECT_EQ(buf.error().is_eof(), c.eof);
        EXPECT_FALSE(buf.error().is_out_of_memory());
    }
}

TEST(Container, EmptyBodyAsksNothingAndFailsAtTheStageRectangle) {
    for (auto c : {swfbuild::Compression::None, swfbuild::Compression::Zlib}) {
        // The declared length of 8 covers the file header alone, so the body has zero bytes and
        // there is nothing to ask the hook about. The failure comes later, when the stage
        // rectangle finds no data.
        auto file = swfbuild::wrap_file(10, c, {}, 8);
        int asked = 0;
        // The comma expression counts the call and still admits it, so a stray request would show
        // up in the count and not as a refusal.
        auto buf = decompress_swf_admitted(file, [&](std::uint64_t) { return ++asked, true; });
        ASSERT_FALSE(buf);
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(buf.error().is_eof());
        EXPECT_EQ(buf.error().message(), "");  // the kind alone
    }
}

TEST(Container, VersionAdviceAndLengthWarning) {
    swf_test::LogCapture log;
    // Too low a version is just advice: these reads succeed and leave one warning each, while
    // version 13 with LZMA sits exactly on the limit and leaves none.
    ASSERT_TRUE(decompress_swf_admitted(small_movie(swfbuild::Compression::Zlib, 5), admit_all));
    ASSERT_TRUE(decompress_swf_admitted(small_movie(swfbuild::Compression::Lzma, 12), admit_all));
    ASSERT_TRUE(decompress_swf_admitted(small_movie(swfbuild::Compression::Lzma, 13), admit_all));
    EXPECT_EQ(log.count("zlib compressed SWF is version 5 but minimum version is 6"), 1);
    EXPECT_EQ(log.count("LZMA compressed SWF is version 12 but minimum version is 13"), 1);
    EXPECT_EQ(log.count("SWF length doesn't match header, may be corrupt"), 0);
}

TEST(Container, TrailingBytesAreIgnoredWithoutWarning) {
    swf_test::LogCapture log;
    for (auto c : {swfbuild::Compression::None, swfbuild::Compression::Zlib, swfbuild::Compression::Lzma}) {
        auto plain = decompress_swf_admitted(small_movie(c, 13), admit_all);
        auto file = small_movie(c, 13);
        // The header's declared length is not updated, so these nine bytes lie beyond it, and for
        // the packed forms beyond the end of the stream too.
        file.insert(file.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
        auto buf = decompress_swf_admitted(file, admit_all);
        ASSERT_TRUE(buf);
        // Comparing with the untouched file shows that none of the extra bytes reach the tag data.
        EXPECT_EQ(buf->data, plain->data);
    }
    EXPECT_EQ(log.count("SWF length doesn't match header, may be corrupt"), 0);
}

TEST(Container, CutOffBodiesKeepWhatArrived) {
    swf_test::LogCapture log;
    MovieBuilder m(10);
    // Two hundred labelled frames make the body long enough that half a file still holds the movie
    // header and many tags.
    for (int i = 0; i < 200; ++i) m.frame_label("label" + std::to_string(i)).show_frame();
    auto body = m.body();
    // Stored: the file ends early. Zlib: the stream's input ends early.
    for (auto c : {swfbuild::Compression::None, swfbuild::Compression::Zlib}) {
        auto file = swfbuild::wrap_file(10, c, body);
        // The header still declares the full length, so cutting the file in half creates the
        // shortfall that the warning reports.
        file.resize(file.size() / 2);
        auto buf = decompress_swf_admitted(file, admit_all);
        ASSERT_TRUE(buf) << buf.error().to_string();
        EXPECT_LT(buf->data.size() + 8 + 9, body.size());
        // What arrived is the body's prefix.
        EXPECT_TRUE(std::equal(buf->data.begin(), buf->data.end(), body.begin() + (body.size() - m.data().size() - 2)));
    }
    // One warning for the stored file and one for the zlib file.
    EXPECT_EQ(log.count("SWF length doesn't match header, may be corrupt"), 2);
}

TEST(Container, CorruptZlibStreamKeepsTheBodyBeforeTheDamage) {
    swf_test::LogCapture log;
    MovieBuilder m(10);
    for (int i = 0; i < 2000; ++i) m.frame_label("frame label number " + std::to_string(i)).show_frame();
    auto body = m.body();
    // The first half as complete deflate blocks, then a block of the reserved type.
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    // The extra 1024 bytes leave room for the packed half in one deflate call, which the code
    // below depends on because it does not loop.
    Bytes packed(body.size() + 1024);
    z.next_in = body.data();
    // Just the first half is fed in, so the intact part of the stream unpacks to exactly
    // body.size() / 2 bytes.
    z.avail_in = static_cast<uInt>(body.size() / 2);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    // A full flush emits all pending output and ends on a byte boundary without closing the
    // stream. The bytes appended below are therefore read as the start of a new block; a plain
    // Z_NO_FLUSH call could hold data back.
    ASSERT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    packed.resize(packed.size() - z.avail_out);
    // The stream was never finished, so zlib may report a data error here. The result is ignored
    // because the call is needed just to release the encoder's state.
    deflateEnd(&z);
    // Deflate reads bits from the low end: the first set bit marks a final block and the next two
    // give type 3, which is reserved. The decoder has to stop here.
    packed.insert(packed.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    swfbuild::ByteWriter w;
    // The header is built by hand and declares the full body, so the half that survives is short
    // and the length warning follows the decoding error.
    w.u8('C').u8('W').u8('S').u8(10).u32(static_cast<std::uint32_t>(body.size() + 8)).bytes(packed);

    auto buf = decompress_swf_admitted(w.data(), admit_all);
    ASSERT_TRUE(buf);
    // The 13 bytes are the movie header, 9 of stage rectangle and 4 of rate and frame count, which
    // are parsed off the front of the unpacked half.
    EXPECT_EQ(buf->data.size() + 13, body.size() / 2);
    EXPECT_TRUE(std::equal(buf->data.begin(), buf->data.end(), body.begin() + 13));
    int errors = 0;
    // The level is checked along with the text, so the same message logged as a warning would not
    // count.
    for (const auto& l : log.lines())
        errors += l.message == "Error decompressing SWF: invalid block type" && l.level == pennon::log::Level::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(log.count("SWF length doesn't match header, may be corrupt"), 1);
}

TEST(Container, RefusedAdmissionIsOutOfMemory) {
    for (auto c : {swfbuild::Compression::None, swfbuild::Compression::Zlib, swfbuild::Compression::Lzma}) {
        // The very first request is refused, and the three compressions must give the same error
        // and the same text.
        auto buf = decompress_swf_admitted(small_movie(c, 13), [](std::uint64_t) { return false; });
        ASSERT_FALSE(buf);
        EXPECT_TRUE(buf.error().is_out_of_memory());
        EXPECT_EQ(buf.error().to_string(), "not enough memory for a SWF's body");
    }
}

// A source of zero bytes of a given length, without holding them.
class ZeroSource final : public swf::read::ByteSource {
public:
    // The count is the whole state of the source, so hundreds of MiB can be offered without
    // allocating them here.
    explicit ZeroSource(std::uint64_t n) : left_(n) {}
    // Reports bytes as read without touching the buffer, so it stands in for zeros just as long as
    // the caller passes zeroed memory. Once the count reaches zero it returns 0, the end of the
    // data.
    swf::Result<std::size_t> read(std::span<std::uint8_t> out) override {
        // The body buffer arrives zeroed already.
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), left_));
        left_ -= n;
        return n;
    }
    // Gives the exact remainder, so the source does not limit the request in the test below: both
    // it and the declared size are 300 MiB.
    std::optional<std::uint64_t> max_remaining() const override { return left_; }

private:
    std::uint64_t left_;
};

TEST(Container, LargeBodiesAreAdmittedPieceByPiece) {
    const std::uint32_t mib = 1024 * 1024;
    std::vector<std::uint64_t> asked;
    ZeroSource src(300ull * mib);
    // The size is recorded before the answer, so the refused request appears in the list as well.
    // The first two are granted and the third is refused.
    auto body = swf::read::read_body(src, 300 * mib, [&](std::uint64_t n) {
        asked.push_back(n);
        return asked.size() < 3;
    });
    ASSERT_FALSE(body);
    EXPECT_TRUE(body.error().is_out_of_memory());
    // 300 MiB splits into pieces of at most 128 MiB: 128 + 128 + 44. Memory already granted does
    // not rescue the read when a later piece is refused.
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{128ull * mib, 128ull * mib, 44ull * mib}));
}

TEST(Container, TinyFileDeclaringAHugeBodyReservesOnlyWhatIsThere) {
    // 20 stored bytes that declare 4 GiB - 1; likewise for zlib and LZMA.
    for (auto c : {swfbuild::Compression::None, swfbuild::Compression::Zlib, swfbuild::Compression::Lzma}) {
        // A one-byte empty rectangle, two bytes of rate (0x1800, or 24.0), a frame count of 1,
        // then a ShowFrame tag (0x0040) and the End tag.
        Bytes tiny = {0x00, 0x00, 0x18, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};  // rect, rate, frames, End
        auto file = swfbuild::wrap_file(13, c, tiny, 0xFFFFFFFFu);
        std::uint64_t biggest = 0;
        auto buf = decompress_swf_admitted(file, [&](std::uint64_t n) {
            biggest = std::max(biggest, n);
            return true;
        });
        ASSERT_TRUE(buf) << buf.error().to_string();
        // Five of the nine bytes are the movie header, leaving 4 bytes of tags. The missing 4 GiB
        // is not an error.
        EXPECT_EQ(buf->data.size(), tiny.size() - 5);
        // The allowance of 1 MiB leaves room for a working buffer in the packed cases while still
        // ruling out a reservation that follows the header.
        EXPECT_LE(buf->data.capacity(), 1024u * 1024u) << "reserved for the declared length";
        if (c == swfbuild::Compression::None) {
            EXPECT_EQ(biggest, tiny.size() - 5);  // the tags after the movie header
        }
    }
}

// An LZMA body encoded with a known size and no end marker, as some writers do.
Bytes lzma_without_end_marker(const Bytes& body, std::optional<std::size_t> extra = {}) {
    lzma_options_lzma opts;
    lzma_lzma_preset(&opts, 6);
    // Clearing the flags forbids an end marker, so the encoder must be told the exact input size,
    // which the next line does.
    opts.ext_flags = 0;
    lzma_set_ext_size(opts, body.size());
    // The unknown id ends the filter list, as liblzma requires.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opts}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_encoder(&s, filters), LZMA_OK);
    // The output has to hold everything at once, because the single LZMA_FINISH call below is
    // expected to reach the end of the stream.
    Bytes out(body.size() * 2 + 1024);
    s.next_in = body.data();
    s.avail_in = body.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
    out.resize(out.size() - s.avail_out);
    lzma_end(&s);
    // A raw encoder writes no header, so the properties byte is packed by hand. With the usual lc
    // 3, lp 0 and pb 2 of this preset it is (2 * 5 + 0) * 9 + 3 = 93.
    std::uint8_t props = static_cast<std::uint8_t>((opts.pb * 5 + opts.lp) * 9 + opts.lc);
    swfbuild::ByteWriter w;
    // The optional argument lowers the declared length alone; the stream still holds the whole
    // body.
    w.u8('Z').u8('W').u8('S').u8(13).u32(static_cast<std::uint32_t>(body.size() - (extra ? *extra : 0) + 8));
    // In a ZWS file the packed size comes after the common 8-byte header, then the properties byte
    // and dictionary size, then the raw stream. The packed size written here does not count those
    // five property bytes.
    w.u32(static_cast<std::uint32_t>(out.size())).u8(props).u32(opts.dict_size).bytes(out);
    return w.take();
}

TEST(Container, LzmaBodiesWithAndWithoutEndMarker) {
    MovieBuilder m(13);
    for (int i = 0; i < 300; ++i) m.frame_label("lzma " + std::to_string(i)).show_frame();
    auto body = m.body();
    auto with_marker = swfbuild::wrap_file(13, swfbuild::Compression::Lzma, body);
    auto without = lzma_without_end_marker(body);
    auto a = decompress_swf_admitted(with_marker, admit_all);
    auto b = decompress_swf_admitted(without, admit_all);
    ASSERT_TRUE(a) << a.error().to_string();
    ASSERT_TRUE(b) << b.error().to_string();
    // With no marker, decoding has to end by the declared length; with one, it ends at the marker.
    // Both must give the same tags.
    EXPECT_EQ(a->data, b->data);
    EXPECT_EQ(a->data.size() + 13, body.size());
}

TEST(Container, LzmaStopsAtTheDeclaredLength) {
    swf_test::LogCapture log;
    MovieBuilder m(13);
    for (int i = 0; i < 300; ++i) m.frame_label("lzma " + std::to_string(i)).show_frame();
    auto body = m.body();
    // Declares 100 bytes fewer than the stream holds.
    auto file = lzma_without_end_marker(body, 100);
    auto buf = decompress_swf_admitted(file, admit_all);
    ASSERT_TRUE(buf) << buf.error().to_string();
    // The 13 bytes of movie header count towards the declared length, so the tags lose exactly the
    // 100 bytes.
    EXPECT_EQ(buf->data.size() + 13, body.size() - 100);
    // The buffer was filled to the declared length, so the rest of the stream counts neither as an
    // error nor as a mismatch.
    EXPECT_EQ(log.count("SWF length doesn't match header, may be corrupt"), 0);
}

TEST(Container, LzmaFailuresDropTheBody) {
    auto good = swfbuild::wrap_file(13, swfbuild::Compression::Lzma, MovieBuilder(13).body());
    // Bytes 8 to 11 hold the packed size, so a file of 11 bytes ends inside that field and fails
    // as plain end of data.
    Bytes short_len(good.begin(), good.begin() + 11);
    Bytes bad_props = good;
    // Byte 12 is the properties byte. Its largest valid value is (4 * 5 + 4) * 9 + 8 = 224, so 225
    // is the first one out of range.
    bad_props[12] = 225;
    // The stream starts at byte 17, so just three of its bytes remain, fewer than the five the
    // LZMA decoder needs to start. Unlike a cut zlib body, this fails and keeps nothing.
    Bytes cut(good.begin(), good.begin() + 20);
    struct Case {
        Bytes file;
        bool eof;
    };
    for (const auto& c : {Case{short_len, true}, Case{bad_props, false}, Case{cut, false}}) {
        auto buf = decompress_swf_admitted(c.file, admit_all);
        ASSERT_FALSE(buf);
        if (c.eof) {
            EXPECT_EQ(buf.error().to_string(), "failed to fill whole buffer");
        } else {
            EXPECT_EQ(buf.error().kind(), swf::Error::Kind::InvalidData);
            // Searching backwards from position 0 can match just at the start, so this tests the
            // prefix and leaves liblzma's part of the message open.
            EXPECT_EQ(buf.error().message().rfind("Unable to decompress LZMA SWF: ", 0), 0u) << buf.error().to_string();
        }
    }
}

TEST(Container, LzmaBodyIsAdmittedPieceByPiece) {
    // 200 MiB of zeros (an empty stage rectangle first), encoded in slices so
    // that the body is never held whole.
    const std::uint64_t size = 200ull << 20;
    lzma_options_lzma opts;
    lzma_lzma_preset(&opts, 1);
    lzma_stream s = LZMA_STREAM_INIT;
    ASSERT_EQ(lzma_alone_encoder(&s, &opts), LZMA_OK);
    Bytes zeros(1 << 20, 0);
    Bytes packed(1 << 20);
    std::size_t used = 0;
    std::uint64_t fed = 0;
    lzma_ret rc = LZMA_OK;
    while (rc != LZMA_STREAM_END) {
        // New input is given once the last slice is used up. The same buffer of zeros serves each
        // time.
        if (s.avail_in == 0 && fed < size) {
            s.next_in = zeros.data();
            s.avail_in = zeros.size();
            fed += zeros.size();
        }
        // The output pointers are set again after this on each pass, because growing the vector
        // may move its storage.
        if (used == packed.size()) packed.resize(packed.size() * 2);
        s.next_out = packed.data() + used;
        s.avail_out = packed.size() - used;
        // After the last slice is handed over the action must stay LZMA_FINISH until the stream
        // ends, which holds because fed never goes down.
        rc = lzma_code(&s, fed >= size ? LZMA_FINISH : LZMA_RUN);
        ASSERT_TRUE(rc == LZMA_OK || rc == LZMA_STREAM_END);
        used = packed.size() - s.avail_out;
    }
    lzma_end(&s);
    swfbuild::ByteWriter w;
    w.u8('Z').u8('W').u8('S').u8(13).u32(static_cast<std::uint32_t>(size + 8));
    // The standalone format starts with 13 bytes: 5 of properties and dictionary size, then 8 of
    // unpacked size. ZWS keeps the first 5 and has its own length field, so the 8 are dropped and
    // the stream is taken from offset 13.
    w.u32(static_cast<std::uint32_t>(used - 13)).bytes(std::span(packed.data(), 5));
    w.bytes(std::span(packed.data() + 13, used - 13));

    // The dictionary (1 MiB at preset 1) first, then the pieces of the body.
    std::vector<std::uint64_t> asked;
    auto buf = decompress_swf_admitted(w.data(), [&](std::uint64_t n) {
        asked.push_back(n);
        // Grants the dictionary and the first piece of the body, then refuses the second piece.
        return asked.size() < 3;
    });
    ASSERT_FALSE(buf);
    EXPECT_TRUE(buf.error().is_out_of_memory());
    // The dictionary is 1 MiB; the 200 MiB body then splits into 128 and 72.
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{1u << 20, 128u << 20, (200u - 128u) << 20}));
}

TEST(Container, LzmaDictionaryIsBoundedByTheBodyAndAdmitted) {
    // A dictionary of 4 GiB in a tiny file: sized to the declared body instead,
    // and asked for like the body.
    auto file = swfbuild::wrap_file(13, swfbuild::Compression::Lzma, MovieBuilder(13).body());
    std::uint32_t huge = 0xFFFFFFFFu;
    // Offset 13 is the dictionary size: 8 bytes of common header, 4 of packed size and 1 of
    // properties come before it.
    std::memcpy(file.data() + 13, &huge, 4);
    std::vector<std::uint64_t> asked;
    auto buf = decompress_swf_admitted(file, [&](std::uint64_t n) {
        asked.push_back(n);
        // The limit of 64 MiB lets through what this small body needs, yet would refuse the
        // dictionary size written in the file.
        return n < (64u << 20);
    });
    ASSERT_TRUE(buf) << buf.error().to_string();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], 4096u);  // the body is smaller than the least dictionary
    // Declaring a 4 GiB body too makes the dictionary that large: refused.
    std::memcpy(file.data() + 4, &huge, 4);
    auto refused = decompress_swf_admitted(file, [](std::uint64_t n) { return n < (64u << 20); });
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is_out_of_memory());
}

TEST(Container, FirstTagsGiveAttributesAndBackground) {
    // Writes the given tags in order as raw code and body pairs, so a test can choose their
    // sequence and cut their contents short, and returns just the parsed header.
    auto header_of = [](const std::vector<std::pair<std::uint16_t, Bytes>>& tags) {
        MovieBuilder m(10);
        for (const auto& [code, body] : tags) m.raw(code, body);
        auto buf = decompress_swf_admitted(m.build(), admit_all);
        EXPECT_TRUE(buf);
        return buf->header;
    };
    Bytes fa = {0xFF, 0, 0, 0};
    Bytes bg = {1, 2, 3};
    Bytes meta = {'x', 0};
    swf::Color colour{1, 2, 3, 255};
    auto h1 = header_of({{69, fa}});
    // Bits the reader does not know are dropped: 0xFF comes back as 0x79, without 0x80, 0x04 and
    // 0x02.
    EXPECT_EQ(h1.file_attributes.bits, 0x79);
    EXPECT_EQ(header_of({{69, fa}, {77, meta}, {9, bg}}).background_color, colour);
    // The colour is looked for in two tags only, counted after a readable leading FileAttributes.
    // Here Metadata and tag 2 use up both places, so the background in third place is not seen.
    EXPECT_FALSE(header_of({{69, fa}, {77, meta}, {2, meta}, {9, bg}}).background_color);
    EXPECT_EQ(header_of({{77, meta}, {9, bg}}).background_color, colour);
    // Without FileAttributes the count starts at the first tag, and two Metadata tags fill it.
    EXPECT_FALSE(header_of({{77, meta}, {77, meta}, {9, bg}}).background_color);
    // A FileAttributes tag too short to read is the first of the two.
    auto short_fa = header_of({{69, {0x08, 0}}, {9, bg}});
    EXPECT_TRUE(short_fa.file_attributes.empty());
    EXPECT_EQ(short_fa.background_color, colour);
    // A colour needs three bytes. With two the tag cannot be read, which leaves the background
    // unset without failing the file.
    EXPECT_FALSE(header_of({{9, {1, 2}}}).background_color);
}

TEST(Container, NegativeFrameRatePassesUnchanged) {
    auto buf = decompress_swf_admitted(MovieBuilder(10).frame_rate_raw(0x8001).build(), admit_all);
    ASSERT_TRUE(buf);
    // The rate is a signed 8.8 number, so the bits 0x8001 read as -32767, about -128 frames a
    // second. It is neither clamped nor refused.
    EXPECT_EQ(buf->header.header.frame_rate.get(), static_cast<std::int16_t>(0x8001));
}

TEST(Container, AdmissionHookIsSetOnce) {
    // The first installation wins; later ones are refused.
    static auto first = [](std::uint64_t) { return true; };
    static auto second = [](std::uint64_t) { return false; };
    // The hook is shared by the whole process, so something else may have installed one before
    // this test. The first call may then fail, but the second must be refused either way.
    bool installed = swf::read::set_admission(+first);
    EXPECT_FALSE(swf::read::set_admission(+second));
    if (installed) {
        // Asking for 1 TiB tells the two hooks apart, since the second would answer false. It is
        // checked just when this test's own hook is the one in place.
        EXPECT_TRUE(swf::read::admission()(1ull << 40));
    }
}

}  // namespace

}  // namespace container_test
