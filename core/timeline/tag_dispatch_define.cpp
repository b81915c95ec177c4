// Definition tags read ahead of playback: shapes, morph shapes, bitmaps,
// fonts, texts, buttons, sounds, videos and binary data become library
// characters. Bodies that stay undecoded until use are kept as slices of the
// movie, not copied.
#include "core/timeline/tag_dispatch_define.hpp"

#include <memory>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/audio/backend.hpp"
#include "core/common/preparse.hpp"
#include "core/display/kinds.hpp"
#include "core/display/shape_object.hpp"
#include "core/display/video_object.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/library/static_text_fonts.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/swf_str_decode.hpp"
#include "core/seams/player_seams.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/avm1_button.hpp"
#include "core/timeline/avm2_button.hpp"
#include "core/timeline/avm2_button_sounds.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload_preparse.hpp"
#include "core/timeline/tag_dispatch_modify.hpp"
#include "gc/arena.hpp"
#include "render/bitmap_decode.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline {
namespace {

using pennon_common::tag_utils::SwfSlice;
using swf::TagCode;
using swf::tag_utils::Error;
namespace ch = pennon_display::character;

constexpr const char* kTagDispatchDefineTarget = "pennon_core::display_object::movie_clip";

Error bitmap_error(const pennon_render::Error& e) { return Error::invalid_bitmap(e.display()); }

// The movie's version, not the tag's, picks the encoding for names and texts: version 5 gives
// Windows-1252, version 6 and later UTF-8.
pennon_common::tag_utils::Encoding encoding_of(const DefineTarget& t) {
    return t.movie->version() >= 6 ? pennon_common::tag_utils::Encoding::Utf8
                                   : pennon_common::tag_utils::Encoding::Windows1252;
}

// The decoder returns either a borrowed view or an owned string, so both alternatives are handled.
// The view taken of the owned string stays valid because `d` lives until the result has been
// built. What cannot be expressed in UTF-8 is replaced rather than reported.
std::string decode_utf8(std::span<const std::uint8_t> bytes, pennon_common::tag_utils::Encoding enc) {
    auto d = pennon_core::decode_swf_str(bytes, enc);
    if (auto* w = std::get_if<pennon_wstr::WStr>(&d)) return pennon_wstr::WStrToUtf8(*w).to_utf8_lossy().into_string();
    return pennon_wstr::WStrToUtf8(std::get<pennon_wstr::WString>(d).as_wstr()).to_utf8_lossy().into_string();
}

// Shared by the handlers in this file that add a character. It uses the tag_start stored for the
// tag being handled, so it must run during that tag's dispatch and not be deferred to a later one.
bool register_character(DefineTarget& t, std::uint16_t id, pennon_display::Character c) {
    return t.library.write(t.ctx.mc).register_definition(id, t.tag_start, std::move(c));
}

// Templates carry their id, which instances copy with the base.
pennon_display::DisplayObject with_id(pennon_display::DisplayObject o, std::uint16_t id) {
    o.base_mut().character_id = id;
    return o;
}

// A buffer of its own holding `bytes`, as a slice.
SwfSlice own_copy(std::span<const std::uint8_t> bytes, std::uint8_t version) {
    auto buf = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    // The pointer is copied into the slice, not moved, so `buf->size()` in the same initializer
    // still has a buffer to ask.
    return SwfSlice{buf, version, 0, buf->size()};
}

// Last step of the bitmap handlers. The compressed data goes behind a shared pointer to const, so
// holders of the character share one copy that none of them can change through it. Handlers come
// here only with a bitmap that was built, so a failed one registers nothing.
PreloadTagResult register_bitmap(DefineTarget& t, std::uint16_t id, pennon_display::CompressedBitmap bitmap) {
    auto c = t.ctx.mc.alloc<pennon_display::BitmapCharacter>(
        std::make_shared<const pennon_display::CompressedBitmap>(std::move(bitmap)));
    register_character(t, id, c);
    return TagFlow::Charge;
}

// --- shapes ---

PreloadTagResult define_shape(PreloadStep& step, DefineTarget& t, swf::read::Reader& body, std::uint8_t version) {
    // Taken before anything is read from `body`, so the slice covers the whole tag with its id.
    // Both paths below hand it on together with the version, which is needed to read the records
    // again later.
    auto slice = step.shared.swf.to_subslice(body.as_slice());
    // A worker already parsed it whole: its summary stands for the parse.
    if (auto ready = take_preparsed_shape(step, body)) {
        // Only the id and the two bounds come from the summary. The shape itself stays an
        // undecoded slice, as on the slower path, so users of the character need not know which
        // path built it.
        auto g = std::make_shared<pennon_display::GraphicShared>();
        g->id = ready->id;
        g->bounds = ready->shape_bounds;
        g->edge_bounds = ready->edge_bounds;
        g->shape = pennon_display::CompactShape::from_tag(slice, version);
        register_character(t, g->id, ch::Graphic{with_id(pennon_display::make_graphic(t.ctx.mc, t.movie, g), g->id)});
        return TagFlow::Charge;
    }
    // Parsed whole once so a damaged shape fails here; only its header is kept
    // and the records are read again on first use.
    swf::read::Reader check(body.as_slice(), body.version());
    // A reader of its own over the same bytes, whose parsed result is dropped. Its error returns
    // from here, before the id is registered.
    PENNON_TRY_VOID(check.read_define_shape(version));
    auto g = PENNON_TRY(pennon_display::GraphicShared::from_define_shape(slice, version));
    auto id = g->id;
    register_character(t, id, ch::Graphic{with_id(pennon_display::make_graphic(t.ctx.mc, t.movie, g), id)});
    return TagFlow::Charge;
}

PreloadTagResult define_morph_shape(DefineTarget& t, swf::read::Reader& body, std::uint8_t version) {
    auto tag = PENNON_TRY(body.read_define_morph_shape(version));
    // Copied out first because the next line moves the whole tag into the shared data.
    auto id = tag.id;
    auto shared = MorphShapeShared::from_tag(std::move(tag));
    register_character(t, id, ch::MorphShape{with_id(make_morph_shape(t.ctx.mc, t.movie, std::move(shared)), id)});
    return TagFlow::Charge;
}

// --- bitmaps ---

PreloadTagResult jpeg_tables(DefineTarget& t, swf::read::Reader& body) {
    // DefineBits looks the tables up at the moment it is read, so they take effect only for images
    // that come after this tag.
    t.library.write(t.ctx.mc).set_jpeg_tables(body.as_slice());
    return TagFlow::Charge;
}

// DefineBits: the movie's tables before the image, without the tables' end
// marker and the image's start marker.
PreloadTagResult define_bits(PreloadStep& step, DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_define_bits());
    auto data = tag.jpeg_data;
    SwfSlice image;
    const auto& tables = t.library->jpeg_tables();
    // The size check guards the `end() - 2` below. Absent tables, or tables shorter than a marker,
    // leave the image as it stands in the movie.
    if (tables && tables->size() >= 2) {
        // With tables of 100 bytes and an image of 500, the joined buffer holds 98 + 498 = 596
        // bytes: tables without their last two, then the image without its first two. An image
        // shorter than two bytes adds nothing.
        auto joined = std::make_shared<std::vector<std::uint8_t>>(tables->begin(), tables->end() - 2);
        if (data.size() >= 2) joined->insert(joined->end(), data.begin() + 2, data.end());
        // Read before the move: initializers in braces run left to right, so `joined` would
        // already be empty when the length was asked for.
        auto len = joined->size();
        image = SwfSlice{std::move(joined), body.version(), 0, len};
    } else {
        // No joining is needed here, so the image stays a slice of the movie and nothing is
        // copied.
        image = step.shared.swf.to_subslice(data);
    }
    auto bitmap = pennon_display::CompressedBitmap::from_jpeg(std::move(image), std::nullopt);
    if (!bitmap) return std::unexpected(bitmap_error(bitmap.error()));
    return register_bitmap(t, tag.id, std::move(*bitmap));
}

