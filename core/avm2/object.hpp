#pragma once
// Every object scripts see: a kind (one of 52, in a fixed order) and the
// kind's record, which starts with the shared base.
#include <cstdint>
#include <string>
#include <string_view>

#include "gc/gc.hpp"

namespace pennon_core::avm2 {

struct ScriptObjectData;

// The object kinds, in their fixed order (0 to 51).
enum class ObjectKind : uint8_t {
    ScriptObject,
    FunctionObject,
    NamespaceObject,
    ArrayObject,
    StageObject,
    DomainObject,
    EventObject,
    DispatchObject,
    XmlObject,
    XmlListObject,
    RegExpObject,
    ByteArrayObject,
    LoaderInfoObject,
    ClassObject,
    VectorObject,
    SoundObject,
    SoundChannelObject,
    BitmapDataObject,
    DateObject,
    DictionaryObject,
    QNameObject,
    TextFormatObject,
    ProxyObject,
    ErrorObject,
    Stage3DObject,
    Context3DObject,
    IndexBuffer3DObject,
    VertexBuffer3DObject,
    TextureObject,
    Program3DObject,
    NetStreamObject,
    NetConnectionObject,
    ResponderObject,
    ShaderDataObject,
    SocketObject,
    FileReferenceObject,
    ContentElementObject,
    ElementFormatObject,
    FontDescriptionObject,
    TabStopObject,
    TextBlockObject,
    FontObject,
    LocalConnectionObject,
    SharedObjectObject,
    SoundTransformObject,
    StyleSheetObject,
    WorkerObject,
    WorkerDomainObject,
    MessageChannelObject,
    SecurityDomainObject,
    Matrix3DObject,
    CollatorObject,
};
inline constexpr int OBJECT_KIND_COUNT = 52;
std::string_view object_kind_name(ObjectKind k) noexcept;

// A kind and its record; equal when the records are the same.
struct Object {
    ObjectKind kind = ObjectKind::ScriptObject;
    pennon_gc::Gc<ScriptObjectData> ptr;

    explicit operator bool() const noexcept { return static_cast<bool>(ptr); }
    friend bool operator==(const Object& a, const Object& b) noexcept { return a.ptr == b.ptr; }
    void trace(pennon_gc::Tracer& t) const { t.visit(ptr); }
};

// "ScriptObject(ScriptObject { name: \"Foo\", ptr: 0x... })"; other kinds
// without the name field.
std::string object_debug(Object o);

}  // namespace pennon_core::avm2
