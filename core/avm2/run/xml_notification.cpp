/*
 * Lets script install a function on an XML node and calls it when something at or below that node
 * changes. The two natives read and store the function in the node's notification field; the
 * trigger functions walk from the changed node up through its parents and call what they find.
 * Code that edits the tree calls the triggers, and the text overload first asks whether anyone
 * listens. The native tables at the end bind the two script methods.
 */
#include "core/avm2/run/xml_notification.hpp"

#include <array>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/xml_object.hpp"

namespace pennon_core::avm2 {

namespace {

const char* command_text(XmlNotification c) {
    switch (c) {
        case XmlNotification::AttributeAdded: return "attributeAdded";
        case XmlNotification::AttributeChanged: return "attributeChanged";
        case XmlNotification::AttributeRemoved: return "attributeRemoved";
        case XmlNotification::NodeAdded: return "nodeAdded";
        case XmlNotification::NodeRemoved: return "nodeRemoved";
        case XmlNotification::NodeChanged: return "nodeChanged";
        case XmlNotification::NamespaceSet: return "namespaceSet";
        case XmlNotification::NameSet: return "nameSet";
        case XmlNotification::TextSet: return "textSet";
    }
    return "";
}

// The node keeps the function as an erased pointer plus a kind byte. The unchecked downcast holds
// because set_notification takes both from one object, so the two must be stored together.
Object function_of(const e4x::Notification& n) {
    return Object{static_cast<ObjectKind>(n.object_kind), n.function.downcast_unchecked<ScriptObjectData>()};
}

Error not_xml() {
    return Error::make(ErrorClass::TypeError, 1034, {WStr::from_latin1("value"), WStr::from_latin1("XML")});
}

Result<Value> notification(Context& cx, Value self, std::span<const Value>) {
    (void)cx;
    if (!is_xml(self)) return fail(not_xml());
    const e4x::Node* node = xml_node(self.as_object());
    if (!node->notification) return Value::null();
    return Value::object(function_of(*node->notification));
}

Result<Value> set_notification(Context& cx, Value self, std::span<const Value> args) {
    if (!is_xml(self)) return fail(not_xml());
    Avm2& m = *cx.machine;
    XmlState& st = xml_state(m);
    // The flag lives in the machine's XmlState, so the warning is logged once per state, not once
    // per call.
    if (!st.set_notification_used) {
        st.set_notification_used = true;
        const char* line = "Encountered stub: AVM2 XML.setNotification()";
        if (m.events.host) m.events.host->log(pennon::log::Level::Warn, line);
        else PENNON_WARN("pennon_core::stub", "{}", line);
    }
    // A missing argument or a value that is not an object leaves n empty, and that empty value is
    // what the node is given.
    const Value f = args.empty() ? Value::null() : args[0];
    std::optional<e4x::Notification> n;
    if (f.is_object()) n = e4x::Notification{f.as_object().ptr.erase(), static_cast<uint8_t>(f.as_object().kind)};
    e4x::set_notification(xml_node(self.as_object()), n);
    return Value::undefined();
}

}  // namespace

// The step count ends the walk after kMaxTreeHeight + 1 nodes, however long the parent chain is.
bool xml_notification_heard(const e4x::Node* node) noexcept {
    uint32_t steps = 0;
    for (const e4x::Node* n = node; n && steps <= e4x::kMaxTreeHeight; n = n->parent, ++steps)
        if (n->notification) return true;
    return false;
}

void xml_trigger_notification(Avm2& m, Object target, XmlNotification command, Value value, Value detail) {
    const Value command_value = Value::string(AvmString::new_ascii_static(m.cx.mc(), command_text(command)));
    uint32_t steps = 0;
    // The parent is read after the call returns, so a function that moves the node changes which
    // ancestors are visited next. The first argument differs for each listener, while target stays
    // the changed object.
    for (e4x::Node* n = xml_node(target); n && steps <= e4x::kMaxTreeHeight; n = n->parent, ++steps) {
        if (!n->notification) continue;
        const Object f = function_of(*n->notification);
        const std::array<Value, 5> args = {Value::object(new_xml(m, n)), command_value, Value::object(target), value,
                                           detail};
        // What the function answers or throws does not reach the change.
        (void)call_value(m, Value::object(f), Value::null(), std::span<const Value>(args));
    }
}

void xml_trigger_notification(Avm2& m, Object target, XmlNotification command, const e4x::Text& value,
                              const e4x::Text& detail) {
    // Strings are built from the two texts after this test, so an unheard change makes none.
    if (!xml_notification_heard(xml_node(target))) return;
    xml_trigger_notification(m, target, command, Value::string(from_text(m, value)),
                             Value::string(from_text(m, detail)));
}
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const NativeMethod XML::AS3_notification = &notification;
const NativeMethod XML::AS3_setNotification = &set_notification;
}  // namespace pennon_core::avm2::natives