// The movie's JPEG tables are not consulted for this tag; its data goes to the decoder as a slice
// of the movie. The empty second argument means the image has no separate alpha data.
PreloadTagResult define_bits_jpeg_2(PreloadStep& step, DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_define_bits_jpeg_2());
    auto bitmap = pennon_display::CompressedBitmap::from_jpeg(step.shared.swf.to_subslice(tag.jpeg_data), std::nullopt);
    if (!bitmap) return std::unexpected(bitmap_error(bitmap.error()));
    return register_bitmap(t, tag.id, std::move(*bitmap));
}

// Serves both tag versions, with the version passed to the reader to settle the layout. Image and
// alpha each get a buffer of their own, so this bitmap does not refer to the movie's bytes.
PreloadTagResult define_bits_jpeg_3_or_4(DefineTarget& t, swf::read::Reader& body, std::uint8_t version) {
    auto tag = PENNON_TRY(body.read_define_bits_jpeg_3(version));
    std::optional<SwfSlice> alpha;
    // Empty alpha data becomes no alpha at all, so the decoder is not handed an empty slice to
    // read.
    if (!tag.alpha_data.empty()) alpha = own_copy(tag.alpha_data, body.version());
    auto bitmap = pennon_display::CompressedBitmap::from_jpeg(own_copy(tag.data, body.version()), std::move(alpha));
    if (!bitmap) return std::unexpected(bitmap_error(bitmap.error()));
    return register_bitmap(t, tag.id, std::move(*bitmap));
}

