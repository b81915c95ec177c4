// The text field's tab: its flags with their relayouts, scrolls, autosize,
// maximum characters and measured size, then the "HTML Text" editor that
// sets the field's HTML text.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/avm1_style_sheet_button.hpp"
#include "core/debug_ui/avm2_style_sheet_button.hpp"
#include "core/debug_ui/color_edit.hpp"
#include "core/debug_ui/edit_text_views.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/debug_ui/text_format_hover.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "swf/value_types.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_text::EditTextData;
using pennon_text::EditTextFlag;

// The fonts of the field's own movie, for its relayouts.
struct ShownFieldFonts {
    // The order of these three members matters: C++ initialises them as declared, movie is looked
    // up through library, and layout is built from both. Moving layout up would hand it objects
    // that do not exist yet.
    pennon_library::Library library;
    std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> movie;
    pennon_library::LibraryLayoutContext layout;
    // The movie is the one recorded on the object's base. When the library has no entry for it,
    // the optional stays empty and layout receives a null movie library instead of dereferencing
    // nothing.
    ShownFieldFonts(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& o)
        : library(ctx),
          movie(library.library_for_movie(o.base().movie)),
          layout(library, movie ? movie->get() : nullptr, ctx) {}
};

// Indexed by the numeric value of AutoSizeMode, and the combo casts a chosen index back to the
// enum. The order here must therefore match the enum's values, and a mode beyond 3 would read past
// the array.
constexpr std::array<const char*, 4> kAutosizeNames = {"None", "Left", "Center", "Right"};

// Leaves the cursor in the second column, so whatever widget the caller draws next becomes the
// row's value.
void field_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

// Lays out the text again from position 0, so the whole field is redone. The cached bitmap is
// dropped afterwards, because it would otherwise go on showing the old lines.
void relayout(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& object, EditTextData& field) {
    ShownFieldFonts fonts(ctx, object);
    field.relayout_from(fonts.layout, 0);
    pennon_display::invalidate_cached_bitmap(object);
}

// One bit behind an "Enabled" box; true when the user changed it.
bool flag_row(EditTextData& field, const char* id, std::uint16_t bit, bool inverted) {
    // With inverted set, the box shows the absence of the bit. For "Editable" over READ_ONLY, a
    // set bit gives true != true, so the box is unticked.
    bool shown = field.has_flag(bit) != inverted;
    ImGui::Checkbox(id, &shown);
    if (shown == (field.has_flag(bit) != inverted)) return false;
    // The same exclusive-or maps the box back to the bit. Ticking "Editable" gives shown = true
    // and inverted = true, so set is false and READ_ONLY is cleared.
    const bool set = shown != inverted;
    // Only this bit changes and the other flags are carried over. The casts are needed because |
    // and ~ promote the 16-bit value to int.
    field.set_flags(set ? static_cast<std::uint16_t>(field.flags() | bit)
                        : static_cast<std::uint16_t>(field.flags() & ~bit));
    return true;
}

// After a password change on a field that told the host it takes input: the
// same announcement focus makes, with the new purpose and caret area (or the
// withdrawal, for a read-only field).
void announce_input_method_again(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& object,
                                 const EditTextData& field) {
    if (!field.ime_cursor_area) return;
    if (auto* text = pennon_display::display_kinds(ctx).edit_text.get()) text->focus_gained(ctx, object);
}

void restrict_row(EditTextData& field) {
    // Read once, before the checkbox. Ticking the box stores a restriction at once, but the rest
    // of the row still follows this earlier value and shows "Disabled" until the next frame.
    const auto current = field.restrict();
    bool has = current.has_value();
    if (ImGui::Checkbox("##has_restrict", &has))
        field.set_restrict(has ? std::optional<pennon_wstr::WStr>(pennon_wstr::WString().as_wstr()) : std::nullopt);
    ImGui::SameLine();
    if (!current) {
        dimmed_label("Disabled");
        return;
    }
    std::string text = pennon_wstr::WStrToUtf8(current->as_wstr()).to_utf8_lossy().into_string();
    if (string_input("##restrict", "", text)) {
        // A named string, so that the view passed on the next line refers to storage that lives
        // through the call.
        const auto typed = pennon_wstr::WString::from_utf8(text);
        field.set_restrict(typed.as_wstr());
    }
}

void layout_debug_row(EditTextData& field) {
    using pennon_text::LayoutDebugBox;
    // ImGui shows only the part of a label before "##" but hashes the whole string, so the suffix
    // keeps these ids apart from other widgets called "Text" or "Line".
    const std::pair<const char*, std::uint8_t> boxes[] = {{"Text##layout_debug", LayoutDebugBox::TEXT},
                                                          {"Line##layout_debug", LayoutDebugBox::LINE},
                                                          {"Box##layout_debug", LayoutDebugBox::BOX},
                                                          {"Character##layout_debug", LayoutDebugBox::CHARACTER}};
    bool first = true;
    for (const auto& [id, bit] : boxes) {
        if (!first) ImGui::SameLine();
        first = false;
        // Each box works on a copy of its own bit, and the mask is written back only when that box
        // is clicked. Several kinds can be on together.
        bool on = (field.layout_debug_boxes & bit) != 0;
        if (ImGui::Checkbox(id, &on))
            field.layout_debug_boxes =
                static_cast<std::uint8_t>(on ? field.layout_debug_boxes | bit : field.layout_debug_boxes & ~bit);
    }
}

