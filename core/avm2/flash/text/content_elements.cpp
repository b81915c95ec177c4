// flash.text.engine's content elements: a text element's String, a group's
// list of elements, and the splice both group methods share. A group never
// takes an element whose subtree holds the group itself, so that the text of
// a group and the content walk always end.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/text/engine_records.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vector_object.hpp"

namespace pennon_avm2_flash::engine {

namespace {

// A content element's text, none for null. A group folds its children's
// texts from none: a text is appended (or starts the result), a child
// without text leaves a non-empty result and turns an empty one into none.
std::optional<pennon_wstr::WString> element_text_of(const avm2::Object element) {
    const auto& r = avm2::payload_of<ContentElementRecord>(element);
    switch (r.kind) {
        case ContentKind::Text:
            // A text that is unset or holds something other than a string counts as no text, which
            // the group fold treats differently from an empty string.
            if (r.text && r.text->is_string()) return pennon_wstr::WString::from_wstr(r.text->as_string().as_wstr());
            return std::nullopt;
        // A graphic contributes an empty string, not none, so a group holding just a graphic has
        // the text "".
        case ContentKind::Graphic: return pennon_wstr::WString{};
        case ContentKind::Group: {
            // Traced: "a", no text, "b" gives "ab", since the gap leaves "a" alone. A graphic
            // followed by a child without text goes from "" back to none, and a later "b" then
            // starts the result afresh.
            std::optional<pennon_wstr::WString> out;
            for (const auto& c : r.children) {
                auto t = element_text_of(c);
                if (t) {
                    if (out) out->push_str(t->as_wstr());
                    else out = std::move(t);
                } else if (out && out->is_empty()) {
                    out.reset();
                }
            }
            return out;
        }
        case ContentKind::Uninitialised: break;
    }
    return std::nullopt;
}

// Whether `needle` is `root` or lies anywhere inside it.
bool subtree_holds(avm2::Object root, avm2::Object needle) {
    // An element counts as part of its own subtree, which is what stops a group from being put
    // directly into itself.
    if (root == needle) return true;
    const auto& r = avm2::payload_of<ContentElementRecord>(root);
    if (r.kind != ContentKind::Group) return false;
    // The recursion ends because replace_elements_impl refuses every insertion that would close a
    // cycle; code that fills children by another route has to keep that rule.
    for (const auto& c : r.children)
        if (subtree_holds(c, needle)) return true;
    return false;
}

}  // namespace

// A text element hands back its stored value as it is, or null when unset. Other kinds get a
// string built from the fold, with null standing for none, so a script can tell a group without
// text from one whose text is empty.
Value element_text(Context& cx, avm2::Object element) {
    const auto& r = avm2::payload_of<ContentElementRecord>(element);
    if (r.kind == ContentKind::Text) return r.text ? *r.text : Value::null();
    const auto text = element_text_of(element);
    return text ? string_value(cx, text->as_wstr()) : Value::null();
}

// The vector's class is the Vector class applied to ContentElement, and value_type has to name
// that same element class. An empty span still gives a vector, of length zero, not null.
Result<Value> new_element_vector(Context& cx, std::span<const avm2::Object> items) {
    auto element = PENNON_TRY(
        avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_text_engine_ContentElement));
    auto cls = PENNON_TRY(avm2::vector_application(
        *cx.machine, avm2::ClassObject{cx.system_classes.get(avm2::SystemClass::Vector)}, element));
    avm2::VectorStorage storage;
    storage.value_type = element;
    for (const auto& o : items) storage.storage.push_back(Value::object(o));
    return Value::object(avm2::vector_from_storage(cx, cls, std::move(storage)));
}

