// Definition tags read in preload: what each registers in the movie's
// library, the JPEG-tables join, and the damaged tags that register nothing.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/display/video_object.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/avm1_button.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "gc/arena.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_timeline {
namespace {

using Bytes = std::vector<std::uint8_t>;
using pennon::testing::LogLines;
using pennon_library::MovieLibrary;
namespace ch = pennon_display::character;

// Little-endian tag bodies.
struct Body {
    // Each writer returns the body itself, so a tag can be written as one chain that ends by
    // taking this vector.
    Bytes b;
    Body& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Low byte first: 0x1234 is written as 34 12.
    Body& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    // Low half first, each half through u16: 0x12345678 is written as 78 56 34 12.
    Body& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Body& bytes(std::span<const std::uint8_t> v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    // Appends the characters alone, with neither length nor final zero. The caller writes
    // whichever of the two the tag needs.
    Body& str(std::string_view s) { return bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}); }
};

// A filled square shape of side 200 twips.
swfbuild::ShapeBuilder square(std::uint16_t id) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, 200, 0, 200});
    auto f = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    // Right, down, left and up by 200 each lead back to the start, so the outline is closed.
    s.move_to(0, 0).fill1(f).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
    return s;
}

// A file that cannot be opened gives an empty vector and no error, so a caller that needs the
// content has to check for that.
Bytes read_file(const std::string& name) {
    std::ifstream in(std::string(TIMELINE_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A JPEG split as JPEGTables and DefineBits carry it: the quantisation and
// Huffman tables, and the image without them, each with its own start and
// end markers.
std::pair<Bytes, Bytes> split_jpeg(const Bytes& jpeg) {
    // Both parts begin with the start-of-image marker. The walk therefore starts at offset 2,
    // behind the one in the source.
    Bytes tables{0xFF, 0xD8}, image{0xFF, 0xD8};
    std::size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        std::uint8_t marker = jpeg[i + 1];
        // The length is big-endian and counts its own two bytes but not the two marker bytes. With
        // 00 43 it is 67, and the whole segment takes 69 bytes.
        std::size_t len = (jpeg[i + 2] << 8) | jpeg[i + 3];
        // From the start of scan on come compressed data without an overall length, so the rest of
        // the file is copied as it is. This also gives the image its end marker.
        if (marker == 0xDA) {
            image.insert(image.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
            break;
        }
        // 0xDB holds quantisation tables and 0xC4 Huffman tables. Every other segment, such as the
        // frame header with the size, stays with the image.
        auto& to = (marker == 0xDB || marker == 0xC4) ? tables : image;
        to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i),
                  jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + len));
        i += 2 + len;
    }
    // The tables were cut out of the middle of the file, so their end marker has to be added by
    // hand.
    tables.push_back(0xFF);
    tables.push_back(0xD9);
    return {tables, image};
}

// A movie whose tags are preloaded into its library at once.
class Defined {
public:
    // All loading happens in this constructor. A test that wants the log lines must therefore set
    // up its LogLines before it creates the object.
    explicit Defined(const swfbuild::TagStream& tags, std::uint8_t version = 10, bool as3 = false)
        : shared_(pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build()) {
        swf::SwfBuf buf;
        buf.header.header.version = version;
        buf.data = tags.data();
        // The stated length also covers the eight header bytes that are not part of the tag data:
        // 100 bytes of tags give 108.
        buf.header.uncompressed_len = static_cast<std::int32_t>(buf.data.size() + 8);
        auto data =
            pennon_common::tag_utils::SwfMovieData::from_swf_buf(std::move(buf), 0, "file:///d.swf", std::nullopt);
        // Has to be set before the data is moved into the movie below, because the definitions
        // pick the script machine's character kinds by it.
        if (as3) data.header.file_attributes.bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
        run([&](pennon_core::UpdateContext& ctx) {
            // The movie is made the root first, since with_library later finds the library through
            // the root movie.
            ctx.root.root_movie = pennon_display::SwfMovie::make(ctx.mc, std::move(data));
            auto movie = ctx.root.root_movie;
            DefineTarget target{ctx, movie, pennon_library::Library(ctx).library_for_movie_mut(movie)};
            auto root = make_shared_for_movie(*movie);
            // With no limit on the budget a single call is expected to read all the tags, which
            // the check around it confirms.
            auto budget = ExecutionBudget::unlimited();
            EXPECT_TRUE([&] {
                auto env = env_for(target);
                return preload_timeline(*root, budget, 0, &env);
            }());
        });
    }

