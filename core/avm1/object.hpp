#pragma once
// The one object type of the AVM1 machine: a handle to a record in the arena
// holding ordered properties, watchers, interfaces and a native payload that
// says which native class (if any) the object belongs to.
//
// Reads and writes never hold a reference into the record across script code
// (getters, setters, watchers, __resolve): they look up again afterwards.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm1/result.hpp"
#include "gc/gc.hpp"
#include "wstr/common.hpp"

namespace pennon_common::avm_string {
class AvmString;
}

namespace pennon_core::avm1 {

class Activation;
class Host;
class Value;
struct ObjectData;
struct FunctionData;
enum class CallReason : uint8_t;
using pennon_common::avm_string::AvmString;

// How many prototypes a lookup walks before it gives up (a cycle, or a chain
// built too long).
inline constexpr uint32_t kMaxProtoDepth = 255;

// Attribute bits of a property; the numbers ASSetPropFlags takes.
namespace attr {
inline constexpr uint16_t DONT_ENUM = 0x1;
inline constexpr uint16_t DONT_DELETE = 0x2;
inline constexpr uint16_t READ_ONLY = 0x4;
inline constexpr uint16_t VERSION_6 = 0x80;
inline constexpr uint16_t IGNORE_IN_6 = 0x100;
inline constexpr uint16_t VERSION_7 = 0x400;
inline constexpr uint16_t VERSION_8 = 0x1000;
inline constexpr uint16_t VERSION_9 = 0x2000;
inline constexpr uint16_t VERSION_10 = 0x4000;
}  // namespace attr

// Whether attribute bits hide a property from a movie of this SWF version
// (inline: every cached read of an entry with attributes asks it).
[[gnu::always_inline]] inline bool is_hidden(uint16_t attributes, uint8_t swf_version) noexcept {
    // (Static: a local table would be written to the stack at each call.)
    static constexpr uint16_t kVisibilityMask[10] = {0x7ff8, 0x7ff8, 0x7ff8, 0x7ff8, 0x7ff8,
                                                     0x7480, 0x7500, 0x7000, 0x6000, 0x4000};
    return swf_version < 10 && (attributes & kVisibilityMask[swf_version]) != 0;
}

class Object {
public:
    Object() noexcept = default;
    explicit Object(pennon_gc::Gc<ObjectData> p) noexcept : ptr_(p) {}

    // A new object with a payload; with a prototype it gets "__proto__"
    // (DONT_ENUM | DONT_DELETE).
    static Object new_impl(pennon_gc::Mutation& mc, std::optional<Value> proto, const struct NativeObject& native);
    // A plain object with a prototype.
    static Object new_plain(pennon_gc::Mutation& mc, std::optional<Value> proto);
    // The same for script: "__proto__" is the player's interned name (no
    // string made per object), with room for `room` more entries.
    static Object new_impl(const Activation& a, std::optional<Value> proto, const struct NativeObject& native,
                           size_t room = 0);
    static Object new_plain(const Activation& a, std::optional<Value> proto, size_t room = 0);
    // A plain object without "__proto__".
    static Object new_without_proto(pennon_gc::Mutation& mc);

    pennon_gc::Gc<ObjectData> ptr() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return static_cast<bool>(ptr_); }
    friend bool operator==(Object a, Object b) noexcept { return a.ptr_ == b.ptr_; }
    void trace(pennon_gc::Tracer& t) const { t.visit(ptr_); }

    // --- reading ---
    Result<Value> get(AvmString name, Activation& activation) const;
    Result<std::optional<Value>> get_opt(AvmString name, Activation& activation, bool resolve) const;
    std::optional<Value> get_data(pennon_wstr::WStr name, uint8_t swf_version) const;
    // The value of an own, visible data property without a getter of a plain
    // (not display, not super) object: what get() would give, found in one
    // lookup. None otherwise (the caller takes the general path).
    std::optional<Value> own_plain_value(Activation& activation, pennon_wstr::WStr name) const;
    // For the script object of a clip on the display list: its own visible
    // stored value of the name, when it has no getter.
    std::optional<Value> own_clip_variable(Activation& activation, pennon_wstr::WStr name) const;
    std::optional<Value> get_local_stored(pennon_wstr::WStr name, Activation& activation) const;
    Result<Value> get_stored(pennon_wstr::WStr name, Activation& activation) const;
    std::optional<Value> get_stored_property(Activation& activation, pennon_wstr::WStr name) const;
    // A read that runs no code and never fails; clips' children are found
    // through the host when one is given.
    std::optional<Value> peek(pennon_wstr::WStr name, uint8_t swf_version, Host* host = nullptr) const;
    bool has_property(Activation& activation, pennon_wstr::WStr name) const;
    bool has_own_property(Activation& activation, pennon_wstr::WStr name) const;
    bool has_own_virtual(uint8_t swf_version, pennon_wstr::WStr name) const;
    bool is_property_enumerable(uint8_t swf_version, pennon_wstr::WStr name) const;
    // __resolve along the chain from this object (scope lookups use it).
    Result<std::optional<Value>> resolve_missing(AvmString name, Activation& activation) const;
    // The prototype (own "__proto__"; the start of a super lookup); none when
    // it is not an object.
    std::optional<Object> proto(Activation& activation) const;
    Value proto_value() const;

