// Definition tags read in preload: what each registers in the movie's
// library, the JPEG-tables join, and the damaged tags that register nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/gc_root.hpp"
#include "core/library/library.hpp"
#include "core/player.hpp"
#include "core/player_builder.hpp"
#include "core/tests/log_capture.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/update_context.hpp"
#include "gc/arena.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_timeline {
namespace {

using Bytes = std::vector<std::uint8_t>;
using pennon_core::testing::LogCapture;
using pennon_library::MovieLibrary;
namespace ch = pennon_display::character;

// Little-endian tag bodies.
struct Body {
    Bytes b;
    Body& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Body& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Body& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Body& bytes(std::span<const std::uint8_t> v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Body& str(std::string_view s) { return bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}); }
};

// A filled square shape of side 200 twips.
swfbuild::ShapeBuilder square(std::uint16_t id) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, 200, 0, 200});
    auto f = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    s.move_to(0, 0).fill1(f).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
    return s;
}

Bytes read_file(const std::string& name) {
    std::ifstream in(std::string(TIMELINE_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A JPEG split as JPEGTables and DefineBits carry it: the quantisation and
// Huffman tables, and the image without them, each with its own start and
// end markers.
std::pair<Bytes, Bytes> split_jpeg(const Bytes& jpeg) {
    Bytes tables{0xFF, 0xD8}, image{0xFF, 0xD8};
    std::size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        std::uint8_t marker = jpeg[i + 1];
        std::size_t len = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (marker == 0xDA) {
            image.insert(image.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
            break;
        }
        auto& to = (marker == 0xDB || marker == 0xC4) ? tables : image;
        to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i),
                  jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + len));
        i += 2 + len;
    }
    tables.push_back(0xFF);
    tables.push_back(0xD9);
    return {tables, image};
}

// A movie whose tags are preloaded into its library at once.
class Defined {
public:
    explicit Defined(const swfbuild::TagStream& tags, std::uint8_t version = 10, bool as3 = false)
        : shared_(pennon_core::PlayerBuilder().build()) {
        swf::SwfBuf buf;
        buf.header.header.version = version;
        buf.data = tags.data();
        buf.header.uncompressed_len = static_cast<std::int32_t>(buf.data.size() + 8);
        auto data =
            pennon_common::tag_utils::SwfMovieData::from_swf_buf(std::move(buf), 0, "file:///d.swf", std::nullopt);
        if (as3) data.header.file_attributes.bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
        run([&](pennon_core::UpdateContext& ctx) {
            ctx.root.root_movie = pennon_display::SwfMovie::make(ctx.mc, std::move(data));
            auto movie = ctx.root.root_movie;
            DefineTarget target{ctx, movie, pennon_library::Library(ctx).library_for_movie_mut(movie)};
            auto root = make_shared_for_movie(*movie);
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
        run([&](pennon_core::UpdateContext& ctx) {
            fn(ctx, *pennon_library::Library(ctx).library_for_movie(ctx.root.root_movie));
        });
    }
    bool has(std::uint16_t id) {
        bool found = false;
        with_library([&](auto&, pennon_gc::Gc<MovieLibrary> lib) { found = lib->character_by_id(id) != nullptr; });
        return found;
    }
    std::shared_ptr<const pennon_display::CompressedBitmap> bitmap(std::uint16_t id) {
        std::shared_ptr<const pennon_display::CompressedBitmap> out;
        with_library([&](auto&, pennon_gc::Gc<MovieLibrary> lib) {
            if (const auto* c = lib->character_by_id(id))
                if (const auto* b = std::get_if<pennon_gc::Gc<pennon_display::BitmapCharacter>>(c))
                    out = (*b)->compressed;
        });
        return out;
    }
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
    b.u16(id).u8(0).u8(0).u8(glyph_bits).u8(advance_bits);
    b.u8(0x80).u8(0).u8(0);  // a record with no fields and no glyphs, then the end
    return b.b;
}

Bytes lossless(std::uint16_t id, std::uint8_t format) {
    Body b;
    b.u16(id).u8(format).u16(1).u16(1);
    if (format == 3) b.u8(255);
    return b.u8(0x78).u8(0x9C).b;
}

Bytes jpeg_3(std::uint16_t id, std::uint32_t stated, const Bytes& image) {
    return Body{}.u16(id).u32(stated).bytes(image).b;
}

Bytes font_info_2(std::uint16_t id, std::string_view name, std::uint8_t language) {
    return Body{}.u16(id).u8(static_cast<std::uint8_t>(name.size())).str(name).u8(0).u8(language).b;
}

Bytes font_4(std::uint16_t id, std::string_view name, std::uint8_t flags) {
    return Body{}.u16(id).u8(flags).str(name).u8(0).b;
}

// DefineFont2 without glyphs: flags, language, name, no glyphs, the code
// table offset.
Bytes font_2(std::uint16_t id, std::string_view name, std::uint8_t flags) {
    return Body{}.u16(id).u8(flags).u8(1).u8(static_cast<std::uint8_t>(name.size())).str(name).u16(0).u16(0).b;
}

TEST(Definitions, DamagedTagsLogThePartTextAndRegisterNothing) {
    const auto jpeg = read_file("pic.jpg");
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        const char* what;
        std::uint16_t code;
        Bytes body;
        std::uint16_t id;
        const char* line;  // none: registered
    };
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
        LogCapture log("pennon_core::tag_utils");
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
        tags.raw(91, font_4(3, "Base", 0)).raw(62, font_info_2(3, "Alias", language)).end();
        LogCapture log("pennon_core::tag_utils");
        Defined d(tags);
        constexpr auto cff = pennon_library::FontType::EmbeddedCFF;
        EXPECT_TRUE(d.font("base", false, false, cff));
        EXPECT_EQ(d.font("alias", false, false, cff).has_value(), language == 5);
        if (language == 6)
            EXPECT_EQ(log.lines(), std::vector<std::string>{"Error running definition tag: DefineFontInfo2, got "
                                                            "Couldn't read SWF: Invalid data: Invalid language code"});
        else EXPECT_TRUE(log.lines().empty());
    }
}