    template <class F>
    void run(F&& fn) {
        shared_->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { fn(ctx); });
    }
    // fn(ctx, library) inside a mutation.
    template <class F>
    void with_library(F&& fn) {
        // Looks the library up again at each call and hands it out only inside the mutation.
        // Results that are needed afterwards are copied to a local, as the accessors below do.
        run([&](pennon_core::UpdateContext& ctx) {
            fn(ctx, *pennon_library::Library(ctx).library_for_movie(ctx.root.root_movie));
        });
    }
    bool has(std::uint16_t id) {
        bool found = false;
        with_library([&](auto&, pennon_gc::Gc<MovieLibrary> lib) { found = lib->character_by_id(id) != nullptr; });
        return found;
    }
    // Null when the id is unknown or belongs to something other than a bitmap. The shared pointer
    // keeps the data alive after the mutation has ended.
    std::shared_ptr<const pennon_display::CompressedBitmap> bitmap(std::uint16_t id) {
        std::shared_ptr<const pennon_display::CompressedBitmap> out;
        with_library([&](auto&, pennon_gc::Gc<MovieLibrary> lib) {
            if (const auto* c = lib->character_by_id(id))
                if (const auto* b = std::get_if<pennon_gc::Gc<pennon_display::BitmapCharacter>>(c))
                    out = (*b)->compressed;
        });
        return out;
    }
    // The type and both style flags are part of the key, so a font is found only under its exact
    // style. DefineFont4 fonts need EmbeddedCFF in place of the default.
    std::optional<pennon_gc::Gc<pennon_library::Font>> font(
        const char* name, bool bold, bool italic, pennon_library::FontType type = pennon_library::FontType::Embedded) {
        std::optional<pennon_gc::Gc<pennon_library::Font>> out;
        with_library([&](auto&, pennon_gc::Gc<MovieLibrary> lib) {
            out = lib->fonts().get({type, pennon_library::FontDescriptor::from_parts(name, bold, italic)});
        });
        return out;
    }

private:
    std::shared_ptr<pennon_core::SharedPlayer> shared_;
};

// DefineText: id, empty bounds and matrix, the two bit widths, one record.
Bytes define_text(std::uint16_t id, std::uint8_t glyph_bits, std::uint8_t advance_bits) {
    Body b;
    // A zero byte is a complete rectangle, with a field width of 0, and likewise a complete matrix
    // without scale, rotation or movement. The two widths are written unchecked, so a test can go
    // past the limit.
    b.u16(id).u8(0).u8(0).u8(glyph_bits).u8(advance_bits);
    b.u8(0x80).u8(0).u8(0);  // a record with no fields and no glyphs, then the end
    return b.b;
}

// A 1 by 1 bitmap. Format 3 has an extra byte for the size of its colour table, which the other
// formats lack.
Bytes lossless(std::uint16_t id, std::uint8_t format) {
    Body b;
    b.u16(id).u8(format).u16(1).u16(1);
    if (format == 3) b.u8(255);
    // Only the two header bytes of a zlib stream, with no pixels behind them. That is enough for
    // registration, which does not unpack the data.
    return b.u8(0x78).u8(0x9C).b;
}

// The stated length is independent of the image, so a test can claim more bytes than there are. No
// alpha data follows the image.
Bytes jpeg_3(std::uint16_t id, std::uint32_t stated, const Bytes& image) {
    return Body{}.u16(id).u32(stated).bytes(image).b;
}

// The name is preceded by its length, then come the flags, all off, and the language under test.
// There is no code table behind it.
Bytes font_info_2(std::uint16_t id, std::string_view name, std::uint8_t language) {
    return Body{}.u16(id).u8(static_cast<std::uint8_t>(name.size())).str(name).u8(0).u8(language).b;
}

// Here the name ends with a zero byte instead of having a length in front. No font file follows.
Bytes font_4(std::uint16_t id, std::string_view name, std::uint8_t flags) {
    return Body{}.u16(id).u8(flags).str(name).u8(0).b;
}

// DefineFont2 without glyphs: flags, language, name, no glyphs, the code
// table offset.
Bytes font_2(std::uint16_t id, std::string_view name, std::uint8_t flags) {
    // The order is flags, language 1, name length and name, then a glyph count of 0 and a code
    // table offset of 0.
    return Body{}.u16(id).u8(flags).u8(1).u8(static_cast<std::uint8_t>(name.size())).str(name).u16(0).u16(0).b;
}

TEST(Definitions, DamagedTagsLogThePartTextAndRegisterNothing) {
    const auto jpeg = read_file("pic.jpg");
    // Without the fixture the stated lengths below would be computed from an empty image.
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        const char* what;
        std::uint16_t code;
        Bytes body;
        std::uint16_t id;
        const char* line;  // none: registered
    };
    // The pairs sit on both sides of a limit: 32 bits pass and 33 fail, and a JPEG length equal to
    // the image passes while one byte more runs past the tag's end.
    const std::vector<Case> cases = {
        {"glyph bits 33", 11, define_text(1, 33, 8), 1,
         "Error running definition tag: DefineText, got Couldn't read SWF: Invalid data: invalid glyph/advance bit "
         "width"},
        {"advance bits 33", 33, define_text(2, 8, 33), 2,
         "Error running definition tag: DefineText2, got Couldn't read SWF: Invalid data: invalid glyph/advance bit "
         "width"},
        {"glyph and advance bits 32", 11, define_text(3, 32, 32), 3, nullptr},
        {"lossless format 6", 20, lossless(4, 6), 4,
         "Error running definition tag: DefineBitsLossless, got Couldn't read SWF: Invalid data: Invalid bitmap "
         "format."},
        {"JPEG3 length past the body", 35, jpeg_3(5, static_cast<std::uint32_t>(jpeg.size() + 1), jpeg), 5,
         "Error running definition tag: DefineBitsJpeg3, got Couldn't read SWF: unexpected end of file"},
        {"JPEG3 length to the end", 35, jpeg_3(6, static_cast<std::uint32_t>(jpeg.size()), jpeg), 6, nullptr},
    };
    for (const auto& c : cases) {
        swfbuild::TagStream tags;
        tags.raw(c.code, c.body).show_frame().end();
        // Created before the player, because the definition tags are read, and their errors
        // logged, while Defined is being constructed.
        LogLines log("pennon_core::tag_utils");
        Defined d(tags);
        if (c.line) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.what;
            EXPECT_FALSE(d.has(c.id)) << c.what;
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.what;
            EXPECT_TRUE(d.has(c.id)) << c.what;
        }
    }
}

