// What a loaded body is taken for: the signature table, signed-data
// envelopes made by OpenSSL (and hostile ones built here), image sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/loading/body_look.hpp"
#include "core/loading/signed_envelope.hpp"

namespace body_look_test {

namespace {

namespace fs = std::filesystem;
using pennon_loading::ContentType;
using Bytes = std::vector<std::uint8_t>;
const fs::path kFixtures = LOADING_FIXTURES;

// A plain literal becomes a string_view up to its first NUL, so a signature with a zero byte in it
// would need the sv suffix to arrive whole.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A path that can't be opened gives an empty vector and no error, which is why the signed fixtures
// are checked for emptiness before use.
Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ContentSniff, TheSignatureTable) {
    struct Case {
        std::string_view bytes;
        ContentType type;
    };
    using std::string_view_literals::operator""sv;
    // Most signatures stand beside a near miss, such as one cut a byte short, so a match on a
    // prefix alone would fail here. An empty body must be handled too, and gives Unknown.
    const Case cases[] = {
        {"FWS"sv, ContentType::Swf},
        {"CWS\x0a"sv, ContentType::Swf},
        {"ZWS"sv, ContentType::Swf},
        {"CFX"sv, ContentType::Swf},
        {"GFX"sv, ContentType::Swf},
        {"FW"sv, ContentType::Unknown},
        {"\xFF\xD8"sv, ContentType::Jpeg},
        {"\xFF"sv, ContentType::Unknown},
        {""sv, ContentType::Unknown},
        {"II\xBC\x01"sv, ContentType::JpegXr},
        {"II\xBC"sv, ContentType::Unknown},
        {"\xFF\xD9\xFF\xD8"sv, ContentType::Jpeg},
        {"\x89PNG\r\n\x1A\n"sv, ContentType::Png},
        {"\x89PNG\r\n\x1A"sv, ContentType::Unknown},
        {"GIF89a"sv, ContentType::Gif},
        {"GIF87a"sv, ContentType::Gif},
        {"GIF89"sv, ContentType::Unknown},
        {"GIF88a"sv, ContentType::Unknown},
        {"<html>"sv, ContentType::Unknown},
    };
    for (const auto& c : cases) {
        const Bytes b = bytes(c.bytes);
        // The bytes are printed with the failure because the rows have no names.
        EXPECT_EQ(pennon_loading::sniff_content(b), c.type) << testing::PrintToString(c.bytes);
    }
}

// The DER header of a value of `n` content bytes.
Bytes header(std::uint8_t tag, std::size_t n) {
    // Below 0x80 the length is a single byte. From there on, a first byte of 0x80 plus the number
    // of length bytes comes before the length itself: 300 is written 82 01 2C.
    Bytes out{tag};
    if (n < 0x80) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else {
        Bytes len;
        // Takes the low byte first and puts each next one in front, so the result is big-endian
        // without leading zeros, as DER asks. Here n is at least 0x80, so len is never empty.
        for (std::size_t v = n; v; v >>= 8) len.insert(len.begin(), static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(0x80 | len.size()));
        out.insert(out.end(), len.begin(), len.end());
    }
    return out;
}
// A DER value of a tag byte around its content.
Bytes der(std::uint8_t tag, const Bytes& content) {
    Bytes out = header(tag, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The nesting of signed data around `content`, with nothing but placeholders
// where the object identifiers and signatures would be.
Bytes envelope(const Bytes& content) {
    // The values are built from the inside out, since each header needs the finished size of its
    // content. With these short lengths a level adds 29 bytes: the four bytes of "FWS\x0a" become
    // 33, and the outer length byte reads 31.
    const Bytes oid = der(0x06, {0x2a, 0x86, 0x48});
    const Bytes info = der(0x30, cat({oid, der(0xA0, der(0x04, content))}));
    const Bytes signed_data = der(0x30, cat({der(0x02, {1}), der(0x31, {}), info, der(0x31, {})}));
    return der(0x30, cat({oid, der(0xA0, signed_data)}));
}

TEST(SignedEnvelope, OpenSslSignedMovieAndPictureLoadAsTheBareOnes) {
    const Bytes movie = read_file(kFixtures / "testsrc.swf");
    const Bytes picture = read_file(kFixtures / "plasma.jpg");
    struct Case {
        const char* file;
        // A reference, so movie and picture must outlive the table.
        const Bytes& inside;
        ContentType type;
        unsigned envelopes;
    };
    const Case cases[] = {
        {"testsrc.signed", movie, ContentType::Swf, 1},
        {"plasma.signed", picture, ContentType::Jpeg, 1},
        {"testsrc.signed2", movie, ContentType::Swf, 2},
    };
    for (const auto& c : cases) {
        const Bytes body = read_file(kFixtures / c.file);
        ASSERT_FALSE(body.empty()) << c.file;
        const auto look = pennon_loading::look_at_body(body);
        EXPECT_EQ(look.type, c.type) << c.file;
        EXPECT_EQ(look.envelopes, c.envelopes) << c.file;
        // Beyond the type and the count, the bytes left after unwrapping must equal the bare file
        // exactly, also where two envelopes had to come off.
        EXPECT_EQ(Bytes(look.bytes.begin(), look.bytes.end()), c.inside) << c.file;
    }
}

TEST(SignedEnvelope, NestingBeyondFourLevelsIsUnknown) {
    Bytes body = bytes("FWS\x0a");
    // Each round wraps the previous body once more, so depth is also the number of envelopes
    // around the movie. Running to 6 covers both sides of the limit.
    for (unsigned depth = 1; depth <= 6; ++depth) {
        body = envelope(body);
        const auto look = pennon_loading::look_at_body(body);
        if (depth <= pennon_loading::kMaxEnvelopeDepth) {
            EXPECT_EQ(look.type, ContentType::Swf) << depth;
            EXPECT_EQ(look.envelopes, depth);
        } else {
            EXPECT_EQ(look.type, ContentType::Unknown) << depth;
        }
    }
}

// `depth` envelopes around `core`, put together at once: what goes before
// each level depends only on the length of what it wraps.
Bytes nested(const Bytes& core, int depth) {
    // Gives the same bytes as calling envelope() depth times, but that would copy the whole body
    // several times per level, a quadratic cost at ten thousand levels. Here only the headers are
    // built per level, and the content is copied once at the end.
    const Bytes oid = der(0x06, {0x2a, 0x86, 0x48});
    const Bytes version = der(0x02, {1}), set = der(0x31, {});
    std::vector<Bytes> prefixes;
    std::size_t n = core.size();
    for (int i = 0; i < depth; ++i) {
        // From here len is the size of everything built so far at this level, and n the size of
        // what it wraps. For a four-byte core len goes 6, 8, 15, 24, 26, and n ends at 33, the
        // same as envelope() gives.
        Bytes octet = header(0x04, n);
        std::size_t len = octet.size() + n;
        Bytes inner_tag = header(0xA0, len);
        len += inner_tag.size();
        Bytes info = header(0x30, oid.size() + len);
        len += oid.size() + info.size();
        // The second set.size() counts the empty set that closes the level. It is not part of the
        // prefix, as it comes after the wrapped content.
        Bytes signed_data = header(0x30, version.size() + set.size() + len + set.size());
        len = signed_data.size() + version.size() + set.size() + len + set.size();
        Bytes tag = header(0xA0, len);
        len += tag.size();
        Bytes outer = header(0x30, oid.size() + len);
        prefixes.push_back(cat({outer, oid, tag, signed_data, version, set, info, oid, inner_tag, octet}));
        n = outer.size() + oid.size() + len;
    }
    Bytes out;
    out.reserve(n);
    // The prefixes were collected from the innermost level outwards, but the outermost has to come
    // first in the data.
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) out.insert(out.end(), it->begin(), it->end());
    out.insert(out.end(), core.begin(), core.end());
    // Each level ends in the same empty set, so depth copies in a row close them all.
    for (int i = 0; i < depth; ++i) out.insert(out.end(), set.begin(), set.end());
    return out;
}

TEST(SignedEnvelope, TenThousandNestedEnvelopesEndAsUnknownContent) {
    // Checks the shortcut against the plain construction on two levels, so that the large body
    // below is known to be well formed and not refused for a wrong length.
    ASSERT_EQ(nested(bytes("FWS\x0a"), 2), envelope(envelope(bytes("FWS\x0a"))));
    const Bytes body = nested(bytes("FWS\x0a"), 10000);
    const auto look = pennon_loading::look_at_body(body);
    EXPECT_EQ(look.type, ContentType::Unknown);
    // The count stops at the limit, however many envelopes are left inside.
    EXPECT_EQ(look.envelopes, pennon_loading::kMaxEnvelopeDepth);
}

TEST(SignedEnvelope, OtherLayoutsAndLyingLengthsAreNotEnvelopes) {
    const Bytes swf = bytes("FWS\x0a");
    const Bytes oid = der(0x06, {0x2a});
    Bytes good = envelope(swf);
    // The untouched envelope has to be accepted first, or the refusals of its altered copies would
    // prove nothing.
    ASSERT_TRUE(pennon_loading::unwrap_signed_data(good));
    // A length that runs past the end of the data.
    Bytes lying = good;
    // The outer value really holds 31 bytes; this makes it claim 127.
    lying[1] = 0x7f;
    // Trailing bytes after the outer value.
    Bytes trailing = good;
    trailing.push_back(0);
    // Two elements only in the signed data.
    const Bytes short_signed = der(0x30, cat({oid, der(0xA0, der(0x30, cat({der(0x02, {1}), der(0x31, {})})))}));
    // The content is a plain OCTET STRING, not an explicitly tagged one.
    const Bytes untagged = der(
        0x30,
        cat({oid, der(0xA0, der(0x30, cat({der(0x02, {1}), der(0x31, {}), der(0x30, cat({oid, der(0x04, swf)}))})))}));
    // Indefinite length.
    Bytes indefinite = {0x30, 0x80, 0x00, 0x00};
    // A huge long-form length.
    Bytes huge = {0x30, 0x88, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    // The last body announces eight length bytes that spell 2^63 - 1, with one byte of content
    // behind them. Adding the header size to such a length would overflow a signed 64-bit offset,
    // so it has to be compared with what remains.
    for (const Bytes* b : std::vector<const Bytes*>{&lying, &trailing, &short_signed, &untagged, &indefinite, &huge}) {
        EXPECT_FALSE(pennon_loading::unwrap_signed_data(*b));
        EXPECT_EQ(pennon_loading::look_at_body(*b).type, ContentType::Unknown);
    }
}

TEST(ImageSize, FromTheHeaderAndZeroWhenUnreadable) {
    const Bytes picture = read_file(kFixtures / "plasma.jpg");
    const auto size = pennon_loading::image_size(picture);
    EXPECT_EQ(size.width, 16u);
    EXPECT_EQ(size.height, 12u);
    // Four bytes reach no further than the first two markers, short of the frame header that holds
    // the size.
    const Bytes cut(picture.begin(), picture.begin() + 4);
    const auto none = pennon_loading::image_size(cut);
    EXPECT_EQ(none.width, 0u);
    EXPECT_EQ(none.height, 0u);
}

}  // namespace

}  // namespace body_look_test