    // --- writing ---
    Result<void> set(AvmString name, Value value, Activation& activation) const;
    Result<void> set_internal(AvmString name, Value value, Activation& activation) const;
    void define_value(pennon_gc::Mutation& mc, AvmString name, Value value, uint16_t attributes) const;
    void set_data(AvmString name, Value value, pennon_gc::Mutation& mc, uint8_t swf_version) const;
    void add_property(pennon_gc::Mutation& mc, AvmString name, Object getter, std::optional<Object> setter,
                      uint16_t attributes) const;
    void add_property_with_case(Activation& activation, AvmString name, Object getter, std::optional<Object> setter,
                                uint16_t attributes) const;
    bool delete_property(Activation& activation, pennon_wstr::WStr name) const;
    void watch(Activation& activation, AvmString name, Object callback, Value user_data) const;
    bool unwatch(Activation& activation, pennon_wstr::WStr name) const;
    void set_interfaces(pennon_gc::Mutation& mc, std::vector<Object> list) const;
    const std::vector<Object>* interfaces() const;
    bool set_native(pennon_gc::Mutation& mc, const NativeObject& native) const;

    // --- calling ---
    Result<Value> call(Activation& activation, Value this_value, std::span<const Value> args) const;
    // `collectable_call`: a bytecode method is entered as a call action's
    // (Context::collectable_call).
    Result<Value> call_method(AvmString name, std::span<const Value> args, Activation& activation, CallReason reason,
                              bool collectable_call = false) const;
    Result<Value> construct(Activation& activation, std::span<const Value> args) const;

    // --- kind and payload ---
    const NativeObject& native() const noexcept;
    // The this object of a super object chain (itself otherwise).
    Object storage() const noexcept;
    bool is_function() const noexcept;
    bool is_array() const noexcept;
    bool is_display_object() const noexcept;
    bool is_instance_of(Activation& activation, Object prototype) const;
    bool is_prototype_of(Activation& activation, Object other) const;

    // --- array elements and enumeration ---
    Result<int32_t> length(Activation& activation) const;
    // get_data and set_data of "length" (`length`, that name), without
    // hashing it.
    std::optional<Value> length_data(uint8_t swf_version) const;
    void set_length_data(AvmString length, Value value, pennon_gc::Mutation& mc, uint8_t swf_version) const;
    void set_length(pennon_gc::Mutation& mc, uint8_t swf_version, int32_t new_length) const;
    Value get_element(Activation& activation, int32_t index) const;
    Result<void> set_element(Activation& activation, int32_t index, Value value) const;
    // set_element's store without its growth of `length` (the caller sets it).
    void store_element(Activation& activation, int32_t index, Value value) const;
    // The assignment `this[index] = value` where it only extends the array's
    // run (an array without watchers, a numeric length, no entry on it or
    // its prototypes that may hold the index's name): grows `length` past
    // the index when it must and appends the element, as the general
    // assignment would. False, with nothing done, anywhere else.
    bool assign_run_end(Activation& activation, double index, Value value) const;
    bool has_element(Activation& activation, int32_t index) const;
    void delete_element(Activation& activation, int32_t index) const;
    void delete_array_elements_in_range(Activation& activation, int32_t start, int32_t end) const;
    Result<std::optional<Value>> move_array_elements(Activation& activation, bool shift,
                                                     std::span<const Value> insert) const;
    // Elements [from, from + count) copied to [to, to + count) as set_element
    // of each in turn would copy them (from the end when moving up), where
    // the run holds both ranges live (and an array's length is a number);
    // false, with nothing done, where it does not. One script-clock step per
    // element.
    Result<bool> move_run_elements(Activation& activation, int64_t from, int64_t to, int64_t count) const;
    // splice's moves of the elements after the span when the elements before
    // it are fewer: those move instead (the run of a plain array starts
    // later, or earlier into the slots an earlier such move left).
    Result<bool> splice_run_front(Activation& activation, int32_t start, int32_t delete_count, int64_t k) const;
    std::vector<AvmString> get_keys(Activation& activation, bool include_hidden) const;
    std::vector<std::pair<AvmString, Value>> own_properties(pennon_gc::Mutation& mc) const;
    void set_attributes(pennon_gc::Mutation& mc, std::optional<pennon_wstr::WStr> name, uint16_t set_bits,
                        uint16_t clear_bits) const;

    // "Object { ptr: 0x... }".
    std::string debug() const;

private:
    pennon_gc::Gc<ObjectData> ptr_;
};

}  // namespace pennon_core::avm1