TEST(Definitions, FontLanguageSixFailsAndFiveNamesTheFont) {
    for (std::uint8_t language : {5, 6}) {
        swfbuild::TagStream tags;
        // The font has to come first, since the info tag refers to it by id 3. The two tags differ
        // in the name they give it.
        tags.raw(91, font_4(3, "Base", 0)).raw(62, font_info_2(3, "Alias", language)).end();
        LogLines log("pennon_core::tag_utils");
        Defined d(tags);
        constexpr auto cff = pennon_library::FontType::EmbeddedCFF;
        // Holds for both languages: a bad info tag costs only the second name, and the font stays
        // registered under its own.
        EXPECT_TRUE(d.font("base", false, false, cff));
        // The alias is looked up with the CFF type, because it names the font defined by the
        // earlier DefineFont4.
        EXPECT_EQ(d.font("alias", false, false, cff).has_value(), language == 5);
        if (language == 6)
            EXPECT_EQ(log.lines(), std::vector<std::string>{"Error running definition tag: DefineFontInfo2, got "
                                                            "Couldn't read SWF: Invalid data: Invalid language code"});
        else EXPECT_TRUE(log.lines().empty());
    }
}

// DefineFont4 is a font of its file's face; a file that does not read
// registers nothing.
TEST(Definitions, DefineFont4ReadsItsFontFile) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    // Sixty-four bytes of the letter A, which are no font file. The tag around them is well
    // formed, so only reading the face can fail.
    const Bytes junk(64, 0x41);
    swfbuild::TagStream tags;
    tags.raw(91, swfbuild::define_font_4(3, "Sans", false, false, file), true)
        .raw(91, swfbuild::define_font_4(4, "Junk", false, false, junk), true)
        .end();
    LogLines log("pennon_core::display_object::movie_clip");
    Defined d(tags);
    constexpr auto cff = pennon_library::FontType::EmbeddedCFF;
    auto sans = d.font("sans", false, false, cff);
    ASSERT_TRUE(sans);
    EXPECT_EQ((*sans)->glyph_source(), pennon_library::GlyphSource::FontFace);
    // The scale is taken from the file: 2048 is the number of units per em in this face.
    EXPECT_EQ((*sans)->scale(), 2048.0f);
    EXPECT_TRUE((*sans)->get_glyph_for_char(U'A'));
    EXPECT_FALSE(d.font("junk", false, false, cff));
    EXPECT_FALSE(d.has(4));
    // Exactly one line, for font 4. The good font before it logs no failure.
    EXPECT_EQ(log.starting("DefineFont4 font 4 does not read: ").size(), 1u);
}

TEST(Definitions, JpegTablesJoinTheImageOfDefineBits) {
    const auto jpeg = read_file("pic.jpg");
    auto [tables, image] = split_jpeg(jpeg);
    swfbuild::TagStream tags;
    tags.raw(8, Bytes{});  // empty: a later tag may still set the tables
    tags.raw(8, tables);
    tags.raw(8, Bytes{0xFF, 0xD8, 0xFF, 0xD9});  // only warns
    // Character 1 has only the image part and needs the tables from tag 8 to decode.
    tags.raw(6, Body{}.u16(1).bytes(image).b);
    // Character 2 carries the complete file and does not depend on the tables. It serves as the
    // comparison for character 1.
    tags.raw(21, Body{}.u16(2).bytes(jpeg).b);
    // Breaks off right after the start marker, before any header that could give a size.
    tags.raw(6, Body{}.u16(3).bytes(Bytes{0xFF, 0xD8, 0x00}).b);
    tags.end();
    LogLines lib_log("pennon_core::library");
    LogLines tag_log("pennon_core::tag_utils");
    Defined d(tags);
    // Only one warning for three tables tags: the empty one did not count as set, the second set
    // the tables, and the third was turned away.
    EXPECT_EQ(lib_log.lines(), std::vector<std::string>{"SWF contains multiple JPEGTables tags"});
    for (std::uint16_t id : {1, 2}) {
        auto b = d.bitmap(id);
        ASSERT_TRUE(b) << id;
        EXPECT_EQ(b->width(), 13u);
        EXPECT_EQ(b->height(), 7u);
        auto pixels = b->decode();
        ASSERT_TRUE(pixels) << id;
        EXPECT_EQ(pixels->width, 13u);
    }
    // The join drops the end marker of the tables and the start marker of the image, two bytes
    // each, so that one pair of markers encloses the whole. Tables of 100 bytes and an image of
    // 500 give 596.
    Bytes joined(tables.begin(), tables.end() - 2);
    joined.insert(joined.end(), image.begin() + 2, image.end());
    auto kept = d.bitmap(1)->jpeg()->data.data();
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), joined);
    // An image whose size cannot be read registers nothing.
    EXPECT_FALSE(d.has(3));
    // The failure comes from character 3 alone. Only the start of the line is compared, as the
    // rest is the decoder's own wording.
    ASSERT_EQ(tag_log.lines().size(), 1u);
    EXPECT_EQ(tag_log.lines()[0].rfind("Error running definition tag: DefineBits, got Couldn't register bitmap: ", 0),
              0u);
}

