// Random sequences of typing, editing commands, compositions, clicks and
// drags on an input field: after every step the selection lies inside the
// text, the spans still cover it exactly and the layout's lines stay ordered
// inside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text/edit_host.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"

namespace {

using namespace pennon_text;

// Aborting makes the fuzzer keep the input that failed, and unlike assert it also works in release
// builds. The do-while makes it one statement, so it can follow an unbraced if.
#define EDIT_FAIL_IF(c)                                             \
    do {                                                            \
        if (c) {                                                    \
            std::fprintf(stderr, "editing check failed: %s\n", #c); \
            std::abort();                                           \
        }                                                           \
    } while (0)

// Keeps the clipboard in memory, so what one step copies a later one can paste. While `cancel` is
// set, text input events are answered with false.
struct FuzzHost : EditHost {
    std::string clipboard;
    bool cancel = false;
    bool text_input_event(WStr) override { return !cancel; }
    bool clipboard_available() override { return true; }
    std::string clipboard_content() override { return clipboard; }
    void set_clipboard_content(std::string s) override { clipboard = std::move(s); }
};

void check(const EditTextData& e) {
    const std::size_t len = e.text().len();
    // The two ends are tested apart and may come in either order.
    if (const auto& s = e.selection()) EDIT_FAIL_IF(s->from > len || s->to > len);
    std::size_t total = 0;
    for (const auto& span : e.spans().spans()) total += span.span_length;
    EDIT_FAIL_IF(total != len);
    const Layout& l = e.layout();
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        EDIT_FAIL_IF(l.lines[i].start > l.lines[i].end || l.lines[i].end > len);
        // Neighbouring lines may share a start, but none may start before the line above it.
        EDIT_FAIL_IF(i > 0 && l.lines[i - 1].start > l.lines[i].start);
    }
    if (const auto& c = e.ime_composition()) EDIT_FAIL_IF(c->start > c->end || c->end > len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made on the first input and kept for the life of the process, so later inputs reuse its
    // fonts.
    static testing::TestContext* ctx = new testing::TestContext();
    if (size < 4) return 0;
    swf::types::EditText t;
    t.id = 1;
    // Gives 200 to 6199 Twips: the bytes 10 27 (hex) read as 10000, leave 4000 and make 4200.
    const std::int32_t width = 200 + (data[0] | data[1] << 8) % 6000;
    t.bounds = {swf::Twips{0}, swf::Twips{width}, swf::Twips{0}, swf::Twips{1200}};
    using F = swf::types::EditTextFlag;
    const std::uint8_t flip = data[2];
    t.flags = F::HAS_FONT | F::USE_OUTLINES | F::HAS_TEXT | (flip & 1 ? F::MULTILINE : 0) |
              (flip & 2 ? F::WORD_WRAP : 0) | (flip & 4 ? F::PASSWORD : 0) | (flip & 8 ? F::NO_SELECT : 0) |
              (flip & 16 ? F::READ_ONLY : 0);
    t.height = swf::Twips{240};
    t.initial_text = swf::SwfStr::from_str("one two, three\nfour");
    EditTextMovie m;
    m.font = &ctx->embedded();
    auto e = EditTextData::from_swf_tag(*ctx, t, m);
    // Bit 32 takes a limit of 0 to 39 from the fourth byte; without it 0 is passed.
    e.set_max_chars(flip & 32 ? data[3] % 40 : 0);
    e.set_selection(TextSelection{0, 0});
    FuzzHost host;
    // Each step takes three bytes, an operation and two arguments; one or two left over are
    // ignored.
    for (std::size_t i = 4; i + 2 < size; i += 3) {
        const std::uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
        switch (op % 9) {
            case 0: {
                WString text;
                // From 0xE0 up the unit is 0xD800 plus `b`, a high surrogate without its partner,
                // so broken pairs get into the text.
                text.push(a < 0xE0 ? a : static_cast<std::uint16_t>(0xD800 + (b & 0x7FF)));
                if (b & 1) text.push('\r');
                e.text_input(*ctx, host, text);
                break;
            }
            case 1: e.text_control_input(*ctx, host, static_cast<EditCommand>(a % kEditCommandCount)); break;
            // One value of `a` in three presses at no index; the others may lie past the end of
            // the text.
            case 2: e.press_at(a % 3 ? std::optional<std::size_t>(a) : std::nullopt, b % 4); break;
            case 3: e.drag_to(a); break;
            case 4: {
                // The composition is 0 to 4 equal letters, while its cursor range below runs up to
                // 6, so it may lie past the text or have its ends swapped.
                const std::string text(static_cast<std::size_t>(a % 5), static_cast<char>('a' + b % 26));
                e.ime_preedit(
                    *ctx, host, text,
                    b & 1 ? std::optional<std::pair<std::size_t, std::size_t>>({a % 7, b % 7}) : std::nullopt);
                break;
            }
            case 5: e.ime_commit(*ctx, host, std::string(static_cast<std::size_t>(a % 3), 'z')); break;
            case 6: {
                // Two raw bytes, which needn't be valid UTF-8.
                const std::string restrict(reinterpret_cast<const char*>(data + i + 1), 2);
                const WString r = WString::from_utf8_bytes(restrict);
                e.set_restrict(a & 1 ? std::optional<WStr>(r.as_wstr()) : std::nullopt);
                break;
            }
            case 7: (void)e.local_position_to_index(a * 30.0, b * 10.0); break;
            case 8: host.cancel = a & 1; break;
        }
        // Runs after each operation, so scrolling and the caret's box meet whatever state it left
        // before the checks.
        e.scroll_to_caret(e.hscroll());
        (void)e.caret_layout_box();
        check(e);
    }
    return 0;
}