namespace {

// One instantiation serves each element class, fixing the kind that the other functions here
// branch on. Until it has run, a record of kind Uninitialised has no text and is refused as a
// child.
template <ContentKind Kind>
Result<Value> init_element(Context& cx, Value self, Args) {
    if (!content_of(self)) return Value::undefined();
    auto& r = record_mut<ContentElementRecord>(cx, self.as_object());
    r.kind = Kind;
    // Running init again starts the element over: text and children from before are dropped.
    r.text.reset();
    r.children.clear();
    return Value::undefined();
}

// When the argument yields no string, the field is emptied and element_text then answers null. On
// a receiver that is not a text element the call does nothing.
Result<Value> set_element_text(Context& cx, Value self, Args args) {
    const auto* r = content_of(self);
    if (!r || r->kind != ContentKind::Text) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    record_mut<ContentElementRecord>(cx, self.as_object()).text =
        s ? std::optional<Value>(Value::string(*s)) : std::nullopt;
    return Value::undefined();
}

// Null covers both a value that is no content element and one of another kind, so callers need a
// single check before they use the children.
const ContentElementRecord* group_of(Value self) {
    const auto* r = content_of(self);
    return r && r->kind == ContentKind::Group ? r : nullptr;
}

Result<Value> element_count(Context&, Value self, Args) {
    const auto* g = group_of(self);
    if (!g) return Value::undefined();
    return Value::integer(static_cast<std::int32_t>(g->children.size()));
}

Result<Value> get_element_at(Context&, Value self, Args args) {
    const auto* g = group_of(self);
    if (!g) return Value::undefined();
    const std::int32_t i = ParametersExt(args).get_i32(0);
    // Valid indexes run from 0 to size - 1: with three children, both -1 and 3 are range errors.
    if (i < 0 || static_cast<std::size_t>(i) >= g->children.size()) return avm2::fail(text_range_error());
    return Value::object(g->children[static_cast<std::size_t>(i)]);
}

// The splice of setElements and replaceElements: checks everything first, so
// that a refusal leaves the group as it was.
Result<Value> replace_elements_impl(Context& cx, avm2::Object group, std::size_t begin, std::size_t end,
                                    std::optional<avm2::Object> elements) {
    const auto& g = avm2::payload_of<ContentElementRecord>(group);
    const std::size_t n = g.children.size();
    // An empty range is allowed, even at the very end: begin and end both equal to n append.
    if (begin > n || end > n || begin > end) return avm2::fail(text_range_error());
    std::vector<avm2::Object> added;
    // With no elements, or an object that is not a Vector, nothing is added and the call just
    // removes the range.
    if (elements && elements->kind == avm2::ObjectKind::VectorObject) {
        // The values are copied out, so the borrow of the vector's storage lasts for this
        // statement only.
        const std::vector<Value> values = avm2::vector_data(*elements).vector.borrow()->storage;
        for (const Value& v : values) {
            const auto* e = content_of(v);
            // One bad entry refuses the whole call. The subtree check looks for the target group
            // inside the new element: if A already holds B, adding A to B fails here.
            if (!e || e->kind == ContentKind::Uninitialised || subtree_holds(v.as_object(), group))
                return avm2::fail(text_param_error());
            added.push_back(v.as_object());
        }
    }
    auto& w = record_mut<ContentElementRecord>(cx, group);
    // The outgoing children are copied before the erase, as they are the call's result. With a, b,
    // c, d, a range of 1 to 3 and x added, b and c are returned and the group becomes a, x, d.
    std::vector<avm2::Object> removed(w.children.begin() + static_cast<std::ptrdiff_t>(begin),
                                      w.children.begin() + static_cast<std::ptrdiff_t>(end));
    w.children.erase(w.children.begin() + static_cast<std::ptrdiff_t>(begin),
                     w.children.begin() + static_cast<std::ptrdiff_t>(end));
    // begin() is taken anew because the erase invalidated iterators from the range onwards; the
    // index itself still marks the gap.
    w.children.insert(w.children.begin() + static_cast<std::ptrdiff_t>(begin), added.begin(), added.end());
    return new_element_vector(cx, removed);
}

Result<Value> set_elements(Context& cx, Value self, Args args) {
    const auto* g = group_of(self);
    if (!g) return Value::undefined();
    // The range is the whole list, so a call without elements empties the group. The vector of
    // removed children is dropped and only an error is passed on.
    auto r = replace_elements_impl(cx, self.as_object(), 0, g->children.size(), ParametersExt(args).try_get_object(0));
    if (!r) return r;
    return Value::undefined();
}

Result<Value> replace_elements(Context& cx, Value self, Args args) {
    if (!group_of(self)) return Value::undefined();
    const ParametersExt p(args);
    const std::int32_t begin = p.get_i32(0), end = p.get_i32(1);
    const auto elements = p.try_get_object(2);
    // Negative indexes are refused while still signed, ahead of the cast to size_t, and ahead of
    // the shortcut below, so -1, -1 without elements is a range error and not null.
    if (begin < 0 || end < 0) return avm2::fail(text_range_error());
    // Nothing to remove and nothing given answers null. An empty Vector takes the full path
    // instead and gets an empty vector back.
    if (begin == end && !elements) return Value::null();
    return replace_elements_impl(cx, self.as_object(), static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
                                 elements);
}

}  // namespace

}  // namespace pennon_avm2_flash::engine

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
using namespace pennon_avm2_flash::engine;
const NativeMethod flash_text_engine_GraphicElement::init = &init_element<ContentKind::Graphic>;
const NativeMethod flash_text_engine_GroupElement::init = &init_element<ContentKind::Group>;
const NativeMethod flash_text_engine_GroupElement::get_elementCount = &element_count;
const NativeMethod flash_text_engine_GroupElement::getElementAt = &get_element_at;
const NativeMethod flash_text_engine_GroupElement::setElements = &set_elements;
const NativeMethod flash_text_engine_GroupElement::replaceElements = &replace_elements;
const NativeMethod flash_text_engine_TextElement::init = &init_element<ContentKind::Text>;
const NativeMethod flash_text_engine_TextElement::set_text = &set_element_text;
}  // namespace pennon_core::avm2::natives