void selection_row(const EditTextData& field) {
    const auto& selection = field.selection();
    if (!selection) {
        dimmed_label("None");
        return;
    }
    // The two ends are not assumed to be in order, so they are sorted for display: from 9, to 4
    // reads "4 - 9". Equal ends are a bare caret and print as one number, such as "5".
    const auto [lo, hi] = std::minmax(selection->from, selection->to);
    label(lo == hi ? fmt::format("{}", lo) : fmt::format("{} - {}", lo, hi));
}

void html_section(pennon_core::DisplayObjectWindow& window, pennon_core::UpdateContext& ctx,
                  const pennon_display::DisplayObject& object, EditTextData& field) {
    const auto current_html = [&] {
        return pennon_wstr::WStrToUtf8(field.html_text().as_wstr()).to_utf8_lossy().into_string();
    };
    // While the header is closed the buffer is overwritten on every frame, so collapsing it
    // discards edits that were not applied with "Set".
    if (!ImGui::CollapsingHeader("HTML Text")) {
        // Closed: the editor starts from what the field holds when it opens.
        window.html_text_buffer = current_html();
        return;
    }
    auto& buffer = window.html_text_buffer;
    // ImGui edits the string's own storage. The size passed is capacity plus one, since it counts
    // the terminating null that std::string keeps beyond its capacity.
    ImGui::InputTextMultiline(
        "##html", buffer.data(), buffer.capacity() + 1, ImVec2(-1.0f, ImGui::GetTextLineHeight() * 8),
        ImGuiInputTextFlags_CallbackResize,
        [](ImGuiInputTextCallbackData* data) {
            // Runs when the text no longer fits or its length changes. The resize may move the
            // string's storage, so data->Buf has to be pointed at the new address or ImGui would
            // write to the old one.
            if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
                auto* text = static_cast<std::string*>(data->UserData);
                text->resize(static_cast<std::size_t>(data->BufTextLen));
                data->Buf = text->data();
            }
            return 0;
        },
        &buffer);
    // Typing changes only the window's buffer. The field takes the HTML here, laid out with its
    // own movie's fonts, and the cached bitmap is then dropped so that the new text gets drawn.
    if (ImGui::Button("Set")) {
        ShownFieldFonts fonts(ctx, object);
        field.set_html_text(fonts.layout, pennon_wstr::WString::from_utf8(buffer).as_wstr());
        pennon_display::invalidate_cached_bitmap(object);
    }
    ImGui::SameLine();
    // Reads the HTML back from the field, so after a "Set" it shows the text as the field now
    // reports it, which need not match what was typed.
    if (ImGui::Button("Reset")) buffer = current_html();
}

}  // namespace

