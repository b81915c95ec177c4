#pragma once
// Objects behind one handle (a kind and the record) and the scope chains that
// functions and class methods capture.
#include <cstdint>
#include <vector>

#include "gc/gc.hpp"

namespace pennon_core::avm2 {

struct DomainData;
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

// A kind and its record; equal when the records are the same.
struct Object {
    ObjectKind kind = ObjectKind::ScriptObject;
    pennon_gc::Gc<ScriptObjectData> ptr;

    explicit operator bool() const noexcept { return static_cast<bool>(ptr); }
    friend bool operator==(const Object& a, const Object& b) noexcept { return a.ptr == b.ptr; }
    void trace(pennon_gc::Tracer& t) const { t.visit(ptr); }
};

struct Scope {
    Object object;
    bool with = false;
    void trace(pennon_gc::Tracer& t) const { object.trace(t); }
};

struct ScopeChain {
    pennon_gc::Gc<DomainData> domain;
    pennon_gc::Gc<std::vector<Scope>> scopes;  // outermost first; may be null

    // The same domain with the new scopes after the old ones.
    ScopeChain chain(pennon_gc::Mutation& mc, const std::vector<Scope>& more) const {
        if (more.empty()) return *this;
        std::vector<Scope> all = scopes ? *scopes : std::vector<Scope>{};
        all.insert(all.end(), more.begin(), more.end());
        return ScopeChain{domain, pennon_gc::Gc<std::vector<Scope>>::make(mc, std::move(all))};
    }
    void trace(pennon_gc::Tracer& t) const {
        t.visit(domain);
        t.visit(scopes);
    }
};

}  // namespace pennon_core::avm2
