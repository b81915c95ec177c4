#pragma once
// A running AVM1 call frame: the SWF version whose rules apply, the update's
// shared context and, for code run by the run-time, the scope chain, this,
// the constant pool, the registers and the frame's identifier. The value
// layer uses only the version and the context.
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/avm1/context.hpp"

namespace pennon_core::avm1 {

class Avm1;
struct Scope;
struct ConstantPool;

// Names a frame for diagnostics and carries what the recursion limits count.
struct CallFrameId {
    const char* name = "";
    const CallFrameId* parent = nullptr;
    CallReason reason{};
    uint32_t property_id = 0;
    uint16_t depth = 0;
    uint16_t function_levels = 0;
    uint8_t special_levels = 0;

    // A plain child (with bodies, catch bodies, frame calls).
    CallFrameId child(const char* child_name) const {
        CallFrameId c = *this;
        c.name = child_name;
        c.parent = this;
        c.depth = static_cast<uint16_t>(depth + 1);
        return c;
    }
};

// A function's local registers: twelve inline, more on the heap.
class LocalRegisters {
public:
    // Only the registers the function has are cleared.
    // Inline where calls are made: the action loop is too large for the
    // compiler to inline these on its own.
    [[gnu::always_inline]] explicit LocalRegisters(uint8_t count) : count_(count) {
        if (count > kInline) data_ = new Value[count]();
        else {
            data_ = inline_data();
            for (uint8_t i = 0; i < count; ++i) new (&inline_[i]) Value();
        }
    }
    // With `first_only`, only register 0 is cleared where they are inline:
    // the caller writes each other one before anything runs.
    [[gnu::always_inline]] LocalRegisters(uint8_t count, bool first_only) : count_(count) {
        if (count > kInline) {
            data_ = new Value[count]();
            return;
        }
        data_ = inline_data();
        if (!first_only)
            for (uint8_t i = 0; i < count; ++i) new (&inline_[i]) Value();
        else if (count > 0) new (&inline_[0]) Value();
    }
    [[gnu::always_inline]] ~LocalRegisters() {
        if (count_ > kInline) delete[] data_;
    }
    LocalRegisters(const LocalRegisters&) = delete;
    LocalRegisters& operator=(const LocalRegisters&) = delete;
    uint8_t count() const noexcept { return count_; }
    // Where they are, inline or not, kept: a frame's loop reads it at once.
    [[gnu::always_inline]] Value* data() noexcept { return data_; }
    [[gnu::always_inline]] Value& operator[](uint8_t i) noexcept { return data_[i]; }

private:
    uint8_t count_;
    static constexpr uint8_t kInline = 12;
    static_assert(std::is_trivially_destructible_v<Value>);
    struct alignas(Value) Slot {
        unsigned char bytes[sizeof(Value)];
    };
    Value* inline_data() noexcept { return std::launder(reinterpret_cast<Value*>(inline_.data())); }
    std::array<Slot, kInline> inline_;
    Value* data_;
};

// The newest four strings read from variables that text fields are bound
// to, each with its text field (bound_text.cpp); emptied by every store.
class BoundTextReads {
public:
    struct Entry {
        AvmString string;
        pennon_gc::GcErased text_field;
    };
    BoundTextReads() noexcept {}
    BoundTextReads(const BoundTextReads& other) noexcept : count_(other.count_) {
        for (uint8_t i = 0; i < count_; ++i) new (&entries_[i]) Entry(other.at(i));
    }
    BoundTextReads& operator=(const BoundTextReads& other) noexcept {
        count_ = other.count_;
        for (uint8_t i = 0; i < count_; ++i) new (&entries_[i]) Entry(other.at(i));
        return *this;
    }
    void clear() noexcept { count_ = 0; }
    bool empty() const noexcept { return count_ == 0; }
    void push(AvmString s, pennon_gc::GcErased field) noexcept {
        if (count_ == kMax) {
            for (uint8_t i = 1; i < kMax; ++i) new (&entries_[i - 1]) Entry(at(i));
            --count_;
        }
        new (&entries_[count_++]) Entry{s, field};
    }
    // Newest first.
    std::optional<pennon_gc::GcErased> find(AvmString s) const noexcept {
        for (uint8_t i = count_; i-- > 0;)
            if (AvmString::ptr_eq(at(i).string, s)) return at(i).text_field;
        return std::nullopt;
    }
    uint8_t size() const noexcept { return count_; }
    void trace(pennon_gc::Tracer& t) const {
        for (uint8_t i = 0; i < count_; ++i) {
            t.visit(at(i).string);
            t.visit(at(i).text_field);
        }
    }

private:
    static constexpr uint8_t kMax = 4;
    static_assert(std::is_trivially_destructible_v<Entry>);
    const Entry& at(uint8_t i) const noexcept { return *std::launder(reinterpret_cast<const Entry*>(&entries_[i])); }
    // Left unset: every call's activation has one, and most never read a
    // bound field.
    struct alignas(Entry) Slot {
        unsigned char bytes[sizeof(Entry)];
    };
    std::array<Slot, kMax> entries_;
    uint8_t count_ = 0;
};

struct DeferredLocals;

// Whether a collection may run inside the activation's action loop: every
// native frame below it keeps the handles it still needs in activations or
// the root (see Avm1::collect_within). A copy is never collectable: whoever
// runs code in a copy says so.
struct CollectableMark {
    bool on = false;
    CollectableMark() noexcept = default;
    CollectableMark(const CollectableMark&) noexcept {}
    CollectableMark& operator=(const CollectableMark&) noexcept {
        on = false;
        return *this;
    }
};

class Activation {
public:
    // Inline where frames are made: out of line, the fields enter_call
    // writes at once would be cleared first through a call.
    [[gnu::always_inline]] Activation(Context& context, uint8_t swf_version) noexcept
        : context_(&context), swf_version_(swf_version) {}