// Unlike the JPEG handlers, this one has no error to turn into a bitmap error after the tag is
// read. The movie's slice is passed along with the tag so the data can be located in it.
PreloadTagResult define_bits_lossless(PreloadStep& step, DefineTarget& t, swf::read::Reader& body,
                                      std::uint8_t version) {
    auto tag = PENNON_TRY(body.read_define_bits_lossless(version));
    return register_bitmap(t, tag.id, pennon_display::CompressedBitmap::from_lossless(tag, step.shared.swf));
}

// --- fonts and text ---

pennon_display::Character font_character(DefineTarget& t, pennon_library::Font font) {
    return ch::Font{t.ctx.mc.alloc<pennon_library::Font>(std::move(font))};
}

// This tag version brings only an id and outlines, so a font record is filled with those and its
// other fields keep their defaults. Each glyph gets zeros for its two numbers. The outlines are
// moved out of the tag, after which only `tag.id` is used.
PreloadTagResult define_font_1(PreloadStep& step, DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_define_font_1());
    swf::types::SwfFont record;
    record.id = tag.id;
    record.glyphs.reserve(tag.glyphs.size());
    for (auto& records : tag.glyphs) record.glyphs.push_back(swf::types::Glyph{std::move(records), 0, 0, {}});
    auto font = pennon_library::Font::from_swf_tag_compact(record, step.shared.swf, encoding_of(t),
                                                           pennon_library::FontType::Embedded);
    register_character(t, tag.id, font_character(t, std::move(font)));
    return TagFlow::Charge;
}

PreloadTagResult define_compact_font(PreloadStep& step, DefineTarget& t, swf::read::Reader& body,
                                     std::uint8_t version) {
    // Two versions go in: the movie's and the tag's. A font that fails to read returns its error
    // here, before anything is registered.
    auto read = PENNON_TRY(pennon_common::preparse::CompactFont::read(body.as_slice(), t.movie->version(), version));
    auto& record = read.font;
    // Movies below version 7 lose the small-text flag whatever the tag says: a version 6 movie has
    // it cleared, a version 7 movie keeps it. The cast is needed because `~` widens the flag to
    // int.
    if (t.movie->version() < 7) record.flags &= static_cast<std::uint8_t>(~swf::types::FontFlag::IS_SMALL_TEXT);
    auto font = pennon_library::Font::from_swf_tag_compact(record, step.shared.swf, encoding_of(t),
                                                           pennon_library::FontType::Embedded);
    register_character(t, record.id, font_character(t, std::move(font)));
    return TagFlow::Charge;
}

// A font file becomes a font of its face; without one the tag declares a
// font by name only. A file that does not read registers nothing.
PreloadTagResult define_font_4(DefineTarget& t, swf::read::Reader& body) {
    // The descriptor built from the tag's name and style is moved in exactly one of the two
    // branches below. Empty font data counts the same as none and leads to a font without glyphs.
    auto tag = PENNON_TRY(body.read_define_font_4());
    auto descriptor = pennon_library::FontDescriptor::from_parts(decode_utf8(tag.name.bytes(), encoding_of(t)),
                                                                 tag.is_bold, tag.is_italic);
    pennon_library::Font font;
    if (tag.data && !tag.data->empty()) {
        auto file = pennon::shared_bytes({tag.data->begin(), tag.data->end()});
        auto read = pennon_library::Font::from_font_file(std::move(descriptor), std::move(file), 0,
                                                         pennon_library::FontType::EmbeddedCFF);
        if (!read) {
            // A warning and a normal charge instead of an error, so one bad font file does not end
            // the preload. The id gets no character from this tag.
            PENNON_WARN(kTagDispatchDefineTarget, "DefineFont4 font {} does not read: {}", tag.id, read.error());
            return TagFlow::Charge;
        }
        font = std::move(*read);
    } else {
        font = pennon_library::Font::without_glyphs(std::move(descriptor), pennon_library::FontType::EmbeddedCFF);
    }
    // Neither way of making the font is given the id or the version, so both are set here, before
    // the font moves into the library.
    font.id = tag.id;
    font.version = 4;
    register_character(t, tag.id, font_character(t, std::move(font)));
    return TagFlow::Charge;
}

