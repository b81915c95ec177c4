// flash.xml.XMLNode's static _escapeXML: the five markup characters of a
// text as entities.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/display/glue.hpp"

namespace pennon_avm2_flash {
namespace {

// One pass is the same as replacing "&" first and then the other four: only
// "&" can appear in what a replacement writes.
const char* xml_node_entity(std::uint16_t unit) noexcept {
    switch (unit) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        default: return nullptr;
    }
}

Result<Value> xml_node_escape(Context& cx, Value, Args args) {
    const avm2::AvmString text = ParametersExt(args).get_string(cx, 0);
    const pennon_wstr::WStr units = text.as_wstr();
    std::uint32_t first = 0;
    while (first < units.len() && !xml_node_entity(units.at(first))) ++first;
    if (first == units.len()) return Value::string(text);
    pennon_wstr::WString out;
    for (std::uint32_t i = 0; i < units.len(); ++i) {
        if (const char* entity = xml_node_entity(units.at(i))) out.push_utf8(entity);
        else out.push(units.at(i));
    }
    return string_value(cx, out.as_wstr());
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_xml_XMLNode::_escapeXML = &xml_node_escape;
}  // namespace pennon_core::avm2::natives
