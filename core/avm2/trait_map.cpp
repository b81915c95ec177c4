/*
 * Looks up a class's traits by name in two layers and builds the layers of a new class from its
 * superclass's. A lookup uses one mixed hash for everything: its top bits test the filter, its low
 * bits start the probe in `own` and then in `shared`. A bucket found in `own` hides the shared one
 * entirely, so the builder copies a shared bucket across before changing it. The builder leaves
 * the superclass's tables untouched by copying on the first write, and finish then drops what did
 * not change and merges the layers or keeps them apart.
 */
#include "core/avm2/trait_map.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/panic.hpp"

namespace pennon_core::avm2 {

std::string Property::debug() const {
    const auto opt = [](std::optional<uint32_t> v) { return v ? fmt::format("Some({})", *v) : std::string("None"); };
    switch (kind) {
        case Kind::Slot: return fmt::format("Slot {{ slot_id: {} }}", id);
        case Kind::ConstSlot: return fmt::format("ConstSlot {{ slot_id: {} }}", id);
        case Kind::Method: return fmt::format("Method {{ disp_id: {} }}", id);
        case Kind::Virtual: return fmt::format("Virtual {{ get: {}, set: {} }}", opt(get), opt(set));
    }
    return {};
}

// `pos` must point into this bucket, and `e` must not be one of its entries, because growing and
// shifting both change the storage before `e` is copied.
TraitBucket::iterator TraitBucket::insert(const_iterator pos, const TraitEntry& e) {
    // Kept as an index because growing replaces the storage that `pos` points into.
    const size_t at = static_cast<size_t>(pos - data());
    if (size_ == cap_) {
        const uint32_t cap = cap_ * 2;
        auto* grown = new TraitEntry[cap];
        std::copy(begin(), end(), grown);
        delete[] heap_;
        heap_ = grown;
        cap_ = cap;
    }
    TraitEntry* d = data();
    // Runs from the back because the ranges overlap: inserting at 0 with two entries moves entry 1
    // to 2, then 0 to 1.
    std::move_backward(d + at, d + size_, d + size_ + 1);
    d[at] = e;
    ++size_;
    return d + at;
}

TraitBucket::iterator TraitBucket::erase(const_iterator pos) noexcept {
    TraitEntry* d = data();
    const size_t at = static_cast<size_t>(pos - d);
    std::move(d + at + 1, d + size_, d + at);
    --size_;
    return d + at;
}

void TraitBucket::assign(const TraitBucket& o) {
    // Storage is replaced only when too small, so a copy of a heap bucket that has shrunk to one
    // entry fits in place.
    if (o.size_ > cap_) {
        delete[] heap_;
        heap_ = new TraitEntry[o.size_];
        cap_ = o.size_;
    }
    std::copy(o.begin(), o.end(), data());
    size_ = o.size_;
}

// Overwrites heap_ without freeing it, so the caller must have released it first, as move
// assignment does. The source is left as an empty in-place bucket.
void TraitBucket::take(TraitBucket& o) noexcept {
    one_ = o.one_;
    heap_ = o.heap_;
    size_ = o.size_;
    cap_ = o.cap_;
    o.heap_ = nullptr;
    o.size_ = 0;
    o.cap_ = 1;
}

// Order matters as well as content, since lookups stop at the first match.
bool same_bucket(const TraitBucket& a, const TraitBucket& b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].ns == b[i].ns) || !(a[i].prop == b[i].prop)) return false;
    return true;
}

// Gives the place of the name, or the empty place where it would go. The table must have a length
// and at least one empty place, or the probe would not end; the 3/4 limit provides that.
size_t TraitTable::slot_of(AvmString name, uint64_t m) const noexcept {
    const size_t mask = entries_.size() - 1;
    for (size_t i = m & mask;; i = (i + 1) & mask) {
        const Entry& e = entries_[i];
        if (!e.name || (e.m == m && e.name == name)) return i;
    }
}

const TraitBucket* TraitTable::find(AvmString name, uint64_t m) const noexcept {
    if (entries_.empty()) return nullptr;
    const Entry& e = entries_[slot_of(name, m)];
    return e.name ? &e.bucket : nullptr;
}

TraitBucket* TraitTable::find(AvmString name, uint64_t m) noexcept {
    return const_cast<TraitBucket*>(static_cast<const TraitTable*>(this)->find(name, m));
}

