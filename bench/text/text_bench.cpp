// FormatSpans::from_html on a 10,000-word text with 2,000 format runs (FONT,
// B, I, U, A, P, LI), beside pango_parse_markup on the same text as pango
// markup: spans for FONT, B, I, U, A (underlined), newlines for P and LI.
// Then the same text read and laid out in a 400-pixel field with DejaVu Sans
// from its file, beside pango laying the markup out with the same font file
// and width (pango_layout_set_markup, pango_layout_get_extents).
// Typing: 200 characters typed one at a time at the end of a 10,000-word
// input field of 100 paragraphs, each through the field's text input with its
// relayout, beside pango laying out the whole grown text after each keystroke.
// Last, 2,000 glyphs of 12 px advanced anti-aliased text of an embedded font
// drawn into a command list and through the CPU backend, with their rasters
// in the glyph atlas, against the same draw with the glyph caches and the
// atlas emptied before each.
// A long text: a script-free field of 4 MiB of one word 40 pixels wide, made
// from its tag (text, spans and layout), with the heap its layout holds per
// character and per line, beside pango laying out the same word at the same
// width (its layout's heap the same way; pango leaves a run this long whole).
#include <benchmark/benchmark.h>
#include <pango/pango.h>
#include <pango/pangocairo.h>

#include <malloc.h>

#include <fstream>
#include <iterator>

#include <random>
#include <string>

#include "core/common/preparse.hpp"
#include "core/font/atlas.hpp"
#include "core/render_display/render_context.hpp"
#include "core/render_display/render_text.hpp"
#include "core/text/edit_host.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/layout.hpp"
#include "core/text/text_format.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/font_tags.hpp"

