// The keyboard side of a text field: typed text under maxChars and restrict,
// the editing commands, and input-method compositions.
#include <algorithm>

#include "core/text/edit_host.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/twips_math.hpp"
#include "wstr/utf8.hpp"

namespace pennon_text {

namespace {

// Tab (0x09) and DEL go, but line breaks pass; text_input decides about those from the MULTILINE
// flag.
bool is_dropped_control(std::uint16_t u) {
    if (u == '\n' || u == '\r') return false;
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

std::string edit_utf8_of(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

bool is_left_move(EditCommand c) {
    return c == EditCommand::CaretLeft || c == EditCommand::CaretLeftWord || c == EditCommand::CaretLineStart ||
           c == EditCommand::CaretTextStart;
}
bool is_right_move(EditCommand c) {
    return c == EditCommand::CaretRight || c == EditCommand::CaretRightWord || c == EditCommand::CaretLineEnd ||
           c == EditCommand::CaretTextEnd;
}
bool is_left_extend(EditCommand c) {
    return c == EditCommand::ExtendLeft || c == EditCommand::ExtendLeftWord || c == EditCommand::ExtendLineStart ||
           c == EditCommand::ExtendTextStart;
}
bool is_right_extend(EditCommand c) {
    return c == EditCommand::ExtendRight || c == EditCommand::ExtendRightWord || c == EditCommand::ExtendLineEnd ||
           c == EditCommand::ExtendTextEnd;
}
// These commands are refused in a read-only field. Copy and SelectAll are absent, so they still
// work there.
bool changes_text(EditCommand c) {
    switch (c) {
        case EditCommand::Paste:
        case EditCommand::Cut:
        case EditCommand::Backspace:
        case EditCommand::BackspaceWord:
        case EditCommand::Enter:
        case EditCommand::Delete:
        case EditCommand::DeleteWord: return true;
        default: return false;
    }
}

}  // namespace

// Clamps both ends to the text, so {9, 2} in a text of 5 units becomes {5, 2}. The order of the
// ends is kept: from is the anchor and to is the moving end where the caret sits. Returns whether
// the ends changed, which callers use to decide on a redraw.
bool EditTextData::set_selection(std::optional<TextSelection> s) noexcept {
    const std::size_t len = spans_.text().len();
    if (s) {
        s->from = std::min(s->from, len);
        s->to = std::min(s->to, len);
        s->blink_epoch = pennon_platform::now();
    }
    // The blink time is left out of the comparison: setting the same selection again restarts the
    // blinking but reports no change.
    const bool same =
        (!selection_ && !s) || (selection_ && s && selection_->from == s->from && selection_->to == s->to);
    selection_ = s;
    return !same;
}

// Needs from <= to. The selection is not adjusted here, so callers must move it themselves if its
// indexes no longer fit the new text.
void EditTextData::replace_selected(LayoutContext& ctx, std::size_t from, std::size_t to, WStr text) {
    spans_.replace_text(from, to, text);
    relayout_from(ctx, from);
}

// The path for typing, pasting, Enter and committed compositions. Controls are dropped first, then
// the listener is asked, and only then is the restricted text cut to maxChars and put in place of
// the selection. If restrict removes everything, the selection is still replaced, by nothing.
void EditTextData::text_input(LayoutContext& ctx, EditHost& host, WStr input) {
    if (has_flag(EditTextFlag::READ_ONLY)) return;
    // Typing past an open composition keeps its text as typed.
    ime_composition_.reset();
    const auto selected_len = [this]() -> std::int64_t {
        if (!selection_) return 0;
        return static_cast<std::int64_t>(std::max(selection_->from, selection_->to) -
                                         std::min(selection_->from, selection_->to));
    };
    // Selected units count as free because they are about to be replaced: a limit of 10 with 8
    // units, 3 of them selected, leaves 5. Zero means no limit, and a negative limit leaves no
    // room at all. Signed 64-bit arithmetic lets a text already over the limit give a negative
    // result instead of wrapping.
    const auto room = [&]() {
        return std::int64_t{std::max(max_chars_, 0)} - std::int64_t{spans_.text().len()} + selected_len();
    };
    if (max_chars_ != 0 && room() < 1) return;

    WString text;
    const bool multiline = has_flag(EditTextFlag::MULTILINE);
    for (std::uint32_t i = 0; i < input.len(); ++i) {
        const std::uint16_t u = input.at(i);
        // Enter arrives as "\r", so in a single-line field nothing is left of it and the event
        // below is never sent.
        if (!multiline && (u == '\n' || u == '\r')) continue;
        if (is_dropped_control(u)) continue;
        text.push(u);
    }
    if (text.is_empty() || !selection_) return;

    WString filtered = restrict_.filter(text);

    WString event_text;
    // The listener sees the text before restrict is applied, with '\r' turned into '\n'; the field
    // receives the filtered copy, which keeps '\r'.
    for (std::uint32_t i = 0; i < text.len(); ++i) event_text.push(text.at(i) == '\r' ? '\n' : text.at(i));
    if (!host.text_input_event(event_text)) return;

    // A listener may have changed the text or the selection: both the room
    // and the replaced range are read after the event.
    if (!selection_) return;
    if (max_chars_ != 0) {
        // With room for 5 and 7 filtered units, the first 5 are kept. The floor of 0 matters when
        // a listener has lengthened the text past the limit, as a negative count would turn huge
        // in the unsigned cast.
        const std::int64_t keep = std::max<std::int64_t>(room(), 0);
        if (keep < filtered.len()) {
            WString cut = WString::from_wstr(filtered.as_wstr().slice(0, static_cast<std::uint32_t>(keep)));
            filtered = std::move(cut);
        }
    }
    // Scrolling is worked out from the offset before the edit, whatever the relayout leaves in
    // hscroll_.
    const double start_h = hscroll_;
    const std::size_t from = std::min(selection_->from, selection_->to);
    const std::size_t to = std::max(selection_->from, selection_->to);
    replace_selected(ctx, from, to, filtered);
    set_selection(TextSelection{from + filtered.len(), from + filtered.len()});
    scroll_to_caret(start_h);
    host.invalidate_cached_bitmap();
    // Comes last, so that scripts run by the notification find text, caret and scroll position
    // settled.
    host.text_changed();
}

// Runs one editing command. Any command closes an open composition and keeps its text, even if the
// command is then refused. The branches only record what happened in redraw and changed, and the
// host is told once at the end.
void EditTextData::text_control_input(LayoutContext& ctx, EditHost& host, EditCommand command) {
    if (!selection_) return;
    ime_composition_.reset();
    if (has_flag(EditTextFlag::READ_ONLY) && changes_text(command)) return;
    const bool selectable = !has_flag(EditTextFlag::NO_SELECT);
    if (!selectable && (is_left_extend(command) || is_right_extend(command) || command == EditCommand::SelectAll))
        return;
    const std::size_t from = selection_->from, to = selection_->to;
    const std::size_t lo = std::min(from, to), hi = std::max(from, to);
    const std::size_t len = spans_.text().len();
    const bool password = has_flag(EditTextFlag::PASSWORD);
    // A password field gives nothing to the clipboard, and Cut does not delete there either. With
    // an empty selection the clipboard keeps what it had.
    if ((command == EditCommand::Copy || command == EditCommand::Cut) && (password || from == to)) return;

    const double start_h = hscroll_;
    bool redraw = false, changed = false;
    const auto caret_at = [&](std::size_t p) { redraw |= set_selection(TextSelection{p, p}); };
    const auto remove = [&](std::size_t a, std::size_t b) {
        replace_selected(ctx, a, b, WStr{});
        redraw = changed = true;
    };

    if (is_left_move(command)) {
        // With units 2 to 5 selected, any left move just collapses the selection to 2, and any
        // right move below to 5; only a bare caret travels.
        caret_at(lo != hi ? lo : find_new_position(command, from));
    } else if (is_right_move(command)) {
        if (lo != hi) caret_at(hi);
        else if (from < len) caret_at(find_new_position(command, from));
    } else if (is_left_extend(command)) {
        // Only the moving end changes, so extending back towards the anchor shrinks the selection
        // and can carry on past it.
        if (to > 0) redraw |= set_selection(TextSelection{from, find_new_position(command, to)});
    } else if (is_right_extend(command)) {
        if (to < len) redraw |= set_selection(TextSelection{from, find_new_position(command, to)});
    } else {
        switch (command) {
            case EditCommand::SelectAll: redraw |= set_selection(TextSelection{0, len}); break;
            case EditCommand::Copy:
                host.set_clipboard_content(edit_utf8_of(spans_.text().as_wstr().slice(lo, hi)));
                break;
            case EditCommand::Paste:
                if (host.clipboard_available()) {
                    const std::string content = host.clipboard_content();
                    // Pasted text obeys the same limits and event as typed text. text_input
                    // notifies the host itself, so changed stays false here and text_changed is
                    // not sent a second time.
                    if (!content.empty()) text_input(ctx, host, WString::from_utf8_bytes(content));
                }
                break;
            case EditCommand::Cut:
                host.set_clipboard_content(edit_utf8_of(spans_.text().as_wstr().slice(lo, hi)));
                remove(lo, hi);
                // Where selecting is disabled, the caret goes to the end of the remaining text
                // instead of the cut position.
                caret_at(selectable ? lo : spans_.text().len());
                break;
            case EditCommand::Backspace:
            case EditCommand::BackspaceWord:
                if (lo != hi) {
                    remove(lo, hi);
                    caret_at(lo);
                } else if (from > 0) {
                    const std::size_t p = find_new_position(command, from);
                    remove(p, from);
                    caret_at(p);
                }
                break;
            case EditCommand::Enter: text_input(ctx, host, WStr::from_latin1("\r")); break;
            case EditCommand::Delete:
            case EditCommand::DeleteWord:
                if (lo != hi) {
                    remove(lo, hi);
                    caret_at(lo);
                } else if (from < len) {
                    remove(from, find_new_position(command, from));
                    // Deleting forward leaves the caret's index as it was, so there is no caret_at
                    // call to restart the blinking.
                    reset_selection_blinking();
                }
                break;
            default: break;
        }
    }
    // The call runs even when redraw is already true, because |= does not short-circuit.
    redraw |= scroll_to_caret(start_h);
    if (redraw) host.invalidate_cached_bitmap();
    if (changed) host.text_changed();
}

// Takes the provisional text out again and leaves the caret where it began, unlike typing, which
// keeps that text.
void EditTextData::ensure_ime_finished(LayoutContext& ctx) {
    if (!ime_composition_) return;
    const ImeComposition c = *ime_composition_;
    ime_composition_.reset();
    // A script may have changed the text under the composition.
    const std::size_t len = spans_.text().len();
    // If the composition was 4 to 9 and the text now has 6 units, 4 to 6 is removed; with 2 units
    // left the range is empty. Clamping start first keeps the bounds of the second clamp in order.
    const std::size_t start = std::min(c.start, len), end = std::clamp(c.end, start, len);
    replace_selected(ctx, start, end, WStr{});
    set_selection(TextSelection{start, start});
}

// Each update replaces the previous provisional text in place. It bypasses maxChars, restrict, the
// event and the change notification, which apply when ime_commit types the final text. An empty
// string cancels the composition.
void EditTextData::ime_preedit(LayoutContext& ctx, EditHost& host, std::string_view utf8,
                               std::optional<std::pair<std::size_t, std::size_t>> cursor) {
    const double start_h = hscroll_;
    if (utf8.empty() || has_flag(EditTextFlag::READ_ONLY)) {
        // Has to be tested before the next call, which clears the composition.
        if (ime_composition_) host.invalidate_cached_bitmap();
        ensure_ime_finished(ctx);
        return;
    }
    if (!ime_composition_) {
        const std::size_t len = spans_.text().len();
        // A selection is deleted and the composition starts in its place; with no selection it
        // starts at the end of the text.
        const std::size_t lo = selection_ ? std::min(selection_->from, selection_->to) : len;
        const std::size_t hi = selection_ ? std::max(selection_->from, selection_->to) : len;
        if (lo != hi) replace_selected(ctx, lo, hi, WStr{});
        ime_composition_ = ImeComposition{std::string(), lo, lo};
    }
    const std::size_t len = spans_.text().len();
    const std::size_t start = std::min(ime_composition_->start, len);
    const std::size_t end = std::clamp(ime_composition_->end, start, len);
    const WString text = WString::from_utf8_bytes(utf8);
    replace_selected(ctx, start, end, text);
    *ime_composition_ = ImeComposition{std::string(utf8), start, start + text.len()};
    if (cursor) {
        // The host's cursor counts bytes of its UTF-8 text.
        const auto unit_of = [&](std::size_t byte) {
            // Converts the prefix to count its UTF-16 units: with start 2, a cursor after the two
            // bytes of "é" lands on 3.
            return start + WString::from_utf8_bytes(utf8.substr(0, std::min(byte, utf8.size()))).len();
        };
        set_selection(TextSelection{unit_of(cursor->first), unit_of(cursor->second)});
    } else {
        set_selection(std::nullopt);
    }
    scroll_to_caret(start_h);
    host.invalidate_cached_bitmap();
}

void EditTextData::ime_commit(LayoutContext& ctx, EditHost& host, std::string_view utf8) {
    const double start_h = hscroll_;
    if (ime_composition_) host.invalidate_cached_bitmap();
    // Removing the provisional text also sets a caret again. The last preedit may have cleared the
    // selection, and text_input inserts nothing without one.
    ensure_ime_finished(ctx);
    if (has_flag(EditTextFlag::READ_ONLY)) return;
    text_input(ctx, host, WString::from_utf8_bytes(utf8));
    if (scroll_to_caret(start_h)) host.invalidate_cached_bitmap();
}

// A strip 20 twips (one pixel) wide at the selection's moving end, as tall as its line. There is
// none without a selection or when the index has no place in the layout.
std::optional<LayoutRect> EditTextData::caret_layout_box() const {
    if (!selection_) return std::nullopt;
    const std::size_t to = selection_->to;
    const auto caret = caret_position(to);
    if (!caret) return std::nullopt;
    const auto [x, line] = *caret;
    return LayoutRect{x, add32(x, 20), line->bounds.y_min, line->bounds.y_max};
}

}  // namespace pennon_text
