#pragma once
// A debug window's hold on one arena object: a dynamic root that keeps the
// object alive while any copy of the handle exists, and the object's
// address, by which handles compare and hash. Made and fetched only while
// the player's arena is open; copied and dropped anywhere on its thread.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "gc/dynamic_roots.hpp"

namespace pennon_display {
struct DisplayObjectBase;
}
namespace pennon_font {
class Font;
}
namespace pennon_core::avm1 {
struct ObjectData;
}
namespace pennon_common::tag_utils {
class SwfMovieData;
}
namespace pennon_core::avm2 {
struct ClassData;
struct DomainData;
}  // namespace pennon_core::avm2

namespace pennon_core::avm2 {
struct ScriptObjectData;
enum class ObjectKind : std::uint8_t;
}  // namespace pennon_core::avm2

namespace pennon_core {

template <class T>
class DebugHandle {
public:
    static DebugHandle make(pennon_gc::Mutation& mc, const pennon_gc::DynamicRootSet& roots, pennon_gc::Gc<T> object) {
        DebugHandle h;
        h.root_ = roots.stash(mc, object);
        h.identity_ = h.root_.address();
        return h;
    }
    // Panics for a handle made with another player's set.
    pennon_gc::Gc<T> fetch(const pennon_gc::DynamicRootSet& roots) const { return roots.fetch(root_); }
    const void* identity() const noexcept { return identity_; }

    friend bool operator==(const DebugHandle& a, const DebugHandle& b) noexcept { return a.identity_ == b.identity_; }

    struct Hash {
        std::size_t operator()(const DebugHandle& h) const noexcept { return std::hash<const void*>{}(h.identity_); }
    };

private:
    pennon_gc::DynamicRoot<T> root_;
    const void* identity_ = nullptr;
};

// Display objects are held by their base record; the display list gives the kind back.
using DisplayObjectHandle = DebugHandle<pennon_display::DisplayObjectBase>;
// Movies are held by their data, the object a SwfMovie refers to.
using MovieHandle = DebugHandle<pennon_common::tag_utils::SwfMovieData>;
// An AS3 class by its instance side, and an application domain.
using ClassHandle = DebugHandle<avm2::ClassData>;
using DomainHandle = DebugHandle<avm2::DomainData>;
// AVM1 objects by their record (an avm1::Object is a handle to it).
using AVM1ObjectHandle = DebugHandle<avm1::ObjectData>;
using FontHandle = DebugHandle<pennon_font::Font>;

// An AVM2 object is a kind and a record: the record is kept, the kind rides
// along so the object comes back whole (core/debug_ui/avm2_handle.hpp).
struct AVM2ObjectHandle {
    DebugHandle<avm2::ScriptObjectData> record;
    avm2::ObjectKind kind{};

    const void* identity() const noexcept { return record.identity(); }
    friend bool operator==(const AVM2ObjectHandle& a, const AVM2ObjectHandle& b) noexcept {
        return a.record == b.record;
    }
    struct Hash {
        std::size_t operator()(const AVM2ObjectHandle& h) const noexcept {
            return std::hash<const void*>{}(h.identity());
        }
    };
};

}  // namespace pennon_core
