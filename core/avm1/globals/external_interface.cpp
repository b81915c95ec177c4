// flash.external.ExternalInterface: calls to the host's provider and
// callbacks it may call, and the text helpers of the library movie's XML
// encoding of values.
#include <string>

#include "core/avm1/display_access.hpp"
#include "core/avm1/external_values.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/external_interface.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/script_values.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::external_interface {

namespace {

using pennon_wstr::WStr;
using pennon_wstr::WString;

enum ExternalInterfaceMember : uint16_t {
    kAvailable,
    kAddCallback,
    kCall,
    kEscapeXml,
    kUnescapeXml,
    kJsQuoteString,
    kInitJs,
    kObjectId,
    kAddCallbackStub,
    kEvalJs,
    kCallOut,
    kUseSetReturnValueHack,
};

constexpr const char* kEiNames[] = {"available",    "addCallback",    "call",     "_escapeXML",
                                    "_unescapeXML", "_jsQuoteString", "_initJS",  "_objectID",
                                    "_addCallback", "_evalJS",        "_callOut", "_useSetReturnValueHack"};

// Each (from, to) pair replaced over the whole text, one pair after another.
WString ei_replace_all(WStr text, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    WString cur = WString::from_wstr(text);
    for (const auto& [from_c, to_c] : pairs) {
        const WString from = WString::from_utf8(from_c);
        const WString to = WString::from_utf8(to_c);
        WString next;
        const WStr s = cur.as_wstr();
        uint32_t i = 0;
        while (i < s.len()) {
            bool match = i + from.len() <= s.len();
            for (uint32_t j = 0; match && j < from.len(); ++j) match = s.at(i + j) == from.at(j);
            if (match) {
                next.push_str(to.as_wstr());
                i += from.len();
            } else {
                next.push(s.at(i++));
            }
        }
        cur = std::move(next);
    }
    return cur;
}

Result<Value> ei_method(Activation& a, Object, std::span<const Value> args, uint16_t index) {
    auto* ctx = update_of(a);
    const bool available = ctx && ctx->root.external_interface.available();
    switch (index) {
        case kAvailable: return Value::boolean(available);
        case kAddCallback: {
            if (args.size() < 3 || !available) return Value::boolean(false);
            const AvmString name = PENNON_TRY(args[0].coerce_to_string(a));
            if (!args[2].is_object()) return Value::boolean(false);
            ctx->root.external_interface.add_callback(
                text_utf8(name.as_wstr()),
                pennon_core::Avm1Callback{to_script(args[1]), args[2].get_object().ptr().erase()});
            return Value::boolean(true);
        }
        case kCall: {
            if (!available) return Value::null();
            const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(a));
            std::vector<pennon_core::external::Value> values;
            for (size_t i = 1; i < args.size(); ++i)
                values.push_back(PENNON_TRY(pennon_core::external::from_avm1(a, args[i])));
            const auto provider = ctx->root.external_interface.provider;
            const auto answer = provider->call_method(*ctx, text_utf8(name.as_wstr()), values);
            return pennon_core::external::into_avm1(answer, a);
        }
        case kEscapeXml:
        case kUnescapeXml:
        case kJsQuoteString: {
            if (args.empty()) return Value::null();
            const AvmString text = PENNON_TRY(args[0].coerce_to_string(a));
            WString out;
            if (index == kEscapeXml)
                out = ei_replace_all(text.as_wstr(),
                                     {{"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&apos;"}, {"<", "&lt;"}, {">", "&gt;"}});
            else if (index == kUnescapeXml)
                out = ei_replace_all(text.as_wstr(),
                                     {{"&gt;", ">"}, {"&lt;", "<"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}});
            else out = ei_replace_all(text.as_wstr(), {{"\"", "\\\""}, {"\n", "\\n"}, {"\r", "\\r"}});
            if (out.is_empty()) return Value::null();
            return Value::string(AvmString::make(a.gc(), std::move(out)));
        }
        default: stub_method(a, "flash.external.ExternalInterface", kEiNames[index]); return Value();
    }
}

}  // namespace

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto method = [&](uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(ei_method, i), fn_proto, std::nullopt);
    };
    auto function = [&](uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(ei_method, i), fn_proto,
                                     Object::new_plain(mc, Value::object(t.object_proto)));
    };
    constexpr uint16_t fixed = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;
    const Object cls = t.cls("ExternalInterface");
    cls.add_property(mc, name("available"), method(kAvailable), std::nullopt, fixed | attr::VERSION_8);
    cls.define_value(mc, name("addCallback"), Value::object(function(kAddCallback)), fixed | attr::VERSION_8);
    cls.define_value(mc, name("call"), Value::object(function(kCall)), fixed);
    for (uint16_t i = kEscapeXml; i <= kUseSetReturnValueHack; ++i)
        cls.define_value(mc, name(kEiNames[i]), Value::object(method(i)), fixed | attr::VERSION_8);
}

}  // namespace pennon_core::avm1::globals::external_interface
