#pragma once
// The name table of a vtable: local name -> short list of (namespace,
// property), newest first. A class's table is a small `own` table over a
// `shared` table taken from its superclass, with a 64-bit filter word that
// rules names out of `own` cheaply.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/multiname.hpp"
#include "core/avm2/property.hpp"

namespace pennon_core::avm2 {

struct TraitEntry {
    Namespace ns;
    Property prop;
    void trace(pennon_gc::Tracer& t) const { ns.trace(t); }
};

// The (namespace, property) list of one name. Nearly every name has one
// entry, so one is kept in place and only longer lists take heap storage:
// copying a table copies no separate bucket allocations.
class TraitBucket {
public:
    using value_type = TraitEntry;
    using iterator = TraitEntry*;
    using const_iterator = const TraitEntry*;

    TraitBucket() noexcept = default;
    TraitBucket(const TraitBucket& o) : one_(o.one_), size_(o.heap_ ? 0 : o.size_) {
        if (o.heap_) assign(o);
    }
    TraitBucket(TraitBucket&& o) noexcept { take(o); }
    TraitBucket& operator=(const TraitBucket& o) {
        if (this != &o) assign(o);
        return *this;
    }
    TraitBucket& operator=(TraitBucket&& o) noexcept {
        if (this != &o) {
            delete[] heap_;
            heap_ = nullptr;
            take(o);
        }
        return *this;
    }
    ~TraitBucket() { delete[] heap_; }

    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    TraitEntry* begin() noexcept { return data(); }
    TraitEntry* end() noexcept { return data() + size_; }
    const TraitEntry* begin() const noexcept { return data(); }
    const TraitEntry* end() const noexcept { return data() + size_; }
    TraitEntry& operator[](size_t i) noexcept { return data()[i]; }
    const TraitEntry& operator[](size_t i) const noexcept { return data()[i]; }
    TraitEntry& front() noexcept { return data()[0]; }
    const TraitEntry& front() const noexcept { return data()[0]; }

    iterator insert(const_iterator pos, const TraitEntry& e);
    iterator erase(const_iterator pos) noexcept;
    void push_back(const TraitEntry& e) { insert(end(), e); }
    void clear() noexcept { size_ = 0; }

    void trace(pennon_gc::Tracer& t) const {
        for (const TraitEntry& e : *this) e.trace(t);
    }

private:
    TraitEntry* data() noexcept { return heap_ ? heap_ : &one_; }
    const TraitEntry* data() const noexcept { return heap_ ? heap_ : &one_; }
    void assign(const TraitBucket& o);
    void take(TraitBucket& o) noexcept;

    TraitEntry one_;
    TraitEntry* heap_ = nullptr;  // when set, holds every entry
    uint32_t size_ = 0;
    uint32_t cap_ = 1;
};

// The mixed hash of a name: its cached 32-bit hash times the golden ratio.
inline uint64_t trait_name_mix(AvmString name) noexcept {
    return static_cast<uint64_t>(name.property_hash()) * 0x9E3779B97F4A7C15ull;
}
inline uint64_t trait_filter_bit(uint64_t m) noexcept { return uint64_t{1} << (m >> 58); }

bool same_bucket(const TraitBucket& a, const TraitBucket& b) noexcept;

// An open-addressed table from name to bucket (linear probing, power-of-two
// length, at most 3/4 full).
class TraitTable {
public:
    struct Entry {
        AvmString name;  // null: empty place
        uint64_t m = 0;
        TraitBucket bucket;
        void trace(pennon_gc::Tracer& t) const {
            name.trace(t);
            bucket.trace(t);
        }
    };