// A second name for a font already defined, with that font's own style.
PreloadTagResult define_font_info(DefineTarget& t, swf::read::Reader& body, std::uint8_t version) {
    // The font must already be defined: an id that is unknown or belongs to another kind of
    // character is charged and otherwise ignored. The name comes from this tag, while bold and
    // italic are taken from the font found.
    auto info = PENNON_TRY(body.read_define_font_info(version));
    const auto* c = t.library->character_by_id(info.id);
    const auto* f = c ? std::get_if<ch::Font>(c) : nullptr;
    if (!f) return TagFlow::Charge;
    // `c` and `f` point into the library's own storage. The font handle is copied out so that the
    // write access below does not depend on them.
    auto font = f->font;
    auto descriptor = pennon_library::FontDescriptor::from_parts(decode_utf8(info.name, encoding_of(t)),
                                                                 font->descriptor.is_bold, font->descriptor.is_italic);
    t.library.write(t.ctx.mc).fonts_mut().register_with_descriptor(font, descriptor);
    return TagFlow::Charge;
}

PreloadTagResult define_text(DefineTarget& t, swf::read::Reader& body, std::uint8_t version) {
    // The shared text is built straight from the reader, and its id is known only afterwards. A
    // damaged tag therefore returns its error before a template is made.
    auto text = PENNON_TRY(pennon_display::TextShared::from_define_text(body, version));
    auto id = text->id;
    register_character(t, id, ch::Text{with_id(pennon_display::make_static_text(t.ctx.mc, t.movie, text), id)});
    return TagFlow::Charge;
}

