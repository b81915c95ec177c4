// XML: the document object over its root node, the parse with its status
// codes, the declarations, the id map, and loading through the form-loading
// future.
#include "core/avm1/globals/xml.hpp"
#include "wstr/ops.hpp"

#include "base/log.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/data_loads.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/xml_reader.hpp"

namespace pennon_core::avm1::globals::xml {

namespace {

using pennon_wstr::WStr;
using pennon_wstr::WString;
namespace xn = pennon_core::avm1::xml_node;
namespace xr = pennon_core::avm1::xml_reader;

// Backs a script XML object with a collected document record: a root node, a status number, two
// declaration strings and an id map. The constructor and parseXML both hand text to parse, which
// pulls events from the reader and grows the tree under the root with a stack of open elements.
// load and sendAndLoad just start a request; onData turns received text into a tree by calling
// parseXML, setting loaded and calling onLoad by name on the object, so script replacements take
// effect. Natives wrapped in on_document run only when the object carries a document.
constexpr const char* kXmlTarget = "pennon_core::avm1::globals::xml";

// Each byte becomes one character, with no UTF-8 decoding, so an é stored as the two bytes C3 A9
// comes out as two characters.
AvmString xml_bytes_as_latin1(Activation& a, std::string_view prefix, std::string_view body, std::string_view suffix) {
    WString s;
    for (std::string_view part : {prefix, body, suffix})
        for (char c : part) s.push_byte(static_cast<uint8_t>(c));
    return AvmString::make(a.gc(), std::move(s));
}

// A text run becomes a node unless it is empty, or blank under ignoreWhite.
void xml_add_text(Activation& a, XmlNode parent, WString&& text, bool ignore_white) {
    if (text.is_empty()) return;
    // Callers unescape ordinary text before this test, and CDATA goes through it too, so a blank
    // CDATA section is also dropped under ignoreWhite.
    if (ignore_white && xr::is_blank(text.as_wstr())) return;
    const XmlNode node = xn::make(a.gc(), kXmlText, AvmString::make(a.gc(), std::move(text)));
    xn::insert_child(a.gc(), parent, parent->children.size(), node);
}

// The property is looked up for each parse, so a script's change counts from the next one. A
// missing property means false, and the conversion to a boolean follows the movie's SWF version.
Result<bool> xml_ignore_white(Activation& a, Object this_obj) {
    const auto v = PENNON_TRY(this_obj.get_opt(AvmString::new_ascii_static(a.gc(), "ignoreWhite"), a, false));
    return v && v->as_bool(a.swf_version());
}

// Two kinds of failure are kept apart: a complaint about the text is logged and the caller carries
// on, while an error in the Result goes up to the caller.
Result<void> xml_parse_logged(Activation& a, XmlDocument doc, WStr text, bool ignore_white) {
    const auto problem = PENNON_TRY(parse(a, doc, text, ignore_white));
    if (problem) PENNON_WARN(kXmlTarget, "XML parsing error: {}", *problem);
    return {};
}

Value xml_string_or_undefined(AvmString s) { return s ? Value::string(s) : Value(); }

// The loader supplies the body and the target receives the data; for load they are the same
// object. Without send this is a plain GET. With send it is a POST of the loader's root, written
// without the XML declaration or doctype, which document_to_string alone adds.
Result<Value> xml_fetch(Activation& a, Object loader, Object target, AvmString url, bool send) {
    pennon_core::Request request = pennon_core::Request::get(text_utf8(url.as_wstr()));
    if (send) {
        const auto doc = xn::document_of(loader);
        WString body;
        PENNON_TRY_VOID(xn::write_node_to_string(a, (*doc)->root, body));
        const std::string utf8 = text_utf8(body.as_wstr());
        request.method = pennon_core::NavigationMethod::Post;
        request.body = std::make_pair(std::vector<uint8_t>(utf8.begin(), utf8.end()),
                                      std::string("application/x-www-form-urlencoded"));
    }
    PENNON_TRY_VOID(data_loads::reset_load_state(a, loader));
    data_loads::start_form_load(a, target, std::move(request));
    return Value();
}

AvmString key(Activation& a, const char* n) { return AvmString::new_ascii_static(a.gc(), n); }

// getBytesLoaded and getBytesTotal: the own property of that figure.
template <const char* Property>
Result<Value> xml_figure(Activation& a, Object this_obj, std::span<const Value>) {
    const auto v = PENNON_TRY(this_obj.get_opt(key(a, Property), a, false));
    // A figure that has not been set gives undefined rather than 0.
    return v.value_or(Value());
}

// These are named arrays because a string literal cannot be a pointer template argument, which
// xml_figure needs.
constexpr char kBytesLoaded[] = "_bytesLoaded";
constexpr char kBytesTotal[] = "_bytesTotal";

Result<Value> xml_on_data(Activation& a, Object this_obj, std::span<const Value> args) {
    if (given(args, 0)) {
        const AvmString text = PENNON_TRY(args[0].coerce_to_string(a));
        const Value t = Value::string(text);
        PENNON_TRY(this_obj.call_method(key(a, "parseXML"), std::span<const Value>(&t, 1), a, CallReason::Special));
        // Set before onLoad runs, so that the handler already sees loaded as true. An error in any
        // step returns at once and onLoad is not called.
        PENNON_TRY_VOID(this_obj.set(key(a, "loaded"), Value::boolean(true), a));
        const Value ok = Value::boolean(true);
        // With the default parseXML, text that stops the parser still gets here, because the
        // complaint is only logged; true means that text arrived.
        PENNON_TRY(this_obj.call_method(key(a, "onLoad"), std::span<const Value>(&ok, 1), a, CallReason::Special));
    } else {
        // No text means that the load failed: the tree and loaded stay as they were.
        const Value failed = Value::boolean(false);
        PENNON_TRY(this_obj.call_method(key(a, "onLoad"), std::span<const Value>(&failed, 1), a, CallReason::Special));
    }
    return Value();
}

using DocumentNative = Result<Value> (*)(Activation&, Object, XmlDocument, std::span<const Value>);

// A member of a document: undefined (load: false) on other objects.
template <DocumentNative F, bool FalseOtherwise = false>
Result<Value> on_document(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto doc = xn::document_of(this_obj);
    if (!doc) return FalseOtherwise ? Value::boolean(false) : Value();
    return F(a, this_obj, *doc, args);
}

// The new node has no parent until a script inserts it. Without an argument no node is made.
template <uint8_t Kind>
Result<Value> xml_create(Activation& a, Object, XmlDocument, std::span<const Value> args) {
    if (args.empty()) return Value();
    const AvmString s = PENNON_TRY(args[0].coerce_to_string(a));
    const XmlNode n = xn::make(a.gc(), Kind, s);
    return Value::object(xn::script_object(a, n));
}

Result<Value> xml_parse_xml(Activation& a, Object this_obj, XmlDocument doc, std::span<const Value> args) {
    // The old children go before the argument check, so parseXML() with no argument leaves an
    // empty document. The id map and the declarations are not cleared here; they carry over until
    // the new text sets them again. The loop ends because remove_node takes the node out of the
    // root's list.
    const XmlNode root = doc->root;
    while (!root->children.empty()) xn::remove_node(a.gc(), root->children.back());
    if (args.empty()) return Value();
    const AvmString text = PENNON_TRY(args[0].coerce_to_string(a));
    const bool ignore_white = PENNON_TRY(xml_ignore_white(a, this_obj));
    PENNON_TRY_VOID(xml_parse_logged(a, doc, text.as_wstr(), ignore_white));
    return Value();
}

Result<Value> xml_load(Activation& a, Object this_obj, XmlDocument, std::span<const Value> args) {
    // An explicit null answers false with no request, while a call with no argument goes on to
    // load.
    if (args.empty() ? false : args[0].is_null()) return Value::boolean(false);
    const AvmString url = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    PENNON_TRY(xml_fetch(a, this_obj, this_obj, url, false));
    // True says that the load was started; whether data came is told later through onData and
    // onLoad.
    return Value::boolean(true);
}

Result<Value> xml_send_and_load(Activation& a, Object this_obj, XmlDocument, std::span<const Value> args) {
    // Both the address and a target object are needed, otherwise nothing is sent. The target may
    // be any object, as it is not checked for a document.
    if (args.size() < 2 || args[0].is_null() || !args[1].is_object()) return Value();
    const AvmString url = PENNON_TRY(args[0].coerce_to_string(a));
    return xml_fetch(a, this_obj, args[1].get_object(), url, true);
}

Result<Value> xml_doc_type_decl(Activation&, Object, XmlDocument doc, std::span<const Value>) {
    return xml_string_or_undefined(doc->doctype);
}

Result<Value> xml_status(Activation&, Object, XmlDocument doc, std::span<const Value>) {
    return Value::number(doc->status);
}

Result<Value> xml_get_xml_decl(Activation&, Object, XmlDocument doc, std::span<const Value>) {
    return xml_string_or_undefined(doc->xml_decl);
}

Result<Value> xml_set_xml_decl(Activation& a, Object, XmlDocument doc, std::span<const Value> args) {
    AvmString decl;
    // A missing, null or undefined argument leaves decl unset, which clears the declaration, and
    // the getter then gives undefined. Other text is stored without a check and written out as it
    // stands by document_to_string.
    if (!args.empty() && !args[0].is_nullish()) decl = PENNON_TRY(args[0].coerce_to_string(a));
    doc.write(a.gc()).xml_decl = decl;
    return Value();
}

Result<Value> xml_id_map(Activation&, Object, XmlDocument doc, std::span<const Value>) {
    // This is the map that parse writes to, not a copy, so a script holding it sees the ids of
    // later parses.
    return Value::object(doc->id_map);
}

}  // namespace

// Adds to whatever the root already holds, so a caller that wants a fresh tree must empty it
// first, as parseXML does. The optional string is the complaint, empty when there is none. Nodes
// built before a complaint stay in the tree.
Result<std::optional<std::string>> parse(Activation& a, XmlDocument doc, WStr text, bool ignore_white) {
    auto& mc = a.gc();
    const std::string utf8 = text_utf8(text);
    doc.write(mc).status = 0;
    // The elements still open, innermost last. The root sits at the bottom and is never popped, so
    // back() is valid throughout and a size of 1 means that no element is open.
    std::vector<XmlNode> open{doc->root};
    auto fail = [&](int8_t status, std::string why) -> Result<std::optional<std::string>> {
        doc.write(mc).status = status;
        return std::optional<std::string>(std::move(why));
    };
    xr::Reader reader(utf8);
    std::vector<xr::Attribute> attrs;
    std::string why;
    while (true) {
        const xr::Event e = reader.next();
        switch (e.kind) {
            case xr::Event::Kind::Start:
            case xr::Event::Kind::Empty: {
                if (!xr::parse_attributes(reader.attribute_text(), attrs, why)) return std::optional<std::string>(why);
                const XmlNode node = xn::make(mc, kXmlElement, AvmString::new_utf8(mc, e.text));
                // Walks backwards so that the attribute written first is defined last: for a="1"
                // a="2" the order is 2, then 1.
                for (size_t i = attrs.size(); i-- > 0;) {
                    const AvmString value = AvmString::make(mc, xr::unescape_text(attrs[i].raw_value));
                    node->attributes.define_value(mc, AvmString::new_utf8(mc, attrs[i].name), Value::string(value), 0);
                    // The key is the unescaped value, and the name must be exactly "id" in lower
                    // case. A later element with the same id is defined over the earlier one.
                    if (attrs[i].name == "id")
                        doc->id_map.define_value(mc, value, Value::object(xn::script_object(a, node)), 0);
                }
                // The node is attached before it is pushed; the other way round, back() would be
                // the node itself.
                xn::insert_child(mc, open.back(), open.back()->children.size(), node);
                // An empty element has no end tag to pop it, so it must not go on the stack.
                if (e.kind == xr::Event::Kind::Start) open.push_back(node);
                break;
            }
            case xr::Event::Kind::End: {
                const WString name = WString::from_utf8(e.text);
                if (open.size() == 1) return fail(-10, "end tag </" + std::string(e.text) + "> with no element open");
                if (open.back()->value.as_wstr() == name.as_wstr()) {
                    open.pop_back();
                    break;
                }
                const std::string expected = text_utf8(open.back()->value.as_wstr());
                // An end tag that fits the enclosing element means the inner one was left open:
                // <a><b></a> has root, a, b on the stack, a matches, status -9. For <a><b><c></a>
                // the enclosing element is b, so the status is -10. The size test keeps the
                // nameless root out of the comparison, so <a></b> is also -10.
                if (open.size() >= 3 && open[open.size() - 2]->value.as_wstr() == name.as_wstr())
                    return fail(-9, "expected </" + expected + ">, found </" + std::string(e.text) + ">");
                return fail(-10, "expected </" + expected + ">, found </" + std::string(e.text) + ">");
            }
            case xr::Event::Kind::Text: xml_add_text(a, open.back(), xr::unescape_text(e.text), ignore_white); break;
            // CDATA is taken as written, without unescaping: &amp; stays five characters here but
            // becomes one in ordinary text.
            case xr::Event::Kind::CData: xml_add_text(a, open.back(), WString::from_utf8(e.text), ignore_white); break;
            case xr::Event::Kind::Declaration:
                // A later declaration replaces an earlier one, and neither becomes a node; the
                // same goes for the doctype.
                doc.write(mc).xml_decl = xml_bytes_as_latin1(a, "<?", e.text, "?>");
                break;
            case xr::Event::Kind::DocType:
                doc.write(mc).doctype = xml_bytes_as_latin1(a, "<!DOCTYPE ", e.text, ">");
                break;
            case xr::Event::Kind::Skipped: break;
            case xr::Event::Kind::Error: return fail(e.malformed ? -6 : -7, e.error);
            case xr::Event::Kind::Eof: {
                // Text that ends inside an element, such as <a> alone, sets the status but returns
                // no complaint, so nothing is logged.
                if (open.size() > 1) doc.write(mc).status = -9;
                // A script may already hold the root's childNodes array; this brings it into line
                // once the tree is complete.
                PENNON_TRY_VOID(xn::refresh_cached_child_nodes(a, doc->root));
                return std::optional<std::string>();
            }
        }
    }
}

Result<WString> document_to_string(Activation& a, XmlDocument doc) {
    WString out;
    if (doc->xml_decl) out.push_str(doc->xml_decl.as_wstr());
    // Text that would pass the longest string ends where it would pass it.
    if (doc->doctype && uint64_t{out.len()} + doc->doctype.len() > pennon_wstr::WStr::MAX_LEN) return out;
    // The length test above adds in 64 bits, so the sum cannot wrap, and this append is known to
    // fit.
    if (doc->doctype) out.push_str(doc->doctype.as_wstr());
    PENNON_TRY_VOID(xn::write_node_to_string(a, doc->root, out));
    return out;
}

Result<Value> document_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    auto& mc = a.gc();
    // The root is an element without a name, which is why nodeName gives null for it.
    const XmlNode root = xn::make(mc, kXmlElement, AvmString());
    XmlDocumentData data;
    data.root = root;
    data.id_map = Object::new_without_proto(mc);
    const XmlDocument doc = mc.alloc<XmlDocumentData>(std::move(data));
    // When the object does not take the handle, it is returned without a document and any text
    // argument is left unparsed.
    if (!this_obj.set_native(mc, NativeObject::with_handle(NativeObject::Kind::Xml, doc.erase())))
        return Value::object(this_obj);
    // The XML object itself stands for the root, so parentNode of a top-level node can lead back
    // to it. This must be set before parsing or any script access to the tree.
    root.write(mc).script_object = this_obj;
    if (args.empty()) return Value::object(this_obj);
    const AvmString text = PENNON_TRY(args[0].coerce_to_string(a));
    const bool ignore_white = PENNON_TRY(xml_ignore_white(a, this_obj));
    PENNON_TRY_VOID(xml_parse_logged(a, doc, text.as_wstr(), ignore_white));
    return Value::object(this_obj);
}