namespace {

// The same words, run by run, in two notations: FormatSpans::from_html reads html, pango reads
// pango. Both strings grow together in one loop, so a change to one side of a run needs the
// matching change on the other or the timings stop being comparable.
struct Texts {
    std::string html;
    std::string pango;
};

// Builds both strings from one fixed-seed generator, so each call gives the same words, colours
// and sizes. one_face changes the face names and nothing else: no random number is drawn for a
// face, so both variants share their words and run order.
Texts make_texts(bool one_face) {
    {
        // The fixed seed keeps the input identical between runs of the program, so that timings
        // can be compared.
        std::mt19937 rng(42);
        const char* words[] = {"lorem",      "ipsum",  "dolor", "sit",   "amet",    "consectetur",
                               "adipiscing", "elit",   "sed",   "do",    "eiusmod", "tempor",
                               "incididunt", "labore", "magna", "aliqua"};
        const char* faces[] = {"Arial", "Times New Roman", "Verdana", "Courier New"};
        if (one_face)
            for (auto& f : faces) f = "DejaVu Sans";
        Texts out;
        int word = 0;
        const int runs = 2000;
        // 10000 / 2000 gives 5 words a run. The division is an integer one, so a run count that
        // does not divide 10,000 would give fewer words in total.
        const int words_per_run = 10000 / runs;
        for (int r = 0; r < runs; ++r) {
            std::string text;
            for (int i = 0; i < words_per_run; ++i, ++word) text += std::string(words[rng() % 16]) + " ";
            // Kinds rotate with the run number: 2000 = 7 * 285 + 5, so kinds 0 to 4 get 286 runs
            // each and kinds 5 and 6 get 285.
            const int kind = r % 7;
            // The number lies between 100000 and 899999, so it has six decimal digits, which also
            // read as a valid six-digit hex colour. A smaller lower bound could yield five digits,
            // which is no colour. Colour and size are drawn for every run, though kind 0 alone
            // uses them.
            const std::string color = "#" + std::to_string(100000 + rng() % 800000);
            const std::string size = std::to_string(10 + rng() % 20);
            switch (kind) {
                case 0:
                    // Kind 0 comes up at r = 0, 7, 14, 21 and so on, where r % 4 is 0, 3, 2, 1, so
                    // all four faces are used in turn.
                    out.html += "<font face='" + std::string(faces[r % 4]) + "' size='" + size + "' color='" + color +
                                "'>" + text + "</font>";
                    out.pango += "<span font_family='" + std::string(faces[r % 4]) + "' size='" + size +
                                 "000' foreground='" + color + "'>" + text + "</span>";
                    break;
                case 1:
                    out.html += "<b>" + text + "</b>";
                    out.pango += "<b>" + text + "</b>";
                    break;
                case 2:
                    out.html += "<i>" + text + "</i>";
                    out.pango += "<i>" + text + "</i>";
                    break;
                case 3:
                    out.html += "<u>" + text + "</u>";
                    out.pango += "<u>" + text + "</u>";
                    break;
                case 4:
                    // The run number in the address makes each link different from the others, so
                    // no two link runs carry equal formats.
                    out.html += "<a href='http://example.org/" + std::to_string(r) + "'>" + text + "</a>";
                    // Pango markup has no link element; an underlined blue span takes its place.
                    out.pango += "<span underline='single' foreground='blue'>" + text + "</span>";
                    break;
                case 5:
                    out.html += "<p align='center'>" + text + "</p>";
                    // Pango markup has no paragraph or list item either. The newline ends the line
                    // as the closing tag does, while the centring of the HTML paragraph has no
                    // counterpart here.
                    out.pango += text + "\n";
                    break;
                default:
                    out.html += "<li>" + text + "</li>";
                    out.pango += text + "\n";
                    break;
            }
        }
        return out;
    }
}

// Built at the first call and kept for the whole process. The benchmarks call it before their
// timing loop, so building the text is not measured.
const Texts& texts() {
    static const Texts t = make_texts(false);
    return t;
}

// Kept apart from texts() because the layout benchmarks have a single font file to work with:
// naming DejaVu Sans in every font run lets both sides lay out with the same face.
const Texts& dejavu_texts() {
    static const Texts t = make_texts(true);
    return t;
}

void BM_FromHtml(benchmark::State& state) {
    const auto& html = texts().html;
    // Converted once, ahead of the loop, so that the loop times the parsing and not the
    // conversion. The text is plain ASCII, so each byte becomes one character.
    const auto input = pennon_wstr::WStr::from_latin1(html);
    pennon_text::TextFormat format;
    format.font = pennon_text::SharedStr(pennon_wstr::WStr::from_latin1("Times New Roman"));
    format.size = 12;
    for (auto _ : state) {
        auto spans = pennon_text::FormatSpans::from_html(input, format, nullptr, true, false, 10);
        // Using the span count keeps the compiler from discarding the parse as unused work.
        benchmark::DoNotOptimize(spans.spans().size());
    }
    // Counts the bytes of the HTML, whereas the pango benchmark counts those of its own markup.
    // The two strings differ in length, so compare the times rather than the bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_FromHtml)->Unit(benchmark::kMicrosecond);

void BM_PangoParseMarkup(benchmark::State& state) {
    const auto& markup = texts().pango;
    for (auto _ : state) {
        // Reset in each iteration: the parser hands over a new attribute list and text on success,
        // or an error on failure, and the caller has to release whichever it got.
        PangoAttrList* attrs = nullptr;
        char* text = nullptr;
        GError* error = nullptr;
        const bool ok =
            pango_parse_markup(markup.c_str(), static_cast<int>(markup.size()), 0, &attrs, &text, nullptr, &error);
        if (!ok) {
            // The message is copied out before the error is freed. The break is required, since a
            // range-for benchmark loop must be left by hand after SkipWithError.
            state.SkipWithError(error ? error->message : "pango refused the markup");
            if (error) g_error_free(error);
            break;
        }
        benchmark::DoNotOptimize(text);
        pango_attr_list_unref(attrs);
        g_free(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(markup.size()));
}
BENCHMARK(BM_PangoParseMarkup)->Unit(benchmark::kMicrosecond);

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every name is DejaVu Sans from its file, as a device font.
class OneFont final : public pennon_text::LayoutContext {
public:
    // Reads the whole font file into shared bytes and builds the font from them once. The font
    // sits in an optional because it can be built only after the file has been read, in the
    // constructor's body.
    OneFont() {
        std::ifstream in(kDejaVu, std::ios::binary);
        auto bytes = pennon::shared_bytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        font_.emplace(
            *pennon_font::Font::from_font_file(pennon_font::FontDescriptor::from_parts("DejaVu Sans", false, false),
                                               bytes, 0, pennon_font::FontType::Device));
    }
    // No embedded font is offered, so whatever is laid out with this context gets its font from
    // the two device lookups below.
    const pennon_font::Font* get_embedded_font_by_name(const std::string&, pennon_font::FontType, bool, bool) override {
        return nullptr;
    }
    std::vector<const pennon_font::Font*> default_font(pennon_core::DefaultFont, bool, bool) override {
        // The pointer leads into this object, so the OneFont must outlive whatever holds on to it
        // and must not be moved meanwhile.
        return {&*font_};
    }
    std::vector<const pennon_font::Font*> get_or_sort_device_fonts(const std::string&, bool, bool) override {
        return {&*font_};
    }

private:
    std::optional<pennon_font::Font> font_;
};

void BM_FromHtmlAndLayout400(benchmark::State& state) {
    const auto& html = dejavu_texts().html;
    const auto input = pennon_wstr::WStr::from_latin1(html);
    pennon_text::TextFormat format;
    format.font = pennon_text::SharedStr(pennon_wstr::WStr::from_latin1("DejaVu Sans"));
    format.size = 12;
    OneFont ctx;
    pennon_text::LayoutParams params;
    params.font_type = pennon_font::FontType::Device;
    params.word_wrap = true;
    params.swf_version = 10;
    params.normal_anti_alias = true;
    std::size_t lines = 0;
    for (auto _ : state) {
        auto spans = pennon_text::FormatSpans::from_html(input, format, nullptr, true, false, 10);
        // The width is in twips, 20 to the pixel: 400 * 20 - 80 = 7920, or 396 pixels.
        // PangoDejaVu::lay_out uses the same 396, so both sides wrap at one width; change them
        // together.
        auto layout = pennon_text::lower_from_text_spans_known_width(spans, ctx, params, 400 * 20 - 80);
        // Kept from the last iteration and reported as a counter, to be set beside pango's line
        // count as a check that the two layouts did comparable work.
        lines = layout.lines.size();
        benchmark::DoNotOptimize(layout.text_height);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_FromHtmlAndLayout400)->Unit(benchmark::kMicrosecond);

// pango at 72 dpi without hinted metrics, DejaVu Sans at 12 px.
struct PangoDejaVu {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* ctx = nullptr;
    cairo_font_options_t* opts = cairo_font_options_create();
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans 12px");
    PangoDejaVu() {
        // At 72 dpi a point is a pixel, so the point sizes in the markup come out as pixels. The
        // font description asks for 12px outright. The resolution is set before the context is
        // created from the map.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
        ctx = pango_font_map_create_context(map);
        // Without metrics hinting, glyph advances are not rounded to whole pixels, which would
        // shift the places where lines break.
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(ctx, opts);
    }
    // Releases all four objects the members and constructor acquired. The deleted copy operations
    // below belong to this: a copied struct would release the same pointers twice.
    ~PangoDejaVu() {
        pango_font_description_free(desc);
        cairo_font_options_destroy(opts);
        g_object_unref(ctx);
        g_object_unref(map);
    }
    // Lays the text (or markup) out 396 pixels wide; its line count.
    int lay_out(const std::string& text, bool markup) const {
        // A new layout for each call, so no finished layout is reused and every call pays for the
        // whole text.
        PangoLayout* layout = pango_layout_new(ctx);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_width(layout, 396 * PANGO_SCALE);
        // Breaks between words, and inside a word when it is too wide for a line by itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (markup) pango_layout_set_markup(layout, text.c_str(), static_cast<int>(text.size()));
        else pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        PangoRectangle ink, logical;
        // Pango lays out lazily; asking for the extents is what makes it do the work being timed.
        pango_layout_get_extents(layout, &ink, &logical);
        const int lines = pango_layout_get_line_count(layout);
        benchmark::DoNotOptimize(logical.height);
        g_object_unref(layout);
        return lines;
    }
    PangoDejaVu(const PangoDejaVu&) = delete;
    PangoDejaVu& operator=(const PangoDejaVu&) = delete;
};

void BM_PangoMarkupAndLayout400(benchmark::State& state) {
    const auto& markup = dejavu_texts().pango;
    const PangoDejaVu pango;
    int lines = 0;
    for (auto _ : state) {
        lines = pango.lay_out(markup, true);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_PangoMarkupAndLayout400)->Unit(benchmark::kMicrosecond);

// DejaVu Sans embedded as DefineFont3, and a field showing 2,000 of its glyphs.
struct EmbeddedField : pennon_text::LayoutContext {
    std::shared_ptr<const std::vector<std::uint8_t>> body;
    std::optional<pennon_font::Font> font;
    std::optional<pennon_text::EditTextData> field;
    std::size_t glyphs = 0;

    EmbeddedField() {
        std::ifstream in(kDejaVu, std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        swfbuild::FontTagSpec spec;
        spec.name = "DejaVu Sans";
        // The 95 printable ASCII characters, 0x20 to 0x7E, which cover every letter and space the
        // text below uses.
        for (char32_t c = 0x20; c < 0x7F; ++c) spec.chars.push_back(c);
        spec.version = 3;
        body =
            std::make_shared<const std::vector<std::uint8_t>>(swfbuild::define_font_from_file(1, file, 0, spec).body);
        // Reads back the tag body just built. The last argument has to agree with spec.version, 3
        // in both places.
        auto read = pennon_common::preparse::CompactFont::read(*body, 10, 3);
        // The slice covers the whole body and shares its ownership, running from offset 0 to its
        // size.
        font.emplace(pennon_font::Font::from_swf_tag_compact(
            read->font, pennon_common::tag_utils::SwfSlice{body, 10, 0, body->size()},
            pennon_common::tag_utils::Encoding::Utf8, pennon_font::FontType::Embedded));
        std::mt19937 rng(7);
        const char* words[] = {"lorem",      "ipsum",  "dolor", "sit",   "amet",    "consectetur",
                               "adipiscing", "elit",   "Sed",   "do",    "eiusmod", "tempor",
                               "incididunt", "labore", "Magna", "aliqua"};
        std::string text;
        // Counts letters but not the spaces between words. The loop stops at the first word that
        // reaches 2000, and the longest word has 11 letters, so the total lies between 2000 and
        // 2010.
        while (glyphs < 2000) {
            const std::string w = words[rng() % 16];
            text += w + " ";
            glyphs += w.size();
        }
        namespace F = swf::types;
        F::EditText tag;
        // 1000 by 400 pixels in twips, the size of the backend and viewport in draw_field.
        tag.bounds = {swf::Twips{0}, swf::Twips{1000 * 20}, swf::Twips{0}, swf::Twips{400 * 20}};
        tag.flags = F::EditTextFlag::HAS_FONT | F::EditTextFlag::HAS_TEXT | F::EditTextFlag::READ_ONLY |
                    F::EditTextFlag::USE_OUTLINES | F::EditTextFlag::MULTILINE | F::EditTextFlag::WORD_WRAP;
        // 240 twips are 12 pixels.
        tag.height = swf::Twips{240};
        tag.initial_text = swf::SwfStr::from_str(text);
        pennon_text::EditTextMovie movie;
        movie.font = &*font;
        field.emplace(pennon_text::EditTextData::from_swf_tag(*this, tag, movie));
        field->set_render_settings(*this, 1, 0, 0, 0);
    }
    const pennon_font::Font* get_embedded_font_by_name(const std::string&, pennon_font::FontType, bool, bool) override {
        return &*font;
    }
    std::vector<const pennon_font::Font*> default_font(pennon_core::DefaultFont, bool, bool) override { return {}; }
    std::vector<const pennon_font::Font*> get_or_sort_device_fonts(const std::string&, bool, bool) override {
        return {};
    }
};

// Draws the same field once per iteration, either with warm caches or with cold ones. When warm,
// the first frame fills the atlas and later frames find it filled; when cold, each frame starts
// from nothing.
void draw_field(benchmark::State& state, bool cold) {
    EmbeddedField f;
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(1000, 400);
    backend->set_viewport_dimensions({1000, 400, 1.0});
    auto atlas = std::make_unique<pennon_font::FontAtlas>();
    std::uint32_t generation = 0;
    std::size_t bitmaps = 0;
    for (auto _ : state) {
        if (cold) {
            // The emptying is kept out of the timing. Both stores have to go: the fitted glyphs
            // kept with the font and the atlas with its rasters. If either stayed, part of the
            // work would carry over from the previous frame.
            state.PauseTiming();
            for (const auto& g : f.font->glyphs()) g.fitted = pennon_font::FittedGlyphs{};
            atlas = std::make_unique<pennon_font::FontAtlas>();
            state.ResumeTiming();
        }
        pennon_render_display::RenderContext ctx(*backend);
        ctx.font_atlas = atlas.get();
        // The counter lives outside the loop, so each frame gets a new number, starting at 1, even
        // when the atlas has been replaced.
        ctx.render_number = ++generation;
        pennon_render_display::render_edit_text_data(*f.field, ctx);
        // Comes after the text was drawn, when the atlas holds this frame's glyphs, and before the
        // frame whose commands use it is submitted.
        atlas->sync(*backend);
        bitmaps = 0;
        // Has to run before the submit below, which moves the commands away. Each bitmap command
        // adds one, any other adds zero, so the counter shows how many bitmaps one frame draws.
        for (const auto& c : ctx.commands.commands())
            bitmaps += std::holds_alternative<pennon_render::cmd::RenderBitmap>(c);
        backend->submit_frame({255, 255, 255, 255}, std::move(ctx.commands), {});
        // Ends the iteration only when the frame is done, so the drawing is part of the measured
        // time and a cold run does not replace the atlas while a frame is under way.
        backend->wait();
    }
    state.counters["glyphs"] = static_cast<double>(f.glyphs);
    state.counters["bitmaps"] = static_cast<double>(bitmaps);
    state.counters["pages"] = static_cast<double>(atlas->pages.size());
}

void BM_FieldGlyphsFromTheAtlas(benchmark::State& state) { draw_field(state, false); }
// Real time is used because the backend draws on a thread of its own, whose work the calling
// thread's CPU time would miss.
BENCHMARK(BM_FieldGlyphsFromTheAtlas)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FieldGlyphsRasterisedEachTime(benchmark::State& state) { draw_field(state, true); }
BENCHMARK(BM_FieldGlyphsRasterisedEachTime)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 100 paragraphs of 100 words.
std::string typing_text() {
    std::mt19937 rng(7);
    const char* words[] = {"lorem", "ipsum", "dolor",   "sit",    "amet",       "consectetur", "adipiscing", "elit",
                           "sed",   "do",    "eiusmod", "tempor", "incididunt", "labore",      "magna",      "aliqua"};
    std::string text;
    for (int p = 0; p < 100; ++p) {
        for (int w = 0; w < 100; ++w) text += std::string(words[rng() % 16]) + (w < 99 ? " " : "");
        if (p < 99) text += "\r";
    }
    return text;
}

// 44 characters with the closing space, which is the 44 in the index expressions; change both
// together. 200 keystrokes type it four times (176) and then its first 24 characters, ending in
// "jump".
constexpr const char* kTyped = "the quick brown fox jumps over the lazy dog ";
constexpr int kKeystrokes = 200;

void BM_TypingAtTheEndOfALongField(benchmark::State& state) {
    OneFont ctx;
    const std::string text = typing_text();
    swf::types::EditText tag;
    tag.id = 1;
    tag.bounds = {swf::Twips{0}, swf::Twips{400 * 20}, swf::Twips{0}, swf::Twips{300 * 20}};
    using F = swf::types::EditTextFlag;
    // Without READ_ONLY, unlike the other fields here, since this one has to take input.
    tag.flags = F::HAS_FONT | F::HAS_TEXT | F::MULTILINE | F::WORD_WRAP;
    tag.font_class = swf::SwfStr::from_str("DejaVu Sans");
    tag.height = swf::Twips{12 * 20};
    tag.initial_text = swf::SwfStr::from_str(text);
    const pennon_text::EditTextData original = pennon_text::EditTextData::from_swf_tag(ctx, tag, {});
    pennon_text::EditHost host;
    std::size_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration types into a fresh copy. Typing into one field throughout would make it
        // 200 characters longer every time, and the later iterations would measure a different
        // text.
        pennon_text::EditTextData field = original;
        const std::size_t len = field.text().len();
        // Start and end are equal, so nothing is selected and the caret stands after the last
        // character. The copy and this placement are untimed.
        field.set_selection(pennon_text::TextSelection{len, len});
        state.ResumeTiming();
        for (int k = 0; k < kKeystrokes; ++k) {
            pennon_wstr::WString typed;
            typed.push(static_cast<std::uint16_t>(kTyped[k % 44]));
            field.text_input(ctx, host, typed);
        }
        lines = field.layout().lines.size();
        benchmark::DoNotOptimize(field.layout().text_height);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TypingAtTheEndOfALongField)->Unit(benchmark::kMillisecond);

void BM_PangoLaysOutTheGrownTextPerKeystroke(benchmark::State& state) {
    std::string text = typing_text();
    // One byte replaces one byte, so the length and the 100 paragraphs stay the same.
    for (char& c : text)
        if (c == '\r') c = '\n';
    const PangoDejaVu pango;
    int lines = 0;
    for (auto _ : state) {
        std::string grown = text;
        for (int k = 0; k < kKeystrokes; ++k) {
            // Each keystroke adds one character and then lays out the full text from scratch, 200
            // complete layouts per iteration. The text is plain, so no markup parsing is mixed in.
            grown += kTyped[k % 44];
            lines = pango.lay_out(grown, false);
        }
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_PangoLaysOutTheGrownTextPerKeystroke)->Unit(benchmark::kMillisecond);

// Heap bytes in use (the allocator's own count, mapped chunks included).
std::size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// 4 * 2^20 = 4,194,304 characters, one byte each.
constexpr std::size_t kLongWord = std::size_t{4} << 20;

void BM_OneLongWordIn40PxField(benchmark::State& state) {
    OneFont ctx;
    swf::types::EditText tag;
    tag.id = 1;
    // 40 pixels wide, or 800 twips. The pango counterpart wraps at 36, the same 4 pixels less as
    // with 396 against 400.
    tag.bounds = {swf::Twips{0}, swf::Twips{40 * 20}, swf::Twips{0}, swf::Twips{300 * 20}};
    using F = swf::types::EditTextFlag;
    tag.flags = F::HAS_FONT | F::HAS_TEXT | F::MULTILINE | F::WORD_WRAP | F::READ_ONLY;
    tag.font_class = swf::SwfStr::from_str("DejaVu Sans");
    tag.height = swf::Twips{12 * 20};
    const std::string text(kLongWord, 'a');
    tag.initial_text = swf::SwfStr::from_str(text);
    std::size_t lines = 0, layout_bytes = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        const pennon_text::EditTextData field = pennon_text::EditTextData::from_swf_tag(ctx, tag, {});
        lines = field.layout().lines.size();
        benchmark::DoNotOptimize(field.layout().text_height);
        state.PauseTiming();
        // What the layout holds: the field's heap less that of its text and spans.
        const std::size_t with_field = heap_in_use();
        {
            // The copy is made to be weighed: the heap it adds stands for the field's own text and
            // spans. This works as long as copying duplicates that storage rather than sharing it.
            // The inner block frees the copy before timing resumes.
            pennon_text::FormatSpans spans = field.spans();
            const std::size_t spans_only = heap_in_use();
            // The sizes are unsigned, so each difference is clamped at zero instead of wrapping to
            // a huge number. With readings of 10, 110 and 130 MB, the field takes 100, the copy
            // 20, and the layout is put at 80.
            const std::size_t field_bytes = with_field > before ? with_field - before : 0;
            const std::size_t spans_bytes = spans_only > with_field ? spans_only - with_field : 0;
            layout_bytes = field_bytes > spans_bytes ? field_bytes - spans_bytes : 0;
        }
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["layout_bytes_per_char"] = static_cast<double>(layout_bytes) / kLongWord;
    // Guards against dividing by zero should the layout have no lines.
    state.counters["layout_bytes_per_line"] = lines ? static_cast<double>(layout_bytes) / lines : 0.0;
}
BENCHMARK(BM_OneLongWordIn40PxField)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PangoOneLongWordIn40Px(benchmark::State& state) {
    const PangoDejaVu pango;
    const std::string text(kLongWord, 'a');
    int lines = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        // Built by hand instead of through lay_out, which releases its layout before returning;
        // the heap has to be read while the layout is still alive.
        PangoLayout* layout = pango_layout_new(pango.ctx);
        pango_layout_set_font_description(layout, pango.desc);
        pango_layout_set_width(layout, 36 * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        PangoRectangle ink, logical;
        pango_layout_get_extents(layout, &ink, &logical);
        lines = pango_layout_get_line_count(layout);
        benchmark::DoNotOptimize(logical.height);
        // Taken after the extents have forced the layout and before the unref gives its memory
        // back.
        const std::size_t after = heap_in_use();
        bytes = after > before ? after - before : 0;
        g_object_unref(layout);
    }
    // pango keeps the word on one line (it breaks no run this long), so it has
    // no figure per line.
    state.counters["lines"] = lines;
    state.counters["layout_bytes_per_char"] = static_cast<double>(bytes) / kLongWord;
    if (lines > 1) state.counters["layout_bytes_per_line"] = static_cast<double>(bytes) / lines;
}
BENCHMARK(BM_PangoOneLongWordIn40Px)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
