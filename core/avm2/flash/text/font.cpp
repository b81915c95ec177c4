// flash.text.Font: the font a Font object stands for (its class's linked font
// symbol, or none), the fonts a movie may list, and registering a font for
// every movie.
#include <algorithm>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/display/character.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_font::Font;
using FontHandle = pennon_gc::Gc<Font>;

// Ties script Font objects to font records held by the movie library. The allocator resolves the
// object's class to a font once, at construction, and keeps the handle, or nothing, in the
// payload; the name, style, type and glyph natives then read that payload through font_receiver.
// enumerate_fonts builds Font objects from the system class and fills in their payloads
// afterwards. register_font works from a class instead of an instance and adds its font to the
// global list, which enumerate_fonts reads along with the root movie's fonts.
struct FontRecord {
    std::optional<FontHandle> font;
    // The handle points into the collected heap, so it has to be visited here for the Font object
    // to keep its font alive.
    void trace(pennon_gc::Tracer& t) const { t.visit(font); }
};
using FontObjectData = avm2::PayloadObjectData<FontRecord>;

// The font character a class is bound to through the movie's SymbolClass.
std::optional<FontHandle> font_of_class(pennon_core::UpdateContext& ctx, avm2::Class cls) {
    // The path is class to symbol, symbol to movie library, character id to character, and
    // character to font. A miss at any step is a plain "no font": the allocator stores it, while
    // register_font turns it into an error.
    pennon_library::Library library(ctx);
    const auto symbol = library.class_symbol(cls.erase());
    if (!symbol) return std::nullopt;
    const auto movie_library = library.library_for_movie(symbol->movie);
    if (!movie_library) return std::nullopt;
    const auto* character = (*movie_library)->character_by_id(symbol->id);
    if (!character) return std::nullopt;
    // A class can be linked to a character of another kind; get_if then yields null and the class
    // counts as having no font.
    const auto* font = std::get_if<pennon_display::character::Font>(character);
    if (!font) return std::nullopt;
    return font->font;
}

avm2::Result<avm2::Object> font_object_allocator(Context& cx, avm2::ClassObject cls) {
    FontRecord record;
    // A class without a linked font still allocates normally, with an empty record.
    record.font = font_of_class(update_context(cx), cls->i_class);
    const auto o = pennon_gc::Gc<FontObjectData>::make(cx.mc(), avm2::base_parts(cls), std::move(record));
    return avm2::Object{avm2::ObjectKind::FontObject, o};
}

std::optional<FontHandle> font_receiver(Value self) {
    // The kind is tested before the payload is read as a FontRecord. A wrong receiver and a Font
    // without a font both give nullopt, so callers can't tell them apart.
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::FontObject) return std::nullopt;
    return avm2::payload_of<FontRecord>(self.as_object()).font;
}

Result<Value> enumerate_fonts(Context& cx, Value, Args args) {
    auto& ctx = update_context(cx);
    // Asking for device fonts only reports a stub; the list that follows is built the same way for
    // either value.
    if (ParametersExt(args).get_bool(0))
        ctx.stubs.encounter(pennon_core::Stub::avm2_method("flash.text.Font", "enumerateFonts", "with device fonts"));
    pennon_library::Library library(ctx);
    // This is a local vector, so adding the movie's fonts and sorting leave the global list as it
    // was.
    std::vector<FontHandle> fonts = library.global_fonts().all();
    // From the root movie only Embedded fonts with layout data are taken, which leaves out
    // EmbeddedCFF ones. The global fonts are not filtered here.
    if (const auto movie = library.library_for_movie(ctx.root.root_movie))
        for (const auto& f : (*movie)->fonts().all())
            if (f->has_layout && f->type == pennon_font::FontType::Embedded) fonts.push_back(f);
    // Lower-cased names as UTF-8 bytes; a prefix sorts first.
    std::sort(fonts.begin(), fonts.end(), [](const FontHandle& a, const FontHandle& b) {
        // Faces that share a name compare equal, and std::sort does not promise any order between
        // them.
        return a->descriptor.lowercase_name < b->descriptor.lowercase_name;
    });
    std::vector<Value> items;
    for (const auto& f : fonts) {
        // A failed construction ends the call with that error and the partly built list is
        // dropped.
        auto made = construct_system(cx, avm2::SystemClass::flash_text_Font, {});
        if (!made) return made;
        // Replaces whatever the allocator found for the system class with the listed font. The
        // change goes through write(cx.mc()) because the object lives in the collected heap.
        static_cast<FontObjectData&>(made->as_object().ptr.write(cx.mc())).payload.font = f;
        items.push_back(*made);
    }
    return new_array(cx, items);
}