// Edits go straight into the field while the rows are being drawn, so later rows already see them.
// Toggling "Word Wrap", for example, lays the text out before the scroll rows read their limits.
void show_edit_text(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                    pennon_core::UpdateContext& ctx, Messages& messages) {
    auto* field = pennon_timeline::edit_text_of(object);
    if (!field) return;
    // EndTable may be called only when BeginTable returned true, hence its place inside this
    // block. The sections after the table are drawn either way.
    if (ImGui::BeginTable("##edit_text", 2, ImGuiTableFlags_SizingFixedFit)) {
        field_row("Is FTE");
        // This system's text fields are never made for FTE text lines.
        label("No");
        field_row("Border");
        // Border and background affect only the drawing, so dropping the cached bitmap is enough
        // and no relayout is made.
        if (flag_row(*field, "##border", EditTextFlag::BORDER, false)) pennon_display::invalidate_cached_bitmap(object);
        ImGui::SameLine();
        if (color_edit_button("##border_color", field->border_color)) pennon_display::invalidate_cached_bitmap(object);
        field_row("Background");
        if (flag_row(*field, "##background", EditTextFlag::HAS_BACKGROUND, false))
            pennon_display::invalidate_cached_bitmap(object);
        ImGui::SameLine();
        if (color_edit_button("##background_color", field->background_color))
            pennon_display::invalidate_cached_bitmap(object);
        field_row("Font Type");
        label(field->has_flag(EditTextFlag::USE_OUTLINES) ? "Embedded" : "Device");
        field_row("Editable");
        flag_row(*field, "Enabled##editable", EditTextFlag::READ_ONLY, true);
        field_row("HTML");
        flag_row(*field, "Enabled##html", EditTextFlag::HTML, false);
        field_row("Selectable");
        flag_row(*field, "Enabled##selectable", EditTextFlag::NO_SELECT, true);
        field_row("Word Wrap");
        // Wrapping decides where lines break, so a change needs a full relayout, which also drops
        // the cached bitmap.
        if (flag_row(*field, "Enabled##word_wrap", EditTextFlag::WORD_WRAP, false)) relayout(ctx, object, *field);
        field_row("Multiline");
        if (flag_row(*field, "Enabled##multiline", EditTextFlag::MULTILINE, false)) relayout(ctx, object, *field);
        field_row("Password");
        if (flag_row(*field, "Enabled##password", EditTextFlag::PASSWORD, false)) {
            // The relayout comes first so that the announcement after it works from the new
            // layout.
            relayout(ctx, object, *field);
            announce_input_method_again(ctx, object, *field);
        }
        field_row("Always Show Selection");
        flag_row(*field, "Enabled##always_show_selection", EditTextFlag::ALWAYS_SHOW_SELECTION, false);
        field_row("Condense White");
        flag_row(*field, "Enabled##condense_white", EditTextFlag::CONDENSE_WHITE, false);
        field_row("H Scroll");
        // A wrapped field gets a maximum of 0, which pins the slider. Otherwise a negative maximum
        // is raised to 0 so that the range never runs backwards.
        const double max_h = field->has_flag(EditTextFlag::WORD_WRAP) ? 0.0 : std::max(0, field->maxhscroll());
        double h = field->hscroll();
        const double lowest = 0.0;
        ImGui::DragScalar("##hscroll", ImGuiDataType_Double, &h, 1.0f, &lowest, &max_h, "%.3fpx");
        ImGui::SameLine();
        dimmed_label(fmt::format("(max {}px)", static_cast<long long>(max_h)));
        // The value itself is compared, not DragScalar's result, so the field is written only when
        // h really differs from what it holds.
        if (!(h == field->hscroll())) {
            field->set_hscroll(h);
            pennon_display::invalidate_cached_bitmap(object);
        }
        field_row("V Scroll");
        // Lines count from 1. The upper limit is raised to at least 1, so a field with nothing to
        // scroll has the valid range 1 to 1.
        const std::uint64_t first_line = 1, last_line = std::max<std::uint64_t>(1, field->maxscroll());
        std::uint64_t line = field->scroll();
        // At this speed, four pixels of dragging move one line. The conditions run left to right:
        // set_scroll is called only for a different line, and the bitmap is dropped only when it
        // returns true.
        if (ImGui::DragScalar("##vscroll", ImGuiDataType_U64, &line, 0.25f, &first_line, &last_line) &&
            line != field->scroll() && field->set_scroll(static_cast<double>(line)))
            pennon_display::invalidate_cached_bitmap(object);
        ImGui::SameLine();
        dimmed_label(fmt::format("(max {})", last_line));
        field_row("Autosize");
        auto mode = field->autosize();
        if (ImGui::BeginCombo("##autosize", kAutosizeNames[static_cast<std::size_t>(mode)])) {
            for (std::size_t i = 0; i < kAutosizeNames.size(); ++i)
                if (ImGui::Selectable(kAutosizeNames[i], static_cast<std::size_t>(mode) == i))
                    mode = static_cast<pennon_text::AutoSizeMode>(i);
            ImGui::EndCombo();
        }
        // The choice is applied after the popup has been drawn, and only if it differs, so picking
        // the current mode again costs no relayout.
        if (mode != field->autosize()) {
            field->set_autosize(mode);
            relayout(ctx, object, *field);
        }
        field_row("Max Chars");
        std::int32_t max_chars = field->max_chars();
        if (ImGui::DragInt("##max_chars", &max_chars, 0.25f) && max_chars != field->max_chars())
            field->set_max_chars(max_chars);
        field_row("Restrict");
        restrict_row(*field);
        field_row("Selection");
        selection_row(*field);
        field_row("Default Text Format");
        show_text_format_hover(field->spans().default_format());
        field_row("Style Sheet");
        // The second button is tried only when the first returns false, and "None" appears only
        // when both do.
        if (!show_avm1_style_sheet_button(ctx, messages, object) &&
            !show_avm2_style_sheet_button(ctx, messages, object))
            dimmed_label("None");
        // Measured afresh on every frame, below the rows that can change the layout, so width and
        // height reflect an edit made earlier in the same frame.
        const auto measured = [&] {
            ShownFieldFonts fonts(ctx, object);
            return field->measure_text(fonts.layout);
        }();
        field_row("Layout Debug Boxes");
        layout_debug_row(*field);
        field_row("Text Width");
        // Measurements are in twips, twenty to the pixel: 450 twips print as 22.5.
        label(fmt::format("{}", swf::Twips{measured.first}.to_pixels()));
        field_row("Text Height");
        label(fmt::format("{}", swf::Twips{measured.second}.to_pixels()));
        field_row("Actions");
        // Forces a relayout by hand, useful after rows such as "HTML" or "Condense White", which
        // change their flag without making one.
        if (ImGui::Button("Relayout")) relayout(ctx, object, *field);
        ImGui::EndTable();
    }
    show_edit_text_spans(*field);
    if (ImGui::CollapsingHeader("Layout")) show_edit_text_layout(*field, ctx, messages);
    // Drawn last, so after "Set" the span list and layout sections above show the new text from
    // the next frame on.
    html_section(window, ctx, object, *field);
}

}  // namespace pennon_debug_ui
