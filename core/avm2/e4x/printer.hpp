// The XML text of a node tree.
#pragma once

#include <cstdint>
#include <optional>

#include "core/avm2/e4x/node.hpp"

namespace pennon_core::avm2::e4x {

// The machine's XML settings that shape the text.
struct PrettyPrint {
    bool on = true;
    int indent = 2;
};

Text escape_element_value(const Text& s);
Text escape_attribute_value(const Text& s);

// Why a write ended.
enum class Written { Ok, TooDeep, TooLong, Refused };

// Asked before the text's buffer grows to `units` units, and with 0 every few
// thousand elements (whether the write may go on at all); false stops the
// write as Refused. Without a check the text grows as it needs.
struct Growth {
    bool (*check)(void* state, std::uint64_t units) = nullptr;
    void* state = nullptr;
};

// Appends the XML text of the tree to `out` (left partly written when the
// write stops).
Written write_xml_string(const Node& node, PrettyPrint settings, Text& out, const Growth& growth);

// The text, or absent when the tree is too deep to write (StackOverflowError)
// or the text would pass 2^31 - 1 units (`too_long` then says so).
std::optional<Text> try_to_xml_string(const Node& node, PrettyPrint settings, bool* too_long = nullptr);
// As above with a too-deep tree written as the empty text.
Text to_xml_string(const Node& node, PrettyPrint settings);

}  // namespace pennon_core::avm2::e4x