TEST(Definitions, LosslessKeepsItsPixelsAsASliceOfTheMovie) {
    swfbuild::TagStream tags;
    tags.raw(36, lossless(1, 3)).end();
    Defined d(tags);
    auto b = d.bitmap(1);
    ASSERT_TRUE(b && b->lossless());
    EXPECT_EQ(b->lossless()->format.kind, swf::types::BitmapFormat::Kind::ColorMap8);
    // The byte is kept as it stands in the tag. The format stores the number of colours less one,
    // so 255 means a table of 256.
    EXPECT_EQ(b->lossless()->format.num_colors, 255);
    // Tag 36 is the second version of the lossless tag, the one with alpha.
    EXPECT_EQ(b->lossless()->version, 2);
    // The two bytes behind the header fields are everything that is left of the tag, still
    // compressed.
    EXPECT_EQ(b->lossless()->data.len(), 2u);
}

TEST(Definitions, SmallTextIsClearedBeforeSwf7AndTheInfoKeepsTheFontsStyle) {
    for (std::uint8_t version : {6, 7}) {
        swfbuild::TagStream tags;
        // Italic font; its info says not italic and names it "Ab\0de".
        tags.raw(48, font_2(1, "Sans", swf::types::FontFlag::IS_SMALL_TEXT | swf::types::FontFlag::IS_ITALIC));
        // The length of 5 covers the zero in the middle, so the string_view needs its explicit
        // size. The name ends at that zero: the font is found as "ab", not "ab\0de".
        tags.raw(13, Body{}.u16(1).u8(5).str(std::string_view("Ab\0de", 5)).u8(0).b);
        tags.end();
        Defined d(tags, version);
        auto f = d.font("sans", false, true);
        ASSERT_TRUE(f) << int(version);
        // The flag is set in the tag for both versions, but the movie of version 6 must not show
        // it.
        EXPECT_EQ(((*f)->flags & swf::types::FontFlag::IS_SMALL_TEXT) != 0, version >= 7);
        auto alias = d.font("ab", false, true);
        ASSERT_TRUE(alias) << int(version);
        // The second name leads to the same font object, not to a copy of it.
        EXPECT_EQ(*alias, *f);
        // The info's flags are all off, yet no upright entry appears: the style comes from the
        // font.
        EXPECT_FALSE(d.font("ab", false, false));
    }
}

TEST(Definitions, ButtonsTakeTheKindOfTheMoviesScriptMachine) {
    for (bool as3 : {false, true}) {
        swfbuild::TagStream tags;
        tags.define_shape(square(1));
        swfbuild::ButtonRecordSpec rec;
        // All four state bits are set, so this one record serves every state of the button.
        rec.states = 0x0F;
        rec.id = 1;
        tags.define_button_2(2, {rec}).end();
        Defined d(tags, 10, as3);
        d.with_library([&](pennon_core::UpdateContext& ctx, pennon_gc::Gc<MovieLibrary> lib) {
            const auto* c = lib->character_by_id(2);
            ASSERT_TRUE(c);
            EXPECT_EQ(std::holds_alternative<ch::Avm2Button>(*c), as3);
            EXPECT_EQ(std::holds_alternative<ch::Avm1Button>(*c), !as3);
            // Comes before instantiate_by_id, which needs to know how to make the timeline kinds.
            ensure_timeline_instances(ctx);
            auto made = pennon_library::instantiate_by_id(ctx, lib, 2);
            // The kind and the id of an instance are checked only for AVM1. For ActionScript 3
            // this test stops at the registered character.
            if (!as3) {
                ASSERT_TRUE(made);
                EXPECT_EQ(made->kind(), pennon_display::Kind::Avm1Button);
                EXPECT_EQ(made->base().character_id, 2);
            }
        });
    }
}