    uint8_t swf_version() const noexcept { return swf_version_; }
    bool is_case_sensitive() const noexcept { return swf_version_ >= 7; }
    Context& context() const noexcept { return *context_; }
    pennon_gc::Mutation& gc() const noexcept { return context_->gc(); }
    pennon_common::avm_string::StringContext& strings() const noexcept { return context_->strings(); }
    const pennon_common::avm_string::CommonStrings& common() const noexcept { return context_->strings().common(); }
    Host& host() const noexcept { return context_->host(); }

    // --- the run-time's frame (unset for the value layer's own activations) ---
    Avm1* avm1 = nullptr;
    CallFrameId id;
    pennon_gc::Gc<Scope> scope;
    pennon_gc::Gc<ConstantPool> constant_pool;
    Value this_value;
    Object callee;  // null outside function calls
    LocalRegisters* registers = nullptr;
    // The object of the clip whose code runs (the display list fills in clips).
    Object base_object;
    // The target clip's object once SetTarget chose one (null: no target);
    // until then the target is the base clip.
    Object target_object;
    bool target_set = false;
    BoundTextReads bound_text_reads;
    // The call's `arguments` and `super` variables not made yet (made the
    // first time a name that may be one of them is looked up; null when
    // none are pending). Shared by the call's child activations.
    DeferredLocals* deferred_locals = nullptr;
    // The object a `new` of this activation makes, while its constructor
    // runs: one that suppresses `this` holds it nowhere a collection sees.
    Object constructing;
    CollectableMark collectable;

    // A child over another scope: everything else copied, the id a child.
    Activation with_new_scope(const char* name, pennon_gc::Gc<Scope> new_scope) const {
        Activation a = *this;
        a.id = id.child(name);
        a.scope = new_scope;
        a.bound_text_reads.clear();
        return a;
    }
    void set_swf_version(uint8_t v) noexcept { swf_version_ = v; }

private:
    Context* context_;
    uint8_t swf_version_;
};

}  // namespace pennon_core::avm1