void TraitTable::grow() {
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(old.empty() ? 8 : old.size() * 2, Entry{});
    // Places depend on the table's length, so each live entry is probed for again; count_ does not
    // change.
    for (Entry& e : old)
        if (e.name) entries_[slot_of(e.name, e.m)] = std::move(e);
}

// Doubles until n names are within 3/4: nine names need 16 places, as 36 is over 24 but not over
// 48. It does not shrink the table.
void TraitTable::reserve(size_t n) {
    size_t len = entries_.empty() ? 8 : entries_.size();
    while (4 * n > 3 * len) len *= 2;
    if (len == entries_.size()) return;
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(len, Entry{});
    for (Entry& e : old)
        if (e.name) entries_[slot_of(e.name, e.m)] = std::move(e);
}

TraitBucket& TraitTable::find_or_add(AvmString name, uint64_t m, bool* added) {
    // Growing comes before the probe because it moves entries. With 8 places six names fit, and
    // the seventh (28 > 24) doubles the table. The reference returned lasts until entries next
    // move.
    if (4 * (count_ + 1) > 3 * entries_.size()) grow();
    Entry& e = entries_[slot_of(name, m)];
    if (added) *added = !e.name;
    if (!e.name) {
        e.name = name;
        e.m = m;
        ++count_;
    }
    return e.bucket;
}

bool TraitTable::erase(AvmString name, uint64_t m) {
    if (entries_.empty()) return false;
    size_t i = slot_of(name, m);
    if (!entries_[i].name) return false;
    // Backward-shift deletion keeps every probe run unbroken.
    const size_t mask = entries_.size() - 1;
    entries_[i] = Entry{};
    --count_;
    for (size_t j = (i + 1) & mask; entries_[j].name; j = (j + 1) & mask) {
        const size_t home = entries_[j].m & mask;
        // An entry may fill the hole at i unless its home lies after i and up to j, going round
        // the end. With 8 places, i = 6 and j = 0, home 6 may move, but homes 7 and 0 must stay or
        // their probes would miss them.
        const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) {
            entries_[i] = std::move(entries_[j]);
            entries_[j] = Entry{};
            i = j;
        }
    }
    return true;
}

uint64_t TraitTable::filter_bits() const noexcept {
    uint64_t bits = 0;
    for_each([&](const Entry& e) { bits |= trait_filter_bit(e.m); });
    return bits;
}

namespace {

// The first entry of a bucket whose namespace is reached from one of the
// name's namespaces.
std::optional<Property> pick(const TraitBucket& bucket, const NamespaceSet& set) noexcept {
    // Entries are the outer loop, so the newest matching entry wins whatever the order of the
    // set's namespaces.
    for (const TraitEntry& e : bucket)
        for (size_t i = 0; i < set.size(); ++i)
            if (Namespace::matches(e.ns, set.at(i))) return e.prop;
    return std::nullopt;
}

}  // namespace

const TraitBucket* TraitMap::bucket_for(AvmString name, uint64_t m) const noexcept {
    // A clear bit proves the name is not in own. A set bit may come from another name, so a miss
    // there still goes on to shared.
    if ((filter & trait_filter_bit(m)) && own)
        if (const TraitBucket* b = own->find(name, m)) return b;
    return shared ? shared->find(name, m) : nullptr;
}

std::optional<Property> TraitMap::get_for_multiname(const Multiname& name) const noexcept {
    if (!name.name) return std::nullopt;
    const AvmString local = name.name;
    const TraitBucket* b = bucket_for(local, trait_name_mix(local));
    return b ? pick(*b, name.ns) : std::nullopt;
}

const TraitBucket* TraitMapBuilder::lookup_bucket(AvmString name, uint64_t m) const {
    if (filter_ & trait_filter_bit(m)) {
        const TraitTable* own = own_ ? &*own_ : (base_ ? base_.get() : nullptr);
        if (own)
            if (const TraitBucket* b = own->find(name, m)) return b;
    }
    return shared_ ? shared_->find(name, m) : nullptr;
}

TraitBucket& TraitMapBuilder::own_bucket(AvmString name) {
    if (!own_) {
        // The first write copies the superclass's table; base_ is kept so that finish can compare
        // against it.
        own_ = base_ ? *base_ : TraitTable{};
        own_->reserve(own_->size() + expected_);
    }
    const uint64_t m = trait_name_mix(name);
    bool added = false;
    TraitBucket& b = own_->find_or_add(name, m, &added);
    if (added) {
        // The new own bucket will hide the shared one, so it must start with the inherited entries
        // or they would be lost to lookups.
        if (shared_)
            if (const TraitBucket* s = shared_->find(name, m)) b = *s;
        filter_ |= trait_filter_bit(m);
    }
    return b;
}

