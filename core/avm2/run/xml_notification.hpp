#pragma once
// Notification functions on XML nodes: setNotification and notification, and
// the calls made to them when an attribute or a node is added, changed or
// removed, a node renamed or a text set.
#include <cstdint>
#include <span>

#include "core/avm2/e4x/node.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {

// The command passed as the second argument; in this order.
enum class XmlNotification : uint8_t {
    AttributeAdded,
    AttributeChanged,
    AttributeRemoved,
    NodeAdded,
    NodeRemoved,
    NodeChanged,
    NameSet,
    NamespaceSet,
    TextSet
};

// Whether the node or an ancestor has a function installed: callers that
// must make the values they send ask first, so that changes nobody hears
// allocate nothing.
bool xml_notification_heard(const e4x::Node* node) noexcept;

// Calls the function installed on the node of `target` and then on each of its
// ancestors that has one, with (an XML object for that node, the command,
// target, value, detail). Results and errors of the calls are dropped.
void xml_trigger_notification(Avm2& m, Object target, XmlNotification command, Value value, Value detail);
void xml_trigger_notification(Avm2& m, Object target, XmlNotification command, const e4x::Text& value,
                              const e4x::Text& detail);

}  // namespace pennon_core::avm2
