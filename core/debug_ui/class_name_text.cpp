/*
 * Turns a class's name into UTF-8 by taking the wide form used in error messages and converting it
 * lossily.
 */
#include "core/debug_ui/class_name_text.hpp"

#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

std::string class_text_utf8(pennon_wstr::WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

std::string class_display_name(pennon_gc::Mutation& mc, pennon_core::avm2::Class cls) {
    return class_text_utf8(cls->name.to_qualified_name_err_message(mc).as_wstr());
}

}  // namespace pennon_debug_ui
