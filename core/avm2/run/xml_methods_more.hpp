#pragma once
// More XML and XMLList methods: names and namespaces of nodes, inserting
// beside a child, replacing children, normalising, comments and processing
// instructions, `contains`, and the one-item forms of XMLList.
#include <span>

#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"

namespace pennon_core::avm2 {

// A value about to be inserted as a child: from SWF 21 on an XML node leaves
// its old parent first; before SWF 10 a value that is not XML is read as
// XML text, so markup in a string becomes nodes.
Result<Value> maybe_escape_child(Avm2& m, Value v);

// A name argument: a QName gives its name; undefined and null are #1010;
// other values by their text ("*", "@*", "@a", "a").
Result<Multiname> xml_name_arg(Avm2& m, Value v);
// An optional plus sign and ASCII digits, below 2^64: a child position.
std::optional<uint64_t> xml_index_name(const Multiname& n);

}  // namespace pennon_core::avm2
