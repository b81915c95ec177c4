// Runs sequences of scripts' text field operations with random indices and
// texts: replacing ranges (indices widened with their sign, as scripts hand
// them), formats of ranges under the range rule, selections, HTML, widths
// and scrolls, and every line, character and paragraph query after each
// step. Checks the spans cover the text, the selection stays inside it and
// the queries answer inside the text and its lines, and that a page grown by
// htmlText += ends as the same page read whole; with the layout made at once
// or when first read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/text/edit_text.hpp"
#include "core/text/field_queries.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "wstr/ops.hpp"

namespace {

using namespace pennon_text;

// Prints the failed condition and aborts, which the fuzzer records as a crash; the do-while lets
// it follow an unbraced if.
#define OPS_FAIL_IF(c)                                                \
    do {                                                              \
        if (c) {                                                      \
            std::fprintf(stderr, "field ops check failed: %s\n", #c); \
            std::abort();                                             \
        }                                                             \
    } while (0)

// Reads the fuzzer's bytes from front to back. Past the end it gives zeros, so an operation may
// ask for more than is left without a check.
struct Input {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    std::int32_t index() {
        // Small positions mostly, and now and then -1, -2 or a huge one.
        const std::uint8_t b = byte();
        // 0 to 239 stand for themselves; 0xF0 to 0xFC land just above INT32_MIN, such as INT32_MIN
        // + 240.
        if (b >= 0xF0) return b == 0xFF ? -1 : b == 0xFE ? -2 : b == 0xFD ? INT32_MAX : INT32_MIN + b;
        return b;
    }
    // Up to 11 units. A byte with the high bit set gives 0x2080 to 0x20FF, which doesn't fit in
    // Latin-1; the rest pick from blanks, line ends and markup characters.
    WString text() {
        static const char kUnits[] = "ab \r\n\tX<>&;";
        WString s;
        const std::uint8_t len = byte() % 12;
        for (std::uint8_t i = 0; i < len; ++i) {
            const std::uint8_t b = byte();
            if (b & 0x80) s.push(static_cast<std::uint16_t>(0x2000 + b));
            else s.push(static_cast<std::uint16_t>(kUnits[b % (sizeof kUnits - 1)]));
        }
        return s;
    }
};

// Extends the sign before dropping it: 5 stays 5, but -1 becomes the largest 64-bit value, far
// past the end of any text.
std::size_t widened(std::int32_t i) {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(i)));
}

void check(const EditTextData& e) {
    const std::size_t len = e.text().len();
    std::size_t total = 0;
    for (const auto& s : e.spans().spans()) total += s.span_length;
    OPS_FAIL_IF(total != len && !(len == 0 && total == 0));
    if (const auto& sel = e.selection()) OPS_FAIL_IF(sel->from > len || sel->to > len);
    // Starts before the text and goes up to one past its end, so the queries also get indices they
    // must refuse. The cap of 80 bounds the work on long texts.
    for (std::int32_t i = -1; i <= static_cast<std::int32_t>(std::min<std::size_t>(len, 80)) + 1; ++i) {
        const LayoutLine* l = line_of_char(e.layout(), i);
        // No line is a valid answer, but a given one must hold the index, its end excluded. At -1
        // the cast gives a huge number, so any line returned there fails.
        if (l) OPS_FAIL_IF(static_cast<std::size_t>(i) < l->start || static_cast<std::size_t>(i) >= l->end);
        if (auto p = paragraph_length(e, i)) OPS_FAIL_IF(*p > len + 1);
        // The end of the text counts as a position here: indices 0 to len must each have a
        // paragraph start, even in an empty text.
        if (i >= 0 && static_cast<std::size_t>(i) <= len) OPS_FAIL_IF(!e.paragraph_start_index_at(i));
        if (auto b = char_boundaries(e, i)) OPS_FAIL_IF(b->x_min > b->x_max || b->y_min > b->y_max);
    }
    for (const auto& l : e.layout().lines) {
        const LayoutRect r = layout_to_local_box(e, l.bounds);
        OPS_FAIL_IF(r.x_min > r.x_max || r.y_min > r.y_max);
    }
}

// Lays fields out when first read: the same checks then cover that path.
class KeepingContext : public testing::TestContext {
public:
    // A context that isn't null lets the layout wait until it's first read.
    std::shared_ptr<LayoutContext> keep() override { return std::make_shared<testing::ForwardingContext>(*this); }
};

}  // namespace