Result<Value> register_font(Context& cx, Value, Args args) {
    const Value v = ParametersExt(args).get_value(0);
    // Null and undefined get the null error; other unsuitable values fall through to error 1508 at
    // the end.
    if (v.is_null() || v.is_undefined()) return avm2::fail(text_null_error("font"));
    auto& ctx = update_context(cx);
    if (v.is_object() && v.as_object().kind == avm2::ObjectKind::ClassObject) {
        // The kind test above is what makes this cast valid. The argument has to be the class
        // itself: a Font instance has kind FontObject and ends in error 1508.
        const avm2::Class cls = static_cast<const avm2::ClassObjectData&>(*v.as_object().ptr).i_class;
        if (auto font = font_of_class(ctx, cls)) {
            pennon_library::Library(ctx).global_fonts_mut().register_with_descriptor(*font, (*font)->descriptor);
            return Value::undefined();
        }
    }
    return avm2::fail(
        avm2::Error::make(avm2::ErrorClass::ArgumentError, 1508, {pennon_wstr::WStr::from_latin1("font")}));
}

Result<Value> get_font_name(Context& cx, Value self, Args) {
    const auto f = font_receiver(self);
    if (!f) return Value::null();
    return string_value(cx, std::string_view((*f)->descriptor.name));
}

Result<Value> get_font_style(Context& cx, Value self, Args) {
    const auto f = font_receiver(self);
    if (!f) return Value::null();
    const auto& d = (*f)->descriptor;
    // The combined case is tested first; otherwise a bold italic font would be reported as "bold".
    return string_value(cx, d.is_bold && d.is_italic ? "boldItalic"
                            : d.is_bold              ? "bold"
                            : d.is_italic            ? "italic"
                                                     : "regular");
}

Result<Value> get_font_type(Context& cx, Value self, Args) {
    const auto f = font_receiver(self);
    if (!f) return Value::null();
    switch ((*f)->type) {
        case pennon_font::FontType::Embedded: return string_value(cx, "embedded");
        case pennon_font::FontType::EmbeddedCFF: return string_value(cx, "embeddedCFF");
        case pennon_font::FontType::Device: return string_value(cx, "device");
    }
    return Value::null();
}

Result<Value> has_glyphs(Context&, Value self, Args args) {
    const auto f = font_receiver(self);
    // Without a font the answer is false even for empty text. With a font, empty text gives true
    // because the loop never runs.
    if (!f) return Value::boolean(false);
    auto s = ParametersExt(args).try_get_string(0);
    // When no string is obtained, the four letters of "null" are checked instead.
    const pennon_wstr::WString text = s ? wstring(*s) : pennon_wstr::WString::from_utf8("null");
    const pennon_wstr::WStr w = text.as_wstr();
    for (std::uint32_t i = 0; i < w.len(); ++i) {
        char32_t c = w.at(i);
        // A high surrogate followed by a low one is joined into one code point before the lookup.
        // For example 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (w.is_wide() && c >= 0xD800 && c <= 0xDBFF && i + 1 < w.len() && w.at(i + 1) >= 0xDC00 &&
            w.at(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (w.at(i + 1) - 0xDC00);
            // Steps over the low half, which would otherwise be looked up again as a lone
            // surrogate.
            ++i;
        } else if (w.is_wide() && c >= 0xD800 && c <= 0xDFFF) {
            // An unpaired surrogate is looked up as the replacement character U+FFFD.
            c = 0xFFFD;
        }
        if (!(*f)->get_glyph_for_char(c)) return Value::boolean(false);
    }
    return Value::boolean(true);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// enumerateFonts and registerFont ignore their receiver; the remaining natives depend on the
// payload this allocator creates.
const InstanceAllocator flash_text_Font::allocator = &pennon_avm2_flash::font_object_allocator;
const NativeMethod flash_text_Font::enumerateFonts = &enumerate_fonts;
const NativeMethod flash_text_Font::registerFont = &register_font;
const NativeMethod flash_text_Font::get_fontName = &get_font_name;
const NativeMethod flash_text_Font::get_fontStyle = &get_font_style;
const NativeMethod flash_text_Font::get_fontType = &get_font_type;
const NativeMethod flash_text_Font::hasGlyphs = &has_glyphs;
}  // namespace pennon_core::avm2::natives