std::optional<Property> TraitMapBuilder::insert(AvmString name, Namespace ns, Property prop) {
    TraitBucket& b = own_bucket(name);
    std::optional<Property> old;
    for (auto it = b.begin(); it != b.end(); ++it) {
        if (Namespace::matches(it->ns, ns)) {
            old = it->prop;
            // Leaves the loop straight after erasing, so only the first match is displaced and the
            // shifted list is not walked further.
            b.erase(it);
            break;
        }
    }
    b.insert(b.begin(), TraitEntry{ns, prop});
    return old;
}

std::optional<Property> TraitMapBuilder::get(AvmString name, Namespace ns) const {
    const TraitBucket* b = lookup_bucket(name, trait_name_mix(name));
    if (!b) return std::nullopt;
    for (const TraitEntry& e : *b)
        if (Namespace::matches(e.ns, ns)) return e.prop;
    return std::nullopt;
}

// Changes the property where it stands, so unlike insert it keeps the entry's namespace and its
// place in the list.
void TraitMapBuilder::replace(AvmString name, Namespace ns, Property prop) {
    TraitBucket& b = own_bucket(name);
    for (TraitEntry& e : b) {
        if (Namespace::matches(e.ns, ns)) {
            e.prop = prop;
            return;
        }
    }
    pennon::panic("trait replaced that does not exist");
}

TraitMap TraitMapBuilder::finish(pennon_gc::Mutation& mc) {
    TraitMap out;
    out.shared = shared_;
    out.shared_filter = shared_filter_;
    if (!own_) {
        // Nothing changed: the superclass's own table stands as it was.
        out.own = base_;
        out.filter = base_ ? filter_ : 0;
        if (!base_) out.filter = 0;
        return out;
    }
    // Prune buckets equal to the shared ones.
    if (shared_) {
        // Names are collected first, because erasing shifts entries and would disturb the walk
        // over the table.
        std::vector<std::pair<AvmString, uint64_t>> same;
        own_->for_each([&](const TraitTable::Entry& e) {
            if (const TraitBucket* s = shared_->find(e.name, e.m); s && same_bucket(*s, e.bucket))
                same.emplace_back(e.name, e.m);
        });
        for (auto& [name, m] : same) own_->erase(name, m);
    }
    const size_t n = own_->size();
    const size_t shared_n = shared_ ? shared_->size() : 0;
    // Merges when own has at least nine names and more than a quarter as many as shared: against
    // 40 shared names, 10 stay apart and 11 merge.
    if (n >= 9 && (!shared_ || 4 * n > shared_n)) {
        TraitTable merged;
        // Sized as growing would leave it, so the table order stays the same.
        size_t union_n = shared_n;
        if (shared_) own_->for_each([&](const TraitTable::Entry& e) { union_n += !shared_->find(e.name, e.m); });
        else union_n = n;
        merged.reserve(union_n);
        if (shared_)
            shared_->for_each([&](const TraitTable::Entry& e) {
                const TraitBucket* o = own_->find(e.name, e.m);
                // Own's bucket wins for a name in both tables; the second pass then fills only the
                // names that were newly added.
                merged.find_or_add(e.name, e.m) = o ? *o : e.bucket;
            });
        own_->for_each([&](const TraitTable::Entry& e) {
            bool added = false;
            TraitBucket& b = merged.find_or_add(e.name, e.m, &added);
            if (added) b = e.bucket;
        });
        // Taken before the table is moved from on the next line.
        out.shared_filter = merged.filter_bits();
        out.shared = Table::make(mc, std::move(merged));
        out.own = Table();
        out.filter = 0;
        return out;
    }
    if (n == 0) {
        out.own = Table();
        out.filter = 0;
        return out;
    }
    // Computed afresh, so bits left by pruned names no longer send lookups into own.
    out.filter = own_->filter_bits();
    // With equal sizes, finding each own bucket unchanged in base_ proves the tables equal, and
    // the superclass's table is then shared instead of making another.
    bool reuse = base_ && base_->size() == n;
    if (reuse)
        own_->for_each([&](const TraitTable::Entry& e) {
            const TraitBucket* b = base_->find(e.name, e.m);
            if (!b || !same_bucket(*b, e.bucket)) reuse = false;
        });
    out.own = reuse ? base_ : Table::make(mc, std::move(*own_));
    own_.reset();
    return out;
}

}  // namespace pennon_core::avm2