// The first byte picks layout at once or on first read, the second the font, and the next two the
// field's size. Each step after that reads an operation and its own arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testing::TestContext* eager = new testing::TestContext();
    static testing::TestContext* lazy = new KeepingContext();
    Input in{data, size};
    testing::TestContext* ctx = in.byte() & 1 ? lazy : eager;
    EditTextMovie m;
    m.swf_version = 10;
    m.is_avm2 = true;
    m.font = in.byte() & 1 ? &ctx->embedded() : &ctx->dejavu();
    auto e = EditTextData::from_swf_tag(*ctx, EditTextData::script_tag(100 + in.byte(), 40 + in.byte()), m);
    // The page last set by the kept-page steps, while no other step ran.
    WString kept;
    bool kept_last = false;
    // Ends after 64 steps or when the bytes run out, which bounds the time one input can take. The
    // last step may finish on zeros.
    for (int step = 0; step < 64 && in.n; ++step) {
        const std::size_t len = e.text().len();
        const std::uint8_t op = in.byte() % 14;
        // Any other step may change the field, after which the kept page no longer tells what it
        // holds; the next step 13 then starts a new page.
        if (op != 13) kept_last = false;
        switch (op) {
            case 0: e.replace_text(*ctx, len, len, in.text().as_wstr()); break;
            case 1: {
                // Not clamped: replace_text gets ends past the text, and ends in the wrong order,
                // as they come.
                const std::size_t from = widened(in.index()), to = widened(in.index());
                e.replace_text(*ctx, from, to, in.text().as_wstr());
                break;
            }
            case 2: {
                TextFormat f;
                // One byte serves both as switches and as values: 2 sets size 6, and 16 alone sets
                // letter spacing -2.5.
                const std::uint8_t b = in.byte();
                if (b & 1) f.bold = true;
                if (b & 2) f.size = 4 + b;
                if (b & 4) f.color = swf::Color{b, 0, 0, 255};
                if (b & 8) f.align = static_cast<TextAlign>((b >> 5) % 6);
                if (b & 16) f.letter_spacing = (b >> 5) - 2.5;
                // When the range rule gives no range, the spans and the layout stay as they are.
                if (auto r = format_range(in.index(), in.index(), len)) {
                    e.spans_mut().set_text_format(r->first, r->second, f);
                    e.relayout_from(*ctx, std::nullopt);
                }
                break;
            }
            case 3:
                if (auto r = format_range(in.index(), in.index(), len); r && r->first < r->second)
                    (void)e.spans().get_text_format(r->first, r->second);
                break;
            case 4:
                // A negative index widens to a huge one, so min turns it into the end of the text.
                // The first end may still lie after the second.
                e.set_selection(TextSelection{std::min(widened(in.index()), len), std::min(widened(in.index()), len)});
                break;
            case 5: e.set_text(*ctx, in.text().as_wstr()); break;
            // Feeds the field its own HTML back; the string is taken before the flag and the text
            // change.
            case 6: {
                const WString html = e.html_text();
                e.set_flags(e.flags() | EditTextFlag::HTML);
                e.set_html_text(*ctx, html.as_wstr());
                break;
            }
            case 7: e.set_width(*ctx, in.byte() * 3.0); break;
            case 8: {
                const std::uint16_t flip = static_cast<std::uint16_t>(in.byte());
                // The mask lets the byte flip these four flags and no others.
                e.set_flags(e.flags() ^ (flip & (EditTextFlag::WORD_WRAP | EditTextFlag::MULTILINE |
                                                 EditTextFlag::PASSWORD | EditTextFlag::READ_ONLY)));
                e.relayout_from(*ctx, std::nullopt);
                break;
            }
            case 9:
                e.bounds();
                (void)e.set_scroll(in.index());
                // Taking the absolute value as a double avoids the overflow INT32_MIN would cause
                // as an integer. The result is held to maxhscroll.
                e.set_hscroll(std::min<double>(std::abs(static_cast<double>(in.index())), e.maxhscroll()));
                break;
            case 10: {
                // Stretches small indices into coordinates across the field: 100 gives x 3700 and
                // y 2300. The product is made in 64 bits and clamped, so INT32_MAX stays
                // INT32_MAX.
                auto spread = [](std::int32_t v, std::int64_t k) {
                    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v * k, INT32_MIN, INT32_MAX));
                };
                const std::int32_t x = spread(in.index(), 37), y = spread(in.index(), 23);
                // No answer is fine, but a given one must name an existing character, so an empty
                // text may give none.
                if (auto c = char_index_at_point(e, x, y)) OPS_FAIL_IF(*c >= len);
                if (auto l = e.line_index_at_point(x, y)) OPS_FAIL_IF(*l >= e.layout().lines.size());
                break;
            }
            case 11:
                e.set_autosize(static_cast<AutoSizeMode>(in.byte() % 4));
                e.relayout_from(*ctx, std::nullopt);
                break;
            case 12: {
                // htmlText += : read on from the last paragraph, the same as the page read whole.
                static const char* const kMarkup[] = {"<p>",
                                                      "</p>",
                                                      "<b>",
                                                      "</b>",
                                                      "<li>",
                                                      "</li>",
                                                      "<br>",
                                                      "<sbr>",
                                                      "<font size='20'>",
                                                      "</font>",
                                                      "<textformat indent='5'>",
                                                      "</textformat>",
                                                      "&amp;"};
                e.set_flags(e.flags() | EditTextFlag::HTML);
                const WString html = e.html_text_for_script();
                WString page = html;
                for (std::uint8_t k = in.byte() % 5; k > 0; --k) {
                    // The low bit chooses between text and markup, and the remaining bits pick the
                    // piece: 4 gives index 2, the opening b tag. Tags may therefore stay unclosed
                    // or close nothing.
                    const std::uint8_t b = in.byte();
                    if (b & 1) page.push_str(in.text().as_wstr());
                    else page.push_str(WStr::from_latin1(kMarkup[(b >> 1) % (sizeof kMarkup / sizeof *kMarkup)]));
                }
                // Copied before either call, so both readings start from the same field.
                EditTextData whole = e;
                whole.set_html_text(*ctx, page.as_wstr());
                const auto next = e.set_html_text(*ctx, page.as_wstr(), html.len());
                // first_difference answers with the text's length when the spans agree. The
                // lengths and span counts are compared as well.
                OPS_FAIL_IF(FormatSpans::first_difference(e.spans(), whole.spans()) != whole.text().len());
                OPS_FAIL_IF(e.text().len() != whole.text().len() ||
                            e.spans().spans().size() != whole.spans().spans().size());
                // The answer says how to write the new HTML from the old: its first `keep` units,
                // then `tail`. Joined, they must equal what the field now gives.
                if (next) {
                    WString written =
                        WString::from_wstr(html.as_wstr().slice(0, static_cast<std::uint32_t>(next->keep)));
                    written.push_str(next->tail.as_wstr());
                    OPS_FAIL_IF(!pennon_wstr::ops::str_eq(written.as_wstr(), e.html_text().as_wstr()));
                }
                break;
            }
            case 13: {
                // A page the script keeps and extends itself: read on from its last read.
                e.set_flags(e.flags() | EditTextFlag::HTML);
                if (!kept_last) kept = WString();
                // Taken before the page grows: it's the length the field was last set from, or 0
                // to have the page read whole.
                const std::size_t known = kept_last ? kept.len() : 0;
                kept.push_str(in.text().as_wstr());
                // Each piece has its own switch, so a list item opened in one step may be closed
                // in a later one or never.
                if (in.byte() & 1) kept.push_str(WStr::from_latin1("<p>x</p>"));
                if (in.byte() & 1) kept.push_str(WStr::from_latin1("<li><b>y"));
                if (in.byte() & 1) kept.push_str(WStr::from_latin1("</b></li>"));
                EditTextData whole = e;
                whole.set_html_text(*ctx, kept.as_wstr());
                // Unlike step 12, the known part is the page as the script wrote it, not the HTML
                // the field gives back, so it goes in the last argument.
                e.set_html_text(*ctx, kept.as_wstr(), 0, known);
                OPS_FAIL_IF(FormatSpans::first_difference(e.spans(), whole.spans()) != whole.text().len());
                OPS_FAIL_IF(e.text().len() != whole.text().len() ||
                            e.spans().spans().size() != whole.spans().spans().size());
                kept_last = true;
                break;
            }
        }
        // These queries run after each step whatever it did, ahead of the checks.
        e.bounds();
        (void)e.maxscroll();
        (void)e.bottom_scroll();
        (void)e.measure_text(*ctx);
        check(e);
    }
    return 0;
}
