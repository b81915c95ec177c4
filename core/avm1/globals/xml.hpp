#pragma once
// XMLNode and XML: the script views of the node tree (core/avm1/xml_node.hpp),
// the document's parse with its status codes, and loading.
#include <optional>
#include <string>

#include "core/avm1/globals/classes.hpp"
#include "core/avm1/xml_node.hpp"

namespace pennon_core::avm1::globals::xml {

Result<Value> node_constructor(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> document_constructor(Activation& activation, Object this_obj, std::span<const Value> args);

// Parses text into the document's root; the parser's complaint when it
// stopped on one (the status says which).
Result<std::optional<std::string>> parse(Activation& activation, XmlDocument doc, pennon_wstr::WStr text,
                                         bool ignore_white);

// The document's declarations and its root's serialisation.
Result<pennon_wstr::WString> document_to_string(Activation& activation, XmlDocument doc);

}  // namespace pennon_core::avm1::globals::xml