namespace {

// onData and the two byte counts are not wrapped in on_document, so they work on objects without a
// document. ignoreWhite is a plain property that xml_ignore_white reads back by name.
constexpr Member kMembers[] = {
    method("createElement", on_document<xml_create<kXmlElement>>, 0),
    method("createTextNode", on_document<xml_create<kXmlText>>, 0),
    method("parseXML", on_document<xml_parse_xml>, 0),
    method("load", on_document<xml_load, true>, 0),
    method("sendAndLoad", on_document<xml_send_and_load>, 0),
    method("onData", xml_on_data, 0),
    method("getBytesLoaded", xml_figure<kBytesLoaded>, 0),
    method("getBytesTotal", xml_figure<kBytesTotal>, 0),
    constant_text("contentType", "application/x-www-form-urlencoded", attr::READ_ONLY),
    getter("docTypeDecl", on_document<xml_doc_type_decl>, attr::READ_ONLY),
    constant_bool("ignoreWhite", false, 0),
    getter("status", on_document<xml_status>, 0),
    getter("xmlDecl", on_document<xml_get_xml_decl>, 0),
    setter("xmlDecl", on_document<xml_set_xml_decl>),
    getter("idMap", on_document<xml_id_map>, 0),
};

}  // namespace

// Calling XML() as a plain function does not run the constructor, unlike XMLNode, which uses one
// native for both.
constexpr ClassBinding document_binding{
    .name = "XML", .call = empty_native, .construct = document_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::xml