TEST(Definitions, ShapesMorphsSoundsVideosAndBinaryData) {
    swfbuild::MorphShapeBuilder morph(1, 3);
    morph.bounds({0, 100, 0, 100}, {0, 200, 0, 200});
    morph.fill(swfbuild::Fill::solid({0, 0, 0, 0}), swfbuild::Fill::solid({0, 0, 0, 255}));
    // The start outline has a line of 100 twips and the end outline one of 200. Both have the same
    // number of edges, so that they can be paired.
    morph.start_edges().move_to(0, 0).fill0(1).line_to(100, 0);
    morph.end_edges().move_to(0, 0).line_to(200, 0);
    swfbuild::TagStream tags;
    tags.define_shape(square(1));
    Bytes cut = square(2).body();
    // Three bytes less cut the shape off inside its records. The tag's own length is written to
    // match, so the tags behind it are still found.
    cut.resize(cut.size() - 3);
    tags.raw(2, cut);
    tags.raw(morph.code(), morph.body());
    tags.raw(14, Body{}.u16(4).u8(0x3E).u32(2).u16(0).u16(0).b);  // uncompressed, 44 kHz, 16-bit stereo
    // Stream 5 has 10 frames of 32 by 24 pixels, the size checked on its instance further down.
    tags.raw(60, Body{}.u16(5).u16(10).u16(32).u16(24).u8(0).u8(2).b);
    tags.raw(87, Body{}.u16(6).u32(0).str("payload").b);
    tags.end();
    LogLines log("pennon_core::tag_utils");
    Defined d(tags);
    // Only the shortened shape logs anything. The tags after it are still read, which the checks
    // below rely on.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Error running definition tag: DefineShape, got Couldn't read SWF: ", 0), 0u);
    EXPECT_FALSE(d.has(2));
    d.with_library([&](pennon_core::UpdateContext& ctx, pennon_gc::Gc<MovieLibrary> lib) {
        ensure_timeline_instances(ctx);
        auto shape = pennon_library::instantiate_by_id(ctx, lib, 1);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->kind(), pennon_display::Kind::Graphic);
        EXPECT_EQ(character_id(*shape), 1);
        auto m = pennon_library::instantiate_by_id(ctx, lib, 3);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->kind(), pennon_display::Kind::MorphShape);
        EXPECT_TRUE(std::holds_alternative<ch::Sound>(*lib->character_by_id(4)));
        // A sound is a registered character without a display object, so asking for an instance
        // gives nothing.
        EXPECT_FALSE(pennon_library::instantiate_by_id(ctx, lib, 4));
        auto video = pennon_library::instantiate_by_id(ctx, lib, 5);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->as<pennon_display::LeafRecord>()->width_px, 32u);
        EXPECT_EQ(video->as<pennon_display::LeafRecord>()->height_px, 24u);
        const auto& bin = std::get<pennon_gc::Gc<pennon_display::BinaryData>>(*lib->character_by_id(6));
        auto bytes = bin->data.data();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "payload");
        // A slice of the movie, not a copy.
        EXPECT_EQ(bin->data.entire_data, ctx.root.root_movie->data);
    });
}

}  // namespace
}  // namespace pennon_timeline