// The field's template holds its text laid out; instances copy it.
PreloadTagResult define_edit_text(DefineTarget& t, swf::read::Reader& body) {
    // Builds an empty object, gathers what layout needs from the movie and the library, lays the
    // text out, then stores the field and its bounds in the object before registering it. Layout
    // happens during this tag, so fonts are looked up as the library stands now.
    auto tag = PENNON_TRY(body.read_define_edit_text());
    auto o = pennon_display::make_object(t.ctx.mc, pennon_display::Kind::EditText, t.movie);
    pennon_text::EditTextMovie movie;
    movie.swf_version = t.movie->version();
    movie.encoding = encoding_of(t);
    movie.is_avm2 = t.movie->is_action_script_3();
    // The font is set only when the id already names a font character. Otherwise `movie.font`
    // keeps its default and the field is still built.
    if (const auto* c = t.library->character_by_id(tag.font_id))
        if (const auto* f = std::get_if<ch::Font>(c)) movie.font = f->font.get();
    pennon_library::Library library(t.ctx);
    pennon_library::LibraryLayoutContext fonts(library, t.library.get(), t.ctx);
    auto field =
        std::make_shared<pennon_text::EditTextData>(pennon_text::EditTextData::from_swf_tag(fonts, tag, movie));
    auto& leaf = o.as<pennon_display::LeafRecord>().write(t.ctx.mc);
    const auto& b = field->bounds();
    // The order is both x limits first, then both y limits. They are copied into the leaf so that
    // the object has its bounds without going through the field.
    leaf.bounds = {swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
    leaf.edit_text = std::move(field);
    register_character(t, tag.id, ch::EditText{with_id(o, tag.id)});
    return TagFlow::Charge;
}

// --- buttons ---

// The library of the button's movie; the movie outlives every button that
// asks, since each instance holds it.
class LibrarySource final : public CharacterSource {
public:
    explicit LibrarySource(pennon_common::tag_utils::SwfMovie movie) : movie_(movie) {}
    std::optional<DisplayObject> instantiate_by_id(UpdateContext& ctx, std::uint16_t id) override {
        // Looked up on each call instead of being stored, so the source holds the movie but no
        // pointer to its library. A movie without a library gives no object.
        auto library = pennon_library::Library(ctx).library_for_movie(movie_);
        if (!library) return std::nullopt;
        // Runs before the instantiation, so that the factory for the timeline's kinds is in place
        // whenever the context has seams.
        ensure_timeline_instances(ctx);
        return pennon_library::instantiate_by_id(ctx, *library, id);
    }

private:
    pennon_common::tag_utils::SwfMovie movie_;
};

// Both tag versions read into one type, so the rest depends only on the movie's script version. An
// ActionScript 3 movie gets a button made from the tag with a fresh sounds object. Any other gets
// shared button data with a LibrarySource, through which the button's characters are found by id
// when needed.
PreloadTagResult define_button(PreloadStep& step, DefineTarget& t, swf::read::Reader& body, std::uint8_t version) {
    auto tag = PENNON_TRY(version == 1 ? body.read_define_button_1() : body.read_define_button_2());
    auto id = tag.id;
    if (t.movie->is_action_script_3()) {
        auto o = avm2_button_from_swf_tag(t.ctx.mc, t.movie, &tag, true);
        o.as<pennon_display::Avm2ButtonRecord>().write(t.ctx.mc).sounds = new_avm2_button_sounds();
        register_character(t, id, ch::Avm2Button{with_id(o, id)});
        return TagFlow::Charge;
    }
    auto shared =
        pennon_display::ButtonShared::from_tag(tag, step.shared.swf, std::make_shared<LibrarySource>(t.movie));
    register_character(t, id, ch::Avm1Button{make_avm1_button(t.ctx, t.movie, std::move(shared))});
    return TagFlow::Charge;
}

// --- sounds, videos, binary data ---

PreloadTagResult define_sound(DefineTarget& t, swf::read::Reader& body) {
    auto sound = PENNON_TRY(body.read_define_sound());
    // The audio backend takes the sound first, because the character is nothing but the handle it
    // returns. If it refuses, the failure is logged, the id gets no character from this tag, and
    // the preload goes on.
    auto handle = t.ctx.audio.register_sound(sound);
    if (!handle) {
        PENNON_ERROR(kTagDispatchDefineTarget, "MovieClip::define_sound: Unable to register sound ID {}", sound.id);
        return TagFlow::Charge;
    }
    register_character(t, sound.id, ch::Sound{*handle});
    return TagFlow::Charge;
}

// The video's template has the declared size and the stream's frame table,
// which later VideoFrame tags fill.
PreloadTagResult define_video_stream(DefineTarget& t, swf::read::Reader& body) {
    auto tag = PENNON_TRY(body.read_define_video_stream());
    auto source = std::make_shared<pennon_display::SwfVideoSource>();
    // A copy, so `tag.id` can still be read after the source has been moved into the video object.
    source->definition = tag;
    auto o = pennon_display::make_swf_video(t.ctx.mc, t.movie, std::move(source));
    register_character(t, tag.id, ch::Video{with_id(o, tag.id)});
    return TagFlow::Charge;
}

PreloadTagResult define_binary_data(PreloadStep& step, DefineTarget& t, swf::read::Reader& body) {
    // Only a slice of the movie is kept, so the size of the data does not add to what this tag
    // allocates.
    auto tag = PENNON_TRY(body.read_define_binary_data());
    auto data =
        t.ctx.mc.alloc<pennon_display::BinaryData>(pennon_display::BinaryData{step.shared.swf.to_subslice(tag.data)});
    register_character(t, tag.id, data);
    return TagFlow::Charge;
}

// --- instances of the timelines' kinds ---

std::optional<DisplayObject> instantiate_avm1_button(UpdateContext& ctx, const pennon_display::SwfMovie& movie,
                                                     const DisplayObject& tmpl) {
    // The new button shares the template's button data and is built afresh around it. The
    // template's base is copied on afterwards, which is how the instance takes over the base
    // values set on the template. Copying it before construction is impossible, since there is no
    // record to write to yet.
    auto b = make_avm1_button(ctx, movie, tmpl.as<pennon_display::Avm1ButtonRecord>()->shared);
    auto& to = b.as<pennon_display::Avm1ButtonRecord>().write(ctx.mc);
    pennon_display::clone_base(to, *tmpl.as<pennon_display::Avm1ButtonRecord>());
    return b;
}

// Picks the factory by the template's kind. The movie argument matters only for the AVM1 button;
// the other factories work from the template alone. A kind not listed gives no object, which tells
// the caller that it is not made here.
class TimelineInstances final : public pennon_core::TimelineInstances {
public:
    std::optional<DisplayObject> instantiate(UpdateContext& ctx, const pennon_display::SwfMovie& movie,
                                             const DisplayObject& tmpl) override {
        using pennon_display::Kind;
        switch (tmpl.kind()) {
            case Kind::MovieClip: return pennon_timeline::instantiate(ctx.mc, tmpl);
            case Kind::MorphShape: return instantiate_morph_shape(ctx.mc, tmpl);
            case Kind::Avm1Button: return instantiate_avm1_button(ctx, movie, tmpl);
            case Kind::Avm2Button: return instantiate_avm2_button(ctx.mc, tmpl);
            case Kind::Video: return pennon_display::instantiate_swf_video(ctx.mc, tmpl);
            default: return std::nullopt;
        }
    }
};

}  // namespace

