#pragma once
// What the AVM2 windows show of one value: a snapshot holding only owned
// texts and handles, so it can be drawn frames after it was read (the
// properties panel keeps getter results). The snapshot is taken inside an
// update and drawn with nothing but the GUI; both are defined with the
// windows (core/debug_ui/avm2_value_widget.cpp), which know the machine.
#include <string>
#include <variant>
#include <vector>

#include "core/debug/debug_handle.hpp"
#include "core/debug/debug_message.hpp"

namespace pennon_core {

struct UpdateContext;
namespace avm2 {
class Value;
class Error;
}  // namespace avm2

class ValueWidget {
public:
    // A string: a read-only field.
    struct String {
        std::string text;
    };
    // An object: a button naming it that opens its window.
    struct Object {
        std::string name;
        AVM2ObjectHandle handle;
    };
    // Undefined, null, booleans and numbers: a label.
    struct Other {
        std::string text;
    };
    using Alternative = std::variant<String, Object, Other>;

    static ValueWidget make(UpdateContext& ctx, const avm2::Value& value);
    // May push one OpenAvm2ObjectWindow.
    void show(std::vector<Message>& messages) const;

    const Alternative& alternative() const noexcept { return alternative_; }

private:
    explicit ValueWidget(Alternative a) : alternative_(std::move(a)) {}
    Alternative alternative_;
};

// A value, or the debug text of the error an operation (a getter) raised.
class ValueResultWidget {
public:
    struct ErrorText {
        std::string text;
    };
    using Alternative = std::variant<ValueWidget, ErrorText>;

    static ValueResultWidget make(UpdateContext& ctx, const avm2::Value& value);
    static ValueResultWidget make_error(avm2::Error error);
    void show(std::vector<Message>& messages) const;

    const Alternative& alternative() const noexcept { return alternative_; }

private:
    explicit ValueResultWidget(Alternative a) : alternative_(std::move(a)) {}
    Alternative alternative_;
};

}  // namespace pennon_core