    size_t size() const noexcept { return count_; }
    const TraitBucket* find(AvmString name, uint64_t m) const noexcept;
    TraitBucket* find(AvmString name, uint64_t m) noexcept;
    // The bucket of the name, added empty when missing (`added` tells).
    TraitBucket& find_or_add(AvmString name, uint64_t m, bool* added = nullptr);
    bool erase(AvmString name, uint64_t m);
    // Room for n names without growing.
    void reserve(size_t n);
    // Every live entry, in table order.
    template <class F>
    void for_each(F&& f) const {
        for (const Entry& e : entries_)
            if (e.name) f(e);
    }
    uint64_t filter_bits() const noexcept;

    void trace(pennon_gc::Tracer& t) const { t.visit(entries_); }

private:
    size_t slot_of(AvmString name, uint64_t m) const noexcept;
    void grow();
    std::vector<Entry> entries_;
    size_t count_ = 0;
};

using Table = pennon_gc::Gc<TraitTable>;

struct TraitMap {
    Table own;
    uint64_t filter = 0;
    Table shared;
    uint64_t shared_filter = 0;

    // The bucket the lookup of a name reads (own when the filter and own
    // agree, else shared), or null.
    const TraitBucket* bucket_for(AvmString name, uint64_t m) const noexcept;
    // A static name; the any-name finds nothing.
    std::optional<Property> get_for_multiname(const Multiname& name) const noexcept;
    // Every (name, namespace, property) of own, then of shared names not in own.
    template <class F>
    void for_each(F&& f) const {
        if (own)
            own->for_each([&](const TraitTable::Entry& e) {
                for (const TraitEntry& te : e.bucket) f(e.name, te.ns, te.prop);
            });
        if (shared)
            shared->for_each([&](const TraitTable::Entry& e) {
                if ((filter & trait_filter_bit(e.m)) && own && own->find(e.name, e.m)) return;
                for (const TraitEntry& te : e.bucket) f(e.name, te.ns, te.prop);
            });
    }

    void trace(pennon_gc::Tracer& t) const {
        t.visit(own);
        t.visit(shared);
    }
};

// The trait map of a new class under construction, started from its
// superclass's map.
class TraitMapBuilder {
public:
    TraitMapBuilder() = default;
    explicit TraitMapBuilder(const TraitMap* super) {
        if (!super) return;
        base_ = super->own;
        filter_ = super->filter;
        shared_ = super->shared;
        shared_filter_ = super->shared_filter;
    }

    // How many names are likely to be added: the own table is made with room
    // for them, so it is not rehashed as it fills.
    void expect(size_t names) noexcept { expected_ = names; }
    TraitBucket& own_bucket(AvmString name);
    // Puts (ns, prop) at the front; gives the displaced matching entry's property.
    std::optional<Property> insert(AvmString name, Namespace ns, Property prop);
    std::optional<Property> get(AvmString name, Namespace ns) const;
    // The first matching entry must exist.
    void replace(AvmString name, Namespace ns, Property prop);
    // Iteration as TraitMap's, over the builder's current state.
    template <class F>
    void for_each(F&& f) const;
    // Prune, refilter, then fold or keep the two tables.
    TraitMap finish(pennon_gc::Mutation& mc);

private:
    const TraitBucket* lookup_bucket(AvmString name, uint64_t m) const;
    std::optional<TraitTable> own_;
    size_t expected_ = 0;
    Table base_;
    uint64_t filter_ = 0;
    Table shared_;
    uint64_t shared_filter_ = 0;
};

template <class F>
void TraitMapBuilder::for_each(F&& f) const {
    const TraitTable* own = own_ ? &*own_ : (base_ ? base_.get() : nullptr);
    if (own)
        own->for_each([&](const TraitTable::Entry& e) {
            for (const TraitEntry& te : e.bucket) f(e.name, te.ns, te.prop);
        });
    if (shared_)
        shared_->for_each([&](const TraitTable::Entry& e) {
            if ((filter_ & trait_filter_bit(e.m)) && own && own->find(e.name, e.m)) return;
            for (const TraitEntry& te : e.bucket) f(e.name, te.ns, te.prop);
        });
}

}  // namespace pennon_core::avm2
