/*
 * Makes the script objects of the runtime's service classes in the state they have before a
 * constructor runs. Most allocators go through one template that joins the class's base parts to a
 * payload, whose starting values come from the member initialisers in the header. A few need more:
 * the caller's movie found on the call stack, a reference back to the object itself, or a
 * separately allocated record. The refusing ones allocate nothing and return an error the script
 * can see.
 */
#include "core/avm2/service_allocators.hpp"

#include "core/avm2/call_stack.hpp"

namespace pennon_core::avm2 {

namespace {

// The kind and P must agree: payload_of later casts to PayloadObjectData<P> without a check, so a
// mismatched pair would read the wrong layout. With no payload argument P must be named by the
// caller and is value-initialised; otherwise it is deduced.
template <class P>
Object make(Context& cx, ClassObject cls, ObjectKind kind, P payload = {}) {
    const auto o = pennon_gc::Gc<PayloadObjectData<P>>::make(cx.mc(), base_parts(cls), std::move(payload));
    return Object{kind, o};
}

// The unit of the innermost running method: the movie of the caller.
TranslationUnit caller_unit(Context& cx) {
    // Without a call stack the result is an empty unit, which callers must be ready to store or
    // test.
    if (!cx.call_stack) return {};
    const auto methods = cx.call_stack->methods();
    // Walks from the last entry, the innermost, to the first: with three methods i is 2, 1, 0, and
    // with none the body never runs. Entries that are null or have no unit are passed over, so the
    // answer may come from an outer caller.
    for (size_t i = methods.size(); i-- > 0;)
        if (methods[i] && methods[i]->unit) return methods[i]->unit;
    return {};
}

// Stores the object into its own payload (clients that start as the object).
template <class P, class F>
void point_at_itself(Context& cx, Object o, F f) {
    // P cannot be deduced and must be the payload the object was made with, since the cast is
    // unchecked.
    f(static_cast<PayloadObjectData<P>&>(o.ptr.write(cx.mc())).payload, o);
}

WString class_name(Context& cx, ClassObject cls) { return WString::from_wstr(cls->i_class->name.name.as_wstr()); }

}  // namespace

Result<Object> matrix_3d_allocator(Context& cx, ClassObject cls) {
    return make<Matrix3DPayload>(cx, cls, ObjectKind::Matrix3DObject);
}
Result<Object> collator_allocator(Context& cx, ClassObject cls) {
    return make<CollatorPayload>(cx, cls, ObjectKind::CollatorObject);
}
Result<Object> sound_transform_allocator(Context& cx, ClassObject cls) {
    return make<SoundTransformPayload>(cx, cls, ObjectKind::SoundTransformObject);
}
// The movie is read now because the call stack describes the creating code only while that code
// runs.
Result<Object> sound_allocator(Context& cx, ClassObject cls) {
    SoundPayload p;
    p.movie = caller_unit(cx);
    return make(cx, cls, ObjectKind::SoundObject, std::move(p));
}
Result<Object> sound_channel_allocator(Context& cx, ClassObject cls) {
    SoundChannelPayload p;
    p.movie = caller_unit(cx);
    return make(cx, cls, ObjectKind::SoundChannelObject, std::move(p));
}
Result<Object> responder_allocator(Context& cx, ClassObject cls) {
    return make<ResponderPayload>(cx, cls, ObjectKind::ResponderObject);
}
Result<Object> file_reference_allocator(Context& cx, ClassObject cls) {
    return make<FileReferencePayload>(cx, cls, ObjectKind::FileReferenceObject);
}
// Two steps are needed, as the client can refer to the object only once it exists.
Result<Object> local_connection_allocator(Context& cx, ClassObject cls) {
    const Object o = make<LocalConnectionPayload>(cx, cls, ObjectKind::LocalConnectionObject);
    point_at_itself<LocalConnectionPayload>(cx, o, [](LocalConnectionPayload& p, Object self) { p.client = self; });
    return o;
}
Result<Object> net_connection_allocator(Context& cx, ClassObject cls) {
    return make<NetConnectionPayload>(cx, cls, ObjectKind::NetConnectionObject);
}
Result<Object> netstream_allocator(Context& cx, ClassObject cls) {
    const Object o = make<NetStreamPayload>(cx, cls, ObjectKind::NetStreamObject);
    point_at_itself<NetStreamPayload>(cx, o, [](NetStreamPayload& p, Object self) {
        p.script_object = self;
        p.client = self;
    });
    return o;
}
Result<Object> socket_allocator(Context& cx, ClassObject cls) {
    return make<SocketPayload>(cx, cls, ObjectKind::SocketObject);
}
// With no calling unit, the domain falls back to the builtin one, so the payload's domain is set
// either way.
Result<Object> application_domain_allocator(Context& cx, ClassObject cls) {
    const TranslationUnit unit = caller_unit(cx);
    return make(cx, cls, ObjectKind::DomainObject, DomainPayload{unit ? unit->domain : cx.builtin_domain});
}
Result<Object> shader_data_allocator(Context& cx, ClassObject cls) {
    return make<ShaderDataPayload>(cx, cls, ObjectKind::ShaderDataObject);
}
Result<Object> font_allocator(Context& cx, ClassObject cls) {
    return make<FontPayload>(cx, cls, ObjectKind::FontObject);
}
Result<Object> textformat_allocator(Context& cx, ClassObject cls) {
    return make<TextFormatPayload>(cx, cls, ObjectKind::TextFormatObject);
}
// The sheet reference is not optional, so an empty record is allocated along with the object.
Result<Object> style_sheet_allocator(Context& cx, ClassObject cls) {
    return make(cx, cls, ObjectKind::StyleSheetObject,
                StyleSheetPayload{pennon_gc::Gc<StyleSheetRecord>::make(cx.mc(), StyleSheetRecord{})});
}
Result<Object> content_element_allocator(Context& cx, ClassObject cls) {
    return make<ContentElementPayload>(cx, cls, ObjectKind::ContentElementObject);
}
Result<Object> element_format_allocator(Context& cx, ClassObject cls) {
    return make<ElementFormatPayload>(cx, cls, ObjectKind::ElementFormatObject);
}
Result<Object> font_description_allocator(Context& cx, ClassObject cls) {
    return make<FontDescriptionPayload>(cx, cls, ObjectKind::FontDescriptionObject);
}
Result<Object> tab_stop_allocator(Context& cx, ClassObject cls) {
    return make<TabStopPayload>(cx, cls, ObjectKind::TabStopObject);
}
Result<Object> text_block_allocator(Context& cx, ClassObject cls) {
    return make<TextBlockPayload>(cx, cls, ObjectKind::TextBlockObject);
}

Result<Object> class_allocator(Context&, ClassObject) {
    return fail(Error::make(ErrorClass::TypeError, 1115, {WStr::from_latin1("Class$")}));
}
Result<Object> math_allocator(Context&, ClassObject) { return fail(Error::make(ErrorClass::TypeError, 1076, {})); }
Result<Object> generic_vector_allocator(Context&, ClassObject) {
    return fail(Error::make(ErrorClass::TypeError, 1007, {}));
}
Result<Object> security_domain_allocator(Context&, ClassObject) {
    return fail(Error::make(ErrorClass::ArgumentError, 2012, {WStr::from_latin1("SecurityDomain")}));
}
// The local keeps the name's characters alive while the error is built from a view of them.
Result<Object> abstract_class_allocator(Context& cx, ClassObject cls) {
    const WString name = class_name(cx, cls);
    return fail(Error::make(ErrorClass::ArgumentError, 2012, {name.as_wstr()}));
}
Result<Object> bitmap_filter_allocator(Context& cx, ClassObject cls) { return scriptobject_allocator(cx, cls); }

}  // namespace pennon_core::avm2