// The class is local to this source file, so other code gets an instance through this function and
// sees only the interface.
std::unique_ptr<pennon_core::TimelineInstances> make_timeline_instances() {
    return std::make_unique<TimelineInstances>();
}

// Fills in only what is missing, so it may be called before every instantiation: from the second
// call on, the objects already in place are kept. A context without seams is left alone.
void ensure_timeline_instances(UpdateContext& ctx) {
    if (!ctx.seams) return;
    if (!ctx.seams->timeline_instances) ctx.seams->timeline_instances = make_timeline_instances();
    if (!ctx.seams->static_text_fonts) ctx.seams->static_text_fonts = pennon_library::make_static_text_fonts();
}

// Routes a definition tag to its handler with the version that the tag code implies, since the
// handlers cannot tell it from the body. No value means the tag was not taken here and the caller
// should try its own cases; an error is a value and so ends the search.
std::optional<PreloadTagResult> dispatch_define_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code) {
    if (!step.define) return std::nullopt;
    auto& t = *step.define;
    switch (code) {
        case TagCode::DefineShape: return define_shape(step, t, body, 1);
        case TagCode::DefineShape2: return define_shape(step, t, body, 2);
        case TagCode::DefineShape3: return define_shape(step, t, body, 3);
        case TagCode::DefineShape4: return define_shape(step, t, body, 4);
        case TagCode::DefineMorphShape: return define_morph_shape(t, body, 1);
        case TagCode::DefineMorphShape2: return define_morph_shape(t, body, 2);
        case TagCode::JpegTables: return jpeg_tables(t, body);
        case TagCode::DefineBits: return define_bits(step, t, body);
        case TagCode::DefineBitsJpeg2: return define_bits_jpeg_2(step, t, body);
        case TagCode::DefineBitsJpeg3: return define_bits_jpeg_3_or_4(t, body, 3);
        case TagCode::DefineBitsJpeg4: return define_bits_jpeg_3_or_4(t, body, 4);
        case TagCode::DefineBitsLossless: return define_bits_lossless(step, t, body, 1);
        case TagCode::DefineBitsLossless2: return define_bits_lossless(step, t, body, 2);
        case TagCode::DefineFont: return define_font_1(step, t, body);
        case TagCode::DefineFont2: return define_compact_font(step, t, body, 2);
        case TagCode::DefineFont3: return define_compact_font(step, t, body, 3);
        case TagCode::DefineFont4: return define_font_4(t, body);
        case TagCode::DefineFontInfo: return define_font_info(t, body, 1);
        case TagCode::DefineFontInfo2: return define_font_info(t, body, 2);
        case TagCode::DefineText: return define_text(t, body, 1);
        case TagCode::DefineText2: return define_text(t, body, 2);
        case TagCode::DefineEditText: return define_edit_text(t, body);
        case TagCode::DefineButton: return define_button(step, t, body, 1);
        case TagCode::DefineButton2: return define_button(step, t, body, 2);
        case TagCode::DefineSound: return define_sound(t, body);
        case TagCode::DefineVideoStream: return define_video_stream(t, body);
        case TagCode::DefineBinaryData: return define_binary_data(step, t, body);
        // Codes not listed go one step further down the chain, and that function's answer is
        // passed back unchanged, including no value.
        default: return dispatch_modify_tag(step, body, code);
    }
}

}  // namespace pennon_timeline
