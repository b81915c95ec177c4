// Builds text fields from random DefineEditText bodies and HTML with random
// widths, flags, sizes, render settings and scrolls, lays them out and checks
// the layout: every line has a box, line starts and box ranges stay ordered
// inside the text, pen lists match their ranges. Each field is then drawn
// into a command list for a renderer that registers nothing; transform and
// mask brackets must balance.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/font/atlas.hpp"
#include "core/render_display/render_context.hpp"
#include "core/render_display/render_text.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "render/backend.hpp"
#include "swf/read.hpp"

namespace {

using namespace pennon_text;

// Prints the failed condition as written. The argument lands inside an if, so it may carry an
// initializer before a semicolon, but a comma outside parentheses would split it into two macro
// arguments.
#define FAIL_IF(c)                                                 \
    do {                                                           \
        if (c) {                                                   \
            std::fprintf(stderr, "layout check failed: %s\n", #c); \
            std::abort();                                          \
        }                                                          \
    } while (0)

// Run after each change to the field. Ranges are half-open, so an end may equal the text's length,
// and neighbouring lines or boxes may share a start but not go backwards.
void check(const EditTextData& e) {
    const Layout& l = e.layout();
    const std::size_t len = e.text().len();
    FAIL_IF(l.lines.empty());
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const auto& line = l.lines[i];
        FAIL_IF(line.boxes.empty());
        FAIL_IF(line.index != i);
        FAIL_IF(line.start > line.end || line.end > len);
        FAIL_IF(i > 0 && l.lines[i - 1].start > line.start);
        FAIL_IF(!line.boxes.back().is_last);
        for (std::size_t b = 0; b < line.boxes.size(); ++b) {
            const auto& box = line.boxes[b];
            FAIL_IF(box.start() > box.end() || box.end() > len);
            FAIL_IF(b > 0 && line.boxes[b - 1].start() > box.start());
            // A text box needs one pen entry for each character of its range. A box whose text()
            // is null is let through.
            FAIL_IF(const TextBox* t = box.text(); t && t->pen.size() != t->end - t->start);
            FAIL_IF(box.bounds.x_min > box.bounds.x_max || box.bounds.y_min > box.bounds.y_max);
        }
        // The result is thrown away, as the call only has to survive. The cap of 64 characters a
        // line keeps long lines from slowing each run.
        for (std::size_t k = line.start; k < std::min(line.end, line.start + 64); ++k) (void)line.char_x_bounds(k);
    }
}

// The renderer and the atlas are static and carry over from one input to the next, so what a draw
// does can depend on earlier inputs in the same process.
void draw(EditTextData& e) {
    static pennon_render::NullRenderer renderer({800, 600, 1.0});
    static pennon_font::FontAtlas* atlas = new pennon_font::FontAtlas();
    pennon_render_display::RenderContext ctx(renderer);
    // Fitted rasters too; the atlas trimmed as a frame's end would.
    ctx.font_atlas = atlas;
    ctx.render_number = 1;
    if (atlas->full) {
        atlas->full = false;
        atlas->pages.clear();
    }
    pennon_render::Transform t;
    t.matrix.tx = swf::Twips{100};
    ctx.transform_stack.push(t);
    pennon_render_display::render_edit_text_data(e, ctx);
    ctx.transform_stack.pop();
    // After the pop the top must be the identity again. A push left behind by the drawing code
    // would have been popped in place of the one above, leaving the 100 twip shift to be seen
    // here.
    FAIL_IF(!(ctx.transform_stack.transform() == pennon_render::Transform{}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testing::TestContext* ctx = new testing::TestContext();
    if (size < 12) return 0;
    const std::uint8_t version = static_cast<std::uint8_t>(6 + data[0] % 10);
    const std::uint16_t width_px = static_cast<std::uint16_t>(data[1] | data[2] << 8);
    const std::uint8_t flip = data[3];
    const double scroll = static_cast<double>(data[4] | data[5] << 8) / 7.0;
    const std::uint8_t render = data[6];
    const std::uint8_t size_px = data[7];
    const std::uint8_t autosize = data[8] % 4;
    const std::uint8_t placement = data[9];
    // Shares the bytes after the 12 byte header between tag body and HTML: with 112 bytes and
    // data[10] at 128 the split is 12 + 100 * 128 / 256 = 62. The factor stays below 256, so the
    // split can't pass the end.
    const std::size_t split = 12 + (size - 12) * data[10] / 256;
    std::span<const std::uint8_t> body(data + 12, split - 12);
    std::span<const std::uint8_t> html(data + split, size - split);

    swf::read::Reader r(body, version);
    auto tag = r.read_define_edit_text();
    // A body that does not parse still gives a field, 2000 twips or 100 pixels a side, so the rest
    // of the input is not wasted.
    if (!tag) {
        tag = swf::types::EditText{};
        tag->bounds = {swf::Twips{0}, swf::Twips{2000}, swf::Twips{0}, swf::Twips{2000}};
    }
    // The shift puts the byte on bits 3 to 10 and the mask takes out bit 7: a flip of 0xFF toggles
    // 0x778. The other flags stay as they were read.
    tag->flags ^= static_cast<std::uint16_t>(flip << 3) & 0x7F78;
    // Zero keeps the height from the tag. The largest value is 255 * 20 * 1000 = 5100000 twips,
    // which still fits an int.
    if (size_px) tag->height = swf::Twips{size_px * 20 * (data[11] & 0x80 ? 1000 : 1)};
    EditTextMovie m;
    m.swf_version = version;
    m.font = data[11] & 1 ? &ctx->embedded() : &ctx->dejavu();
    m.is_avm2 = data[11] & 2;
    FieldPlacement p;
    // The value runs from 0 to 127 / 16 = 7.9375, so a placement of 1 gives a zero scale. Bit 7
    // counts in it as well as choosing the negative d below.
    if (placement & 1) p.a = (placement >> 1) / 16.0;
    if (placement & 0x80) p.d = -1.5;
    auto e = EditTextData::from_swf_tag(*ctx, *tag, m, p);
    check(e);
    e.set_autosize(static_cast<AutoSizeMode>(autosize));
    e.set_render_settings(*ctx, render & 1, (render >> 1) % 3, 0, 0);
    check(e);
    e.set_width(*ctx, width_px / 8.0);
    check(e);
    e.set_html_text(*ctx, pennon_wstr::WStr::from_bytes(html));
    check(e);
    // On empty text this asks for 1 to 0, a range that is reversed and starts past the end.
    if (data[11] & 4) e.set_selection(TextSelection{1, e.text().len()});
    if (data[11] & 8) e.set_flags(e.flags() | EditTextFlag::ALWAYS_SHOW_SELECTION | EditTextFlag::BORDER);
    if (data[11] & 16) {
        // A focused input field with its caret.
        e.set_text_focus(true);
        e.set_flags(e.flags() & ~EditTextFlag::READ_ONLY);
        e.set_selection(TextSelection{e.text().len() / 3, e.text().len() / 3});
    }
    draw(e);
    e.set_scroll(scroll);
    (void)e.bottom_scroll();
    (void)e.maxhscroll();
    (void)e.local_to_layout(10, 10);
    (void)e.measure_text(*ctx);
    // With more than two characters, at and at + 1 both lie inside the text: a length of 3
    // replaces 1 to 2. The new text holds a break, a space and a tab, so the layout has to make
    // another line.
    if (e.text().len() > 2) {
        const std::size_t at = e.text().len() / 2;
        e.replace_text(*ctx, at, at + 1, pennon_wstr::WStr::from_latin1("\r x\t"));
        check(e);
        draw(e);
    }
    return 0;
}
