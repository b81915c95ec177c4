#pragma once
// The text field tab's read-only sections: the spans of its rich text, and
// the layout view (the layout's bounds, each line with its boxes, fonts and
// characters).
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/text/edit_text.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// The "Span List" section.
void show_edit_text_spans(const pennon_text::EditTextData& field);
// The body of the "Layout" section.
void show_edit_text_layout(const pennon_text::EditTextData& field, pennon_core::UpdateContext& ctx,
                           std::vector<pennon_core::Message>& messages);
void show_edit_text_layout_line(const pennon_text::LayoutLine& line, pennon_wstr::WStr text,
                                pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages);
void show_edit_text_layout_box(const pennon_text::LayoutBox& box, pennon_wstr::WStr text,
                               pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages);
void show_edit_text_layout_characters(const pennon_text::LayoutLine& line, pennon_wstr::WStr text,
                                      pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui
