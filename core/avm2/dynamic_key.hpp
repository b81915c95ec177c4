#pragma once
// The key of a dynamic property: a string name, or an index for names that are
// canonical decimal numbers up to 0x0FFFFFFF, or an object (a dictionary
// key, held strongly or weakly), compared by identity.
#include <cstdint>
#include <optional>

#include "core/avm2/object.hpp"
#include "core/common/avm_string.hpp"

namespace pennon_core::avm2 {

using pennon_common::avm_string::AvmString;
using pennon_wstr::WStr;

// A canonical decimal index ("0", or no leading zero) at most `max`.
std::optional<uint32_t> canonical_index(WStr name, uint32_t max) noexcept;

class DynamicKey {
public:
    enum class Kind : uint8_t { String, Uint, Object, WeakObject };
    static constexpr uint32_t MAX_INDEX = 0x0FFF'FFFF;

    // The index 0; a placeholder of empty table slots.
    DynamicKey() noexcept : kind_(Kind::Uint) {}

    static DynamicKey string(AvmString s) noexcept { return DynamicKey(s); }
    static DynamicKey index(uint32_t i) noexcept { return DynamicKey(i); }
    static DynamicKey object(Object o) noexcept {
        DynamicKey k(Kind::Object, o.kind);
        k.o_ = o.ptr;
        return k;
    }
    static DynamicKey weak_object(Object o) noexcept {
        DynamicKey k(Kind::WeakObject, o.kind);
        k.w_ = o.ptr.downgrade();
        return k;
    }
    // The key of a name: an index when canonical and at most MAX_INDEX.
    static DynamicKey of_name(AvmString name) noexcept {
        if (auto i = canonical_index(name.as_wstr(), MAX_INDEX)) return index(*i);
        return string(name);
    }

    Kind kind() const noexcept { return kind_; }
    AvmString as_string() const noexcept { return s_; }
    uint32_t as_index() const noexcept { return i_; }
    // Kind::Object only.
    Object as_object() const noexcept { return Object{object_kind_, o_}; }
    // Kind::WeakObject only: the object while it lives.
    std::optional<Object> upgrade(const pennon_gc::Mutation& mc) const noexcept {
        if (auto g = w_.upgrade(mc)) return Object{object_kind_, g};
        return std::nullopt;
    }

    uint64_t slot_hash() const noexcept {
        switch (kind_) {
            case Kind::Uint: return i_;
            case Kind::String: return s_.property_hash();
            case Kind::Object: return reinterpret_cast<uintptr_t>(o_.header()) * 0x9E37'79B9'7F4A'7C15ull;
            case Kind::WeakObject: return reinterpret_cast<uintptr_t>(w_.header()) * 0x9E37'79B9'7F4A'7C15ull;
        }
        return 0;
    }

    friend bool operator==(const DynamicKey& a, const DynamicKey& b) noexcept {
        if (a.kind_ != b.kind_) return false;
        switch (a.kind_) {
            case Kind::Uint: return a.i_ == b.i_;
            case Kind::String: return a.s_ == b.s_;
            case Kind::Object: return a.o_ == b.o_;
            case Kind::WeakObject: return a.w_ == b.w_;
        }
        return false;
    }

    void trace(pennon_gc::Tracer& t) const {
        if (kind_ == Kind::String) s_.trace(t);
        if (kind_ == Kind::Object) t.visit(o_);
        if (kind_ == Kind::WeakObject) t.visit(w_);
    }

private:
    explicit DynamicKey(AvmString s) noexcept : s_(s), kind_(Kind::String) {}
    explicit DynamicKey(uint32_t i) noexcept : i_(i), kind_(Kind::Uint) {}
    DynamicKey(Kind k, ObjectKind ok) noexcept : kind_(k), object_kind_(ok) {}
    AvmString s_;
    pennon_gc::Gc<ScriptObjectData> o_;
    pennon_gc::GcWeak<ScriptObjectData> w_;
    uint32_t i_ = 0;
    Kind kind_;
    ObjectKind object_kind_ = ObjectKind::ScriptObject;
};

}  // namespace pennon_core::avm2