namespace pennon_timeline {
namespace {

// A bare body through the builder's writer.
Bytes body(const std::function<void(swfbuild::ByteWriter&)>& fill) {
    // The same purpose as Body, but with the writer that also knows rectangles, colour transforms
    // and floats.
    swfbuild::ByteWriter w;
    fill(w);
    return w.take();
}

swfbuild::CxForm tint(std::int16_t red_add) {
    swfbuild::CxForm c;
    c.add[0] = red_add;
    return c;
}

// DefineButtonSound: one sound id per transition in the tag's order, each but
// 0 with an empty sound-info record.
Bytes button_sound(std::uint16_t id, std::array<std::uint16_t, 4> sounds) {
    // A transition without a sound takes only its two zero bytes. {11, 12, 0, 14} gives 2 + 3 + 3
    // + 2 + 3 = 13 bytes, and an empty list, all zeros, gives 10.
    return body([&](auto& w) {
        w.u16(id);
        for (auto s : sounds) {
            w.u16(s);
            if (s) w.u8(0);
        }
    });
}

Bytes csm(std::uint16_t id, std::uint8_t flags) {
    // The flag byte holds the renderer in its top two bits and the grid fitting in the three
    // below. 0x40 | 0x10 gives renderer 1 and fitting 2, while 0x58 gives renderer 1 and fitting
    // 3.
    return body([&](auto& w) { w.u16(id).u8(flags).f32(1.5f).f32(-2.0f).u8(0); });
}

namespace tag {
constexpr std::uint16_t DefineText = 11, DefineButtonSound = 17, DefineButtonCxform = 23, DefineEditText = 37,
                        DefineVideoStream = 60, VideoFrame = 61, CsmTextSettings = 74, DefineScalingGrid = 78;
}

TEST(Definitions, ModifierTagsChangeTheirCharacterOrSayWhyNot) {
    using Check = std::function<void(pennon_gc::Gc<MovieLibrary>)>;
    // Dereferences the lookup unchecked, so a check may ask only for an id that its own tags have
    // registered.
    auto of = [](pennon_gc::Gc<MovieLibrary> lib, std::uint16_t id) { return *lib->character_by_id(id); };
    auto avm1_shared = [&](pennon_gc::Gc<MovieLibrary> lib, std::uint16_t id) {
        return std::get<ch::Avm1Button>(of(lib, id)).object.as<pennon_display::Avm1ButtonRecord>()->shared;
    };
    auto grid_of = [&](pennon_gc::Gc<MovieLibrary> lib, std::uint16_t id) {
        auto o = pennon_display::template_object(of(lib, id));
        // A character that never received a grid has no rare record, and then the invalid
        // rectangle stands for none.
        return o->base().rare ? o->base().rare->scaling_grid : pennon_display::invalid_rect();
    };
    auto settings_of = [&](pennon_gc::Gc<MovieLibrary> lib, std::uint16_t id) {
        return std::get<ch::Text>(of(lib, id)).object.as<pennon_display::StaticTextRecord>()->render_settings;
    };
    const std::vector<swfbuild::ButtonRecordSpec> two_records = {{0x01, 1, 1, {}, {}, {}, {}},
                                                                 {0x08, 1, 2, {}, {}, {}, {}}};
    auto button = [&](swfbuild::TagStream& s) -> swfbuild::TagStream& {
        // The shape goes first because both records of button 5 show character 1.
        return s.define_shape(square(1)).define_button_2(5, two_records);
    };
    auto sprite = [](swfbuild::TagStream& s) -> swfbuild::TagStream& {
        swfbuild::TagStream inner;
        inner.show_frame().end();
        return s.define_sprite(6, inner);
    };
    // One transform more than the button has records. The red values 10, 20 and 30 tell which
    // record took which.
    const Bytes three_cxforms =
        body([](auto& w) { w.u16(5).cxform(tint(10), false).cxform(tint(20), false).cxform(tint(30), false); });
    // The expected lines are those of both log targets together. A check may be null when the log
    // is all there is to see.
    struct Case {
        const char* what;
        std::function<void(swfbuild::TagStream&)> tags;
        bool as3;
        std::vector<std::string> lines;
        Check check;
    };
    const std::vector<Case> cases = {
        {"cxform: two records take the first two of three",
         [&](auto& s) { button(s).raw(tag::DefineButtonCxform, three_cxforms); },
         false,
         {},
         [&](pennon_gc::Gc<MovieLibrary> lib) {
             const auto& records = avm1_shared(lib, 5)->records;
             // Has to stop the check on a mismatch, since both records are indexed next. The
             // transform with 30 has no record left to go to and is dropped silently.
             ASSERT_EQ(records.size(), 2u);
             EXPECT_EQ(records[0].color_transform.r_add, 10);
             EXPECT_EQ(records[1].color_transform.r_add, 20);
         }},
        {"cxform on an AS3 button",
         [&](auto& s) { button(s).raw(tag::DefineButtonCxform, three_cxforms); },
         true,
         {"DefineButtonCxform: Tried to apply on non-button ID 5"},
         nullptr},
        {"cxform on no character",
         [&](auto& s) { s.raw(tag::DefineButtonCxform, three_cxforms); },
         false,
         {"DefineButtonCxform: Character ID 5 doesn't exist"},
         nullptr},
        {"sounds of an AVM1 button, from the tag's order to the slots",
         [&](auto& s) {
             // The tag lists over to up, up to over, over to down and down to over. The 0 in third
             // place means no sound.
             button(s).raw(tag::DefineButtonSound, button_sound(5, {11, 12, 0, 14}));
         },
         false,
         {},
         [&](pennon_gc::Gc<MovieLibrary> lib) {
             const auto& sounds = avm1_shared(lib, 5)->sounds;
             using S = pennon_display::ButtonShared;
             EXPECT_EQ(sounds[S::OverToUp]->id, 11);
             EXPECT_EQ(sounds[S::UpToOver]->id, 12);
             EXPECT_FALSE(sounds[S::OverToDown]);
             EXPECT_EQ(sounds[S::DownToOver]->id, 14);
         }},
        {"sounds of an AS3 button reach its instances",
         [&](auto& s) {
             button(s).raw(tag::DefineButtonSound, button_sound(5, {11, 12, 0, 14}));
         },
         true,
         {},
         [&](pennon_gc::Gc<MovieLibrary> lib) {
             const auto& sounds =
                 *std::get<ch::Avm2Button>(of(lib, 5)).object.as<pennon_display::Avm2ButtonRecord>()->sounds;
             // The AS3 button keeps another order: up to over, over to down, down to over, over to
             // up. The tag's first sound, 11, therefore ends in the last slot.
             EXPECT_EQ(sounds[0]->id, 12);
             EXPECT_FALSE(sounds[1]);
             EXPECT_EQ(sounds[2]->id, 14);
             EXPECT_EQ(sounds[3]->id, 11);
         }},
        {"sounds of a shape",
         [&](auto& s) { s.define_shape(square(1)).raw(tag::DefineButtonSound, button_sound(1, {})); },
         false,
         {"DefineButtonSound: Tried to apply on non-button ID 1"},
         nullptr},
        {"sounds of no character",
         [&](auto& s) { s.raw(tag::DefineButtonSound, button_sound(8, {})); },
         false,
         {"DefineButtonSound: Character ID 8 doesn't exist"},
         nullptr},
        {"scaling grid of a clip snaps to pixels",
         [&](auto& s) {
             sprite(s).raw(tag::DefineScalingGrid, body([](auto& w) { w.u16(6).rect({35, 95, 45, 130}); }));
         },
         false,
         {},
         [&](pennon_gc::Gc<MovieLibrary> lib) {
             auto g = grid_of(lib, 6);
             // Each edge goes down to a whole pixel of 20 twips: 35 to 20, 95 to 80, 45 to 40 and
             // 130 to 120. Rounding to the nearest would have given 40, 100, 40 and 140.
             EXPECT_EQ(g, (pennon_display::Rect{swf::Twips{20}, swf::Twips{80}, swf::Twips{40}, swf::Twips{120}}));
         }},
        {"scaling grid of a shape",
         [&](auto& s) {
             s.define_shape(square(1)).raw(tag::DefineScalingGrid, body([](auto& w) {
                                               w.u16(1).rect({0, 40, 0, 40});
                                           }));
         },
         false,
         {"DefineScalingGrid for invalid ID 1"},
         nullptr},
        {"scaling grid of no character",
         [&](auto& s) { s.raw(tag::DefineScalingGrid, body([](auto& w) {
                                  // An unknown id is passed over without a line, whereas the shape
                                  // above, which exists but takes no grid, is reported.
                                  w.u16(9).rect({0, 40, 0, 40});
                              })); },
         false,
         {},
         nullptr},
        {"advanced text settings",
         [&](auto& s) { s.raw(tag::DefineText, define_text(3, 8, 8)).raw(tag::CsmTextSettings, csm(3, 0x40 | 0x10)); },
         false,
         {},
         [&](pennon_gc::Gc<MovieLibrary> lib) {
             auto r = settings_of(lib, 3);
             EXPECT_TRUE(r.use_advanced_rendering);
             // The grid bits of 0x10 have the value 2, which is SubPixel.
             EXPECT_EQ(r.grid_fit, swf::types::TextGridFit::SubPixel);
             EXPECT_EQ(r.thickness, 1.5f);
             EXPECT_EQ(r.sharpness, -2.0f);
         }},
        {"plain text settings are the defaults",
         [&](auto& s) { s.raw(tag::DefineText, define_text(3, 8, 8)).raw(tag::CsmTextSettings, csm(3, 0x10)); },
         false,
         {},
         [&](pennon_gc::Gc<MovieLibrary> lib) {
             // The tag still carries 1.5, -2 and fitting 2, but without the advanced renderer none
             // of them is taken over.
             auto r = settings_of(lib, 3);
             EXPECT_FALSE(r.use_advanced_rendering);
             EXPECT_EQ(r.grid_fit, swf::types::TextGridFit::Pixel);
             EXPECT_EQ(r.thickness, 0.0f);
             EXPECT_EQ(r.sharpness, 0.0f);
         }},
        {"grid fitting 3",
         [&](auto& s) { s.raw(tag::DefineText, define_text(3, 8, 8)).raw(tag::CsmTextSettings, csm(3, 0x58)); },
         false,
         {"Error running definition tag: CsmTextSettings, got Couldn't read SWF: Invalid data: Invalid text grid "
          "fitting"},
         [&](pennon_gc::Gc<MovieLibrary> lib) { EXPECT_FALSE(settings_of(lib, 3).use_advanced_rendering); }},
        {"advanced text settings lay an edit text out again",
         [&](auto& s) {
             swfbuild::EditTextSpec f;
             f.id = 6;
             f.bounds = {0, 2000, 0, 400};
             f.flags = 0x0008;
             f.initial_text = "field";
             s.raw(tag::DefineEditText, swfbuild::define_edit_text(f)).raw(tag::CsmTextSettings, csm(6, 0x40 | 0x10));
         },
         false,
         {},
         [&](pennon_gc::Gc<MovieLibrary> lib) {
             const auto& field = std::get<ch::EditText>(of(lib, 6)).object.as<pennon_display::LeafRecord>()->edit_text;
             ASSERT_TRUE(field);
             EXPECT_EQ(pennon_wstr::WStrToUtf8(field->text().as_wstr()).to_utf8_lossy().into_string(), "field");
             EXPECT_EQ(field->anti_alias_type(), 1);
             EXPECT_EQ(field->grid_fit_type(), 2);
             // The key exists only if the field has a layout, and it must hold the new settings:
             // subpixel advances in place of normal anti-aliasing.
             ASSERT_TRUE(field->layout_key());
             EXPECT_TRUE(field->layout_key()->params.subpixel_advances);
             EXPECT_FALSE(field->layout_key()->params.normal_anti_alias);
         }},
        {"text settings of a shape",
         [&](auto& s) { s.define_shape(square(1)).raw(tag::CsmTextSettings, csm(1, 0x40)); },
         false,
         {"Tried to apply CSMTextSettings to non-text character ID 1"},
         nullptr},
        {"text settings of no character",
         [&](auto& s) { s.raw(tag::CsmTextSettings, csm(4, 0x40)); },
         false,
         {"Tried to apply CSMTextSettings to unregistered character ID 4"},
         nullptr},
        {"video frames land in the stream's frame table",
         [&](auto& s) {
             // The stream is declared with two frames, and each VideoFrame tag names the stream
             // and its own frame number. The bytes after that number are the payload.
             s.raw(tag::DefineVideoStream, body([](auto& w) { w.u16(4).u16(2).u16(32).u16(24).u8(0).u8(2); }));
             s.raw(tag::VideoFrame, body([](auto& w) { w.u16(4).u16(0).u8(1).u8(2).u8(3); }));
             s.raw(tag::VideoFrame, body([](auto& w) { w.u16(4).u16(1).u8(4); }));
         },
         false,
         {},
         [&](pennon_gc::Gc<MovieLibrary> lib) {
             auto o = std::get<ch::Video>(of(lib, 4)).object;
             const auto& source =
                 std::get<std::shared_ptr<pennon_display::SwfVideoSource>>(o.as<pennon_display::VideoRecord>()->source);
             ASSERT_EQ(source->frames.size(), 2u);
             // A frame is stored as a begin and end position, not as bytes of its own. Their
             // difference is the payload's length: 3 bytes for frame 0, 1 for frame 1.
             const auto [b0, e0] = source->frames.at(0);
             const auto [b1, e1] = source->frames.at(1);
             EXPECT_EQ(e0 - b0, 3u);
             EXPECT_EQ(e1 - b1, 1u);
             EXPECT_EQ(o.as<pennon_display::VideoRecord>()->width_px, 32u);
         }},
        {"video frames of a shape",
         [&](auto& s) { s.define_shape(square(1)).raw(tag::VideoFrame, body([](auto& w) { w.u16(1).u16(0).u8(1); })); },
         false,
         {"Error running definition tag: VideoFrame, got Attempted to preload video frames into non-video character 1"},
         nullptr},
    };
    for (const auto& c : cases) {
        swfbuild::TagStream tags;
        c.tags(tags);
        tags.show_frame().end();
        // Both logs are open before the tags are read: refused modifiers report to the first
        // target, tags that fail with an error to the second.
        LogLines modify("pennon_core::display_object::movie_clip");
        LogLines failed("pennon_core::tag_utils");
        Defined d(tags, 10, c.as3);
        auto lines = modify.lines();
        // The lines are joined by target and not by time, so a case that logged to both would have
        // to list the lines of the first target first.
        for (auto& l : failed.lines()) lines.push_back(l);
        EXPECT_EQ(lines, c.lines) << c.what;
        // The case's name is not part of the messages from inside a check; the comparison of the
        // lines above is what prints it.
        if (c.check) d.with_library([&](auto&, pennon_gc::Gc<MovieLibrary> lib) { c.check(lib); });
    }
}

TEST(Definitions, InstancesOfVideosAndAs3ButtonsShareTheirTemplatesParts) {
    swfbuild::TagStream tags;
    tags.define_shape(square(1)).define_button_2(5, {{0x01, 1, 1, {}, {}, {}, {}}});
    tags.raw(tag::DefineVideoStream, body([](auto& w) { w.u16(4).u16(1).u16(32).u16(24).u8(0).u8(2); }));
    // The frame tag comes after the stream it belongs to, and both are read before an instance is
    // made.
    tags.raw(tag::VideoFrame, body([](auto& w) { w.u16(4).u16(0).u8(1); })).show_frame().end();
    Defined d(tags, 10, true);
    d.run([&](pennon_core::UpdateContext& ctx) {
        ensure_timeline_instances(ctx);
        auto video = pennon_library::instantiate_by_id(
            ctx, pennon_library::Library(ctx).library_for_movie_mut(ctx.root.root_movie), 4);
        ASSERT_TRUE(video);
        const auto* source = std::get_if<std::shared_ptr<pennon_display::SwfVideoSource>>(
            &video->as<pennon_display::VideoRecord>()->source);
        ASSERT_TRUE(source);
        // The frame was stored with the template's source, and the instance finds it through its
        // own source pointer.
        EXPECT_EQ((*source)->frames.size(), 1u);
        auto button = pennon_library::instantiate_by_id(
            ctx, pennon_library::Library(ctx).library_for_movie_mut(ctx.root.root_movie), 5);
        ASSERT_TRUE(button);
        ASSERT_EQ(button->kind(), pennon_display::Kind::Avm2Button);
        auto lib = *pennon_library::Library(ctx).library_for_movie(ctx.root.root_movie);
        const auto& tmpl = std::get<ch::Avm2Button>(*lib->character_by_id(5)).object;
        // Compares the pointers to the sounds, not the sounds themselves: the instance refers to
        // the same table as the template instead of having a copy.
        EXPECT_EQ(button->as<pennon_display::Avm2ButtonRecord>()->sounds,
                  tmpl.as<pennon_display::Avm2ButtonRecord>()->sounds);
    });
}

}  // namespace
}  // namespace pennon_timeline
