#pragma once
// What editing and the mouse ask of the player around a text field: the
// scripts' events, the clipboard, the variable binding and the change
// notification, and redrawing. Text fields stay free of the script machines;
// the player's text-field glue implements this for one field at a time.
#include <string>

#include "wstr/common.hpp"

namespace pennon_text {

class EditHost {
public:
    virtual ~EditHost() = default;
    // The "textInput" TextEvent to the field's AS3 object, if it has one;
    // false when a listener cancelled it.
    virtual bool text_input_event(pennon_wstr::WStr /*text*/) { return true; }
    virtual bool clipboard_available() { return false; }
    virtual std::string clipboard_content() { return {}; }
    virtual void set_clipboard_content(std::string /*utf8*/) {}
    // The user changed the text: the bound variable, then onChanged or "change".
    virtual void text_changed() {}
    // Something drawn changed: the cached bitmaps of the field and its ancestors.
    virtual void invalidate_cached_bitmap() {}
};

}  // namespace pennon_text