TEST(Definitions, JpegTablesJoinTheImageOfDefineBits) {
    const auto jpeg = read_file("pic.jpg");
    auto [tables, image] = split_jpeg(jpeg);
    swfbuild::TagStream tags;
    tags.raw(8, Bytes{});  // empty: a later tag may still set the tables
    tags.raw(8, tables);
    tags.raw(8, Bytes{0xFF, 0xD8, 0xFF, 0xD9});  // only warns
    tags.raw(6, Body{}.u16(1).bytes(image).b);
    tags.raw(21, Body{}.u16(2).bytes(jpeg).b);
    tags.raw(6, Body{}.u16(3).bytes(Bytes{0xFF, 0xD8, 0x00}).b);
    tags.end();
    LogCapture lib_log("pennon_core::library");
    LogCapture tag_log("pennon_core::tag_utils");
    Defined d(tags);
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
    Bytes joined(tables.begin(), tables.end() - 2);
    joined.insert(joined.end(), image.begin() + 2, image.end());
    auto kept = d.bitmap(1)->jpeg()->data.data();
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), joined);
    // An image whose size cannot be read registers nothing.
    EXPECT_FALSE(d.has(3));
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
    EXPECT_EQ(b->lossless()->format.num_colors, 255);
    EXPECT_EQ(b->lossless()->version, 2);
    EXPECT_EQ(b->lossless()->data.len(), 2u);
}

TEST(Definitions, SmallTextIsClearedBeforeSwf7AndTheInfoKeepsTheFontsStyle) {
    for (std::uint8_t version : {6, 7}) {
        swfbuild::TagStream tags;
        // Italic font; its info says not italic and names it "Ab\0de".
        tags.raw(48, font_2(1, "Sans", swf::types::FontFlag::IS_SMALL_TEXT | swf::types::FontFlag::IS_ITALIC));
        tags.raw(13, Body{}.u16(1).u8(5).str(std::string_view("Ab\0de", 5)).u8(0).b);
        tags.end();
        Defined d(tags, version);
        auto f = d.font("sans", false, true);
        ASSERT_TRUE(f) << int(version);
        EXPECT_EQ(((*f)->flags & swf::types::FontFlag::IS_SMALL_TEXT) != 0, version >= 7);
        auto alias = d.font("ab", false, true);
        ASSERT_TRUE(alias) << int(version);
        EXPECT_EQ(*alias, *f);
        EXPECT_FALSE(d.font("ab", false, false));
    }
}

TEST(Definitions, ButtonsTakeTheKindOfTheMoviesScriptMachine) {
    for (bool as3 : {false, true}) {
        swfbuild::TagStream tags;
        tags.define_shape(square(1));
        swfbuild::ButtonRecordSpec rec;
        rec.states = 0x0F;
        rec.id = 1;
        tags.define_button_2(2, {rec}).end();
        Defined d(tags, 10, as3);
        d.with_library([&](pennon_core::UpdateContext& ctx, pennon_gc::Gc<MovieLibrary> lib) {
            const auto* c = lib->character_by_id(2);
            ASSERT_TRUE(c);
            EXPECT_EQ(std::holds_alternative<ch::Avm2Button>(*c), as3);
            EXPECT_EQ(std::holds_alternative<ch::Avm1Button>(*c), !as3);
            install_timeline_instantiators();
            auto made = pennon_library::instantiate_by_id(ctx, lib, 2);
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
    morph.start_edges().move_to(0, 0).fill0(1).line_to(100, 0);
    morph.end_edges().move_to(0, 0).line_to(200, 0);
    swfbuild::TagStream tags;
    tags.define_shape(square(1));
    Bytes cut = square(2).body();
    cut.resize(cut.size() - 3);
    tags.raw(2, cut);
    tags.raw(morph.code(), morph.body());
    tags.raw(14, Body{}.u16(4).u8(0x3E).u32(2).u16(0).u16(0).b);  // uncompressed, 44 kHz, 16-bit stereo
    tags.raw(60, Body{}.u16(5).u16(10).u16(32).u16(24).u8(0).u8(2).b);
    tags.raw(87, Body{}.u16(6).u32(0).str("payload").b);
    tags.end();
    LogCapture log("pennon_core::tag_utils");
    Defined d(tags);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Error running definition tag: DefineShape, got Couldn't read SWF: ", 0), 0u);
    EXPECT_FALSE(d.has(2));
    d.with_library([&](pennon_core::UpdateContext& ctx, pennon_gc::Gc<MovieLibrary> lib) {
        install_timeline_instantiators();
        auto shape = pennon_library::instantiate_by_id(ctx, lib, 1);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->kind(), pennon_display::Kind::Graphic);
        EXPECT_EQ(character_id(*shape), 1);
        auto m = pennon_library::instantiate_by_id(ctx, lib, 3);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->kind(), pennon_display::Kind::MorphShape);
        EXPECT_TRUE(std::holds_alternative<ch::Sound>(*lib->character_by_id(4)));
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
