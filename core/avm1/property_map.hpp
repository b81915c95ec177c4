#pragma once
// An insertion-ordered map from names to values with one hash index that
// serves both exact and case-folded lookups (the hash folds case).
//
// Entries sit in one array in insertion order. Removing an entry leaves a
// hole in the array instead of shifting the tail, so deleting every entry of
// a big map is linear; holes are squeezed out when an insertion finds more
// holes than entries. Positions are stable until that squeeze, so callers may
// remove entries while walking positions. Small maps have no index and are
// searched by walking the array.
//
// Arrays made whole keep their elements as one run of nameless entries in
// order: the i-th is element i, a decimal name inside the run is found by its
// value, and the run stays out of the hash index. An element's name is made
// only when asked for (element_name), or for each entry when the run
// dissolves (dissolve_sparse_run, by a caller that can make strings).
// Elements removed from the run's end (pop, a shorter length) leave dead
// slots right after it, its tail: a walk skips them with the run, so emptying
// an array from its end stays linear, and an element that continues the run
// takes the tail's place when it ends the map. A squeeze moves the run as one
// block, its holes with it, and counts only the holes out of it.
// Shift moves a whole run's values down in place (shift_run), so emptying an
// array from its start costs one tight move per element left.
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/avm1/hash_index.hpp"
#include "core/avm1/inline_vector.hpp"
#include "core/avm1/property_name.hpp"
#include "core/common/avm_string.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm1 {

using pennon_common::avm_string::AvmString;

// Script storage (property maps, value lists, texts) grows past
// kAdmitStorageFrom bytes only as the memory admission allows. A refusal is
// noted for this thread and ends the running script at its next step count
// (Context::count_steps) with the out-of-memory error; until then every
// growth is refused.
inline constexpr uint64_t kAdmitStorageFrom = uint64_t{1} << 24;
bool admit_script_storage(uint64_t bytes);
// A growth the admission allowed failed all the same (an address-space
// limit): noted as a refusal.
void refuse_script_storage();
// The script's growth was refused: it ends at its next step.
void refuse_script_growth();
inline thread_local bool script_storage_refused = false;
// The action count of the innermost context of this thread (none outside).
inline thread_local uint32_t* running_action_counter = nullptr;
// Room for `more` elements in a growing vector, through the admission; a
// large growth is made here, where its failure is a refusal.
template <class Vec>
bool admit_growth(Vec& v, size_t more = 1) {
    using T = typename Vec::value_type;
    if (v.size() + more <= v.capacity()) return true;
    const uint64_t count = std::max<uint64_t>(uint64_t{v.capacity()} * 2, uint64_t{v.size()} + more);
    if (count * sizeof(T) < kAdmitStorageFrom) return true;
    if (!admit_script_storage(count * sizeof(T))) return false;
    try {
        v.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        refuse_script_storage();
        return false;
    } catch (const std::length_error&) {
        refuse_script_storage();
        return false;
    }
    return true;
}

template <class V>
class PropertyMap {
public:
    static constexpr uint32_t NONE = UINT32_MAX;

    // A new object's map given its first two entries right after its
    // constructor, as start_with_proto_and gives an empty map them
    // (`proto` is "__proto__" as spelled; `name` neither "length" nor
    // decimal nor "__resolve"): the fields written, none of them asked.
    [[gnu::always_inline]] void start_fresh(AvmString proto, uint64_t proto_hash, const V& proto_value, AvmString name,
                                            uint64_t hash, const V& value) noexcept {
        entries_.push_in_room(Entry{proto, proto_hash, proto_value, true});
        entries_.push_in_room(Entry{name, hash, value, true});
        live_ = 2;
        hashed_bits_ = hash_bit(proto_hash) | hash_bit(hash);
        proto_pos_ = 0;
        added_ = 2;
    }
    // The entries a map holds inside it.
    static constexpr uint32_t inline_room() noexcept { return kInlineEntries; }

    // Live entries.
    uint32_t len() const noexcept { return live_; }
    bool is_empty() const noexcept { return live_ == 0; }
    // Positions run from 0 to slot_count() - 1; holes are not live.
    uint32_t slot_count() const noexcept { return static_cast<uint32_t>(entries_.size()); }
    bool live(uint32_t pos) const noexcept { return entries_[pos].live; }
    // Null for an element of the run (run_index gives its index).
    AvmString name(uint32_t pos) const noexcept { return entries_[pos].name; }
    // The element index of a run entry, else NONE.
    uint32_t run_index(uint32_t pos) const noexcept { return in_run(pos) ? pos - run_base_ : NONE; }
    // The entry's name, made by make(index) for an element of the run.
    template <class Make>
    AvmString element_name(uint32_t pos, Make&& make) const {
        const uint32_t i = run_index(pos);
        return i == NONE ? entries_[pos].name : make(i);
    }
    const V& value(uint32_t pos) const noexcept { return entries_[pos].value; }
    // The value at `pos` when that slot is live and named by exactly this
    // string, else null: a cached entry's test of its slot, bounds checked
    // once.
    [[gnu::always_inline]] const V* value_named(uint32_t pos,
                                                const pennon_common::avm_string::AvmStringRepr* name) const noexcept {
        if (pos >= entries_.size()) return nullptr;
        const Entry& e = entries_.data()[pos];
        return e.live && name != nullptr && e.name.repr().get() == name ? &e.value : nullptr;
    }
    // An entry to change in any way (attributes, accessors): a change that
    // cached lookups must see.
    V& value_mut(uint32_t pos) noexcept {
        note_change();
        if (in_run(pos)) run_varied_ = true;
        return entries_[pos].value;
    }
    // An entry whose stored value alone changes; the caller reports any other
    // change through note_change().
    V& value_mut_quiet(uint32_t pos) noexcept { return entries_[pos].value; }

    // Cached lookups have read this map: from now on each change of its
    // entries (not of stored values) starts a new lookup epoch.
    void observe() const noexcept { observed_ = true; }
    bool observed() const noexcept { return observed_; }
    // How many entries were added (modulo 2^16; each wrap starts a new
    // lookup epoch): while it and the epoch hold, a name the map lacked is
    // still missing, whatever was stored or removed meanwhile.
    uint16_t additions() const noexcept { return added_; }
    // The same counting only entries out of the run (the run's are decimal
    // names): a name that is no element's stays missing while this holds.
    uint16_t named_additions() const noexcept { return named_added_; }
    void note_change() const noexcept {
        if (observed_) bump_lookup_epoch();
    }

    // The position of the first entry equal to the name (exact or case-folded).
    uint32_t find(WStr name, bool case_sensitive) const noexcept {
        return find_hashed(name, name_hash(name), case_sensitive);
    }
    // (The name is taken as given: an AvmString's text, an out-of-line
    // call, is made only past the first check.)
    template <class Name>
    [[gnu::always_inline]] uint32_t find_hashed(const Name& name, uint64_t hash, bool case_sensitive) const noexcept {
        // No hashed entry's name has this hash's bit (and no run to look in):
        // a miss without a call.
        if (run_len_ == 0 && !has_bits(hash)) return NONE;
        return find_walked(name, hash, case_sensitive);
    }
    // False when find_hashed answers NONE for this hash at its first check.
    [[gnu::always_inline]] bool may_hold(uint64_t hash) const noexcept { return run_len_ != 0 || has_bits(hash); }
    // may_hold with the hash's bits made once (name_bits), for a check
    // repeated over many maps.
    static uint64_t name_bits(uint64_t hash) noexcept { return hash_bit(hash); }
    [[gnu::always_inline]] bool may_hold_bits(uint64_t bits) const noexcept {
        return run_len_ != 0 || (hashed_bits_ & bits) == bits;
    }
    // The position of element `index` where the run holds it live, else
    // NONE (the general find then answers): what find gives for the
    // index's decimal name, without making the name or its hash.
    [[gnu::always_inline]] uint32_t run_element(int64_t index) const noexcept {
        if (index < 0 || index >= run_len_ || !entries_[run_base_ + static_cast<uint32_t>(index)].live) return NONE;
        return run_base_ + static_cast<uint32_t>(index);
    }
    // find_hashed past its first check: the run, then the index or the walk.
    uint32_t find_walked(WStr name, uint64_t hash, bool case_sensitive) const noexcept {
        if (run_len_ != 0) {
            const uint32_t i = element_index(name);
            if (i < run_len_ && entries_[run_base_ + i].live) return run_base_ + i;
        }
        // No hashed entry's name has this hash's bit: a miss without a walk.
        if (!has_bits(hash)) return NONE;
        if (index_.empty()) {
            for (uint32_t i = 0; i < entries_.size(); ++i) {
                if (i == run_base_ && run_len_ != 0) {
                    i += run_len_ + run_tail_ - 1;
                    continue;
                }
                const Entry& e = entries_[i];
                if (e.live && e.hash == hash && name_eq(e.name, name, case_sensitive)) return i;
            }
            return NONE;
        }
        const uint32_t mask = static_cast<uint32_t>(index_.size()) - 1;
        for (uint32_t slot = static_cast<uint32_t>(hash) & mask;; slot = (slot + 1) & mask) {
            const uint32_t pos = index_[slot];
            if (pos == NONE) return NONE;
            const Entry& e = entries_[pos];
            if (e.live && e.hash == hash && name_eq(e.name, name, case_sensitive)) return pos;
        }
    }
    // find_hashed of "__proto__" (`proto`, `hash` its hash) as spelled,
    // the one name every walk of a chain asks each map for: the answer is
    // kept until a name of its length is added or an entry moves or goes.
    uint32_t find_proto(WStr proto, uint64_t hash) const noexcept {
        if (proto_pos_ == kProtoUnknown) proto_pos_ = find_hashed(proto, hash, true);
        return proto_pos_;
    }
    // find_proto's answer while it is kept (NONE: no such entry), or
    // kProtoUnknown.
    static constexpr uint32_t kProtoUnknown = NONE - 1;
    uint32_t known_proto() const noexcept { return proto_pos_; }
    // find_hashed of "length" (`length`, `hash` its hash), which array
    // natives and index stores ask at each step: kept for each case rule
    // until a name of its length is added or an entry moves or goes.
    // (The name is taken as given, an AvmString's text made only for the
    // search: known, the place costs no call.)
    template <class Name>
    uint32_t find_length(const Name& length, uint64_t hash, bool case_sensitive) const noexcept {
        uint32_t& kept = length_pos_[case_sensitive ? 1 : 0];
        if (kept == kProtoUnknown) [[unlikely]]
            kept = find_hashed(length, hash, case_sensitive);
        return kept;
    }
    // The places of `__proto__` and `length` (NONE: no such entry) in a new
    // array whose maker appended them, which holds no other name of their
    // lengths: kept as find_proto and find_length would find them.
    void keep_array_places(uint32_t proto, uint32_t length) const noexcept {
        proto_pos_ = proto;
        length_pos_[0] = length_pos_[1] = length;
    }
    // A new array's entries where the map holds none and has room for them
    // all: `__proto__` and `length` (neither `__resolve`, no digit first)
    // with their hashes, then the n elements (`element(i)` gives the value
    // of i) as the run; what append and append_element make one
    // by one, with both places kept. False, with nothing made, otherwise.
    template <class Element>
    bool start_array(AvmString proto, uint64_t proto_hash, V proto_value, AvmString length, uint64_t length_hash,
                     V length_value, uint32_t n, Element element) {
        if (!entries_.empty() || entries_.capacity() < size_t{n} + 2) return false;
        note_change();
        entries_.push_back(Entry{proto, proto_hash, std::move(proto_value), true});
        entries_.push_back(Entry{length, length_hash, std::move(length_value), true});
        hashed_bits_ |= hash_bit(proto_hash) | hash_bit(length_hash);
        proto_pos_ = 0;
        length_pos_[0] = length_pos_[1] = 1;
        live_ = 2;
        count_addition();
        count_addition();
        // The room is there, so the run is written.
        if (n != 0) append_new_run(n, element);
        return true;
    }
    // A new object's first two entries into an empty map that has the room:
    // "__proto__" as spelled (`proto`) and `name`, neither "length" nor
    // decimal nor "__resolve"; what start_with_proto and append_known make
    // one by one, the prototype link's place kept. False, with nothing made,
    // otherwise.
    [[gnu::always_inline]] bool start_with_proto_and(AvmString proto, uint64_t proto_hash, V proto_value,
                                                     AvmString name, uint64_t hash, V value) {
        if (!entries_.empty() || entries_.capacity() < 2) return false;
        note_change();
        entries_.push_in_room(Entry{proto, proto_hash, std::move(proto_value), true});
        entries_.push_in_room(Entry{name, hash, std::move(value), true});
        hashed_bits_ |= hash_bit(proto_hash) | hash_bit(hash);
        proto_pos_ = 0;
        live_ = 2;
        count_addition();
        count_addition();
        return true;
    }
    const V* get(WStr name, bool case_sensitive) const noexcept {
        const uint32_t pos = find(name, case_sensitive);
        return pos == NONE ? nullptr : &entries_[pos].value;
    }
    V* get_mut(WStr name, bool case_sensitive) noexcept {
        const uint32_t pos = find(name, case_sensitive);
        return pos == NONE ? nullptr : &entries_[pos].value;
    }
    bool contains(WStr name, bool case_sensitive) const noexcept { return find(name, case_sensitive) != NONE; }

    // Replaces the value of an exactly equal key in place, or appends.
    // Returns the entry's position.
    uint32_t insert(AvmString name, V value) {
        const uint64_t hash = name_hash(name);
        const uint32_t pos = find_hashed(name, hash, true);
        if (pos != NONE) {
            note_change();
            if (in_run(pos)) run_varied_ = true;
            entries_[pos].value = std::move(value);
            return pos;
        }
        return append(name, hash, std::move(value));
    }
    // Appends without looking for an equal key (the caller knows there is none).
    uint32_t append(AvmString name, uint64_t hash, V value) {
        if (name.len() == 9) {
            note_resolve(name);
            proto_pos_ = kProtoUnknown;
        } else if (name.len() == 6) {
            forget_length();
        }
        note_change();
        if (squeezes(dead_)) squeeze();
        if (!admit_growth(entries_)) return NONE;
        if (const WStr n = name; !n.is_empty() && n.at(0) >= '0' && n.at(0) <= '9') hashed_digits_ = true;
        const uint32_t pos = static_cast<uint32_t>(entries_.size());
        entries_.push_back(Entry{name, hash, std::move(value), true});
        ++live_;
        count_addition();
        if (++named_added_ == 0) bump_lookup_epoch();
        hashed_bits_ |= hash_bit(hash);
        bool indexed_ok = true;
        if (!index_.empty()) {
            if ((indexed() + 1) * 2 > index_.size()) indexed_ok = rebuild_index();
            else index_add(pos);
        } else if (indexed() > kIndexFrom) {
            rebuild_index();  // without an index the map is walked
        }
        if (!indexed_ok) {
            // The old index can't take one more: the entry goes again.
            entries_.pop_back();
            --live_;
            return NONE;
        }
        return pos;
    }

    // append of a name the caller knows is absent and neither "__resolve"
    // nor decimal (a new object's own entries), in a map without holes, run
    // or index that has the room: without append's other checks.
    uint32_t append_known(AvmString name, uint64_t hash, V value) {
        if (dead_ != 0 || run_len_ != 0 || !index_.empty() || entries_.size() >= kIndexFrom ||
            entries_.size() == entries_.capacity())
            return append(name, hash, std::move(value));
        if (name.len() == 9) proto_pos_ = kProtoUnknown;
        else if (name.len() == 6) forget_length();
        note_change();
        const auto pos = static_cast<uint32_t>(entries_.size());
        entries_.push_back(Entry{name, hash, std::move(value), true});
        ++live_;
        count_addition();
        hashed_bits_ |= hash_bit(hash);
        return pos;
    }

    // Whether append_small takes `name`: none whose place the map keeps
    // ("__proto__", "__resolve", "length") nor empty nor decimal. (Asked
    // once for a name a caller keeps, not at each append.)
    static bool small_name(AvmString name) noexcept {
        const uint32_t len = name.len();
        if (len == 9 || len == 6 || len == 0) return false;
        const uint16_t first = WStr(name).at(0);
        return first < '0' || first > '9';
    }
    // append of a name the caller knows is absent and small_name takes, in
    // a small map without holes, run or index that has the room: append's
    // steps without its squeeze, growth and index checks, which cannot
    // apply; `bits` are the name's (name_bits of its hash). False, with
    // nothing done, elsewhere.
    // (The value is made in its entry from `value`, its constructor's
    // arguments: a value made first was copied twice through the stack.)
    template <class... Args>
    [[gnu::always_inline]] bool append_small(AvmString name, uint64_t hash, uint64_t bits, const Args&... value) {
        if ((dead_ | run_len_) != 0 || !index_.empty() || entries_.size() >= kIndexFrom ||
            entries_.size() == entries_.capacity())
            return false;
        note_change();
        entries_.push_in_room(Entry{name, hash, V(value...), true});
        ++live_;
        count_addition();
        if (++named_added_ == 0) bump_lookup_epoch();
        hashed_bits_ |= bits;
        return true;
    }

    // append_known of "__proto__" as spelled (`proto`) as the first entry of
    // an empty map: find_proto's answer known from the start.
    uint32_t start_with_proto(AvmString proto, uint64_t hash, V value) {
        if (!entries_.empty()) return append_known(proto, hash, std::move(value));
        const uint32_t pos = append_known(proto, hash, std::move(value));
        proto_pos_ = pos;
        return pos;
    }

    // Appends the element `index` named by its decimal text (the caller knows
    // there is no entry of that name). It joins the run when it continues the
    // run at the end of the map, or starts one when the map has none.
    uint32_t append_element(AvmString name, uint32_t index, V value) {
        if (!joins_run(index)) return append(name, name_hash(name), std::move(value));
        return append_to_run(std::move(value));
    }
    // As append, but a decimal name that continues the run joins it.
    uint32_t append_or_extend(AvmString name, uint64_t hash, V value) {
        if (run_len_ == 0 && entries_.size() > kRunStartsBefore) return append(name, hash, std::move(value));
        if (!joins_run(element_index(name))) return append(name, hash, std::move(value));
        return append_to_run(std::move(value));
    }
    // The value of a decimal name without sign or leading zero (below 10^9),
    // or NONE.
    static uint32_t element_index(WStr name) noexcept {
        const uint32_t n = name.len();
        if (n == 0 || n > 9) return NONE;
        const uint16_t first = name.at(0);
        if (first < '0' || first > '9' || (first == '0' && n > 1)) return NONE;
        uint32_t v = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t u = name.at(i);
            if (u < '0' || u > '9') return NONE;
            v = v * 10 + (u - '0');
        }
        return v;
    }
    // Whether an entry out of the run may have a decimal name (one that
    // starts with a digit was made since the map was last cleared).
    bool may_hold_hashed_elements() const noexcept { return hashed_digits_; }
    // Whether append_or_extend of element `index` joins the run.
    bool extends_run(uint32_t index) const noexcept {
        return !(run_len_ == 0 && entries_.size() > kRunStartsBefore) && joins_run(index);
    }
    bool joins_run(uint32_t index) const noexcept {
        // A tail that ends the map goes before the element joins.
        const uint32_t dropped = tail_ends_map() ? run_tail_ : 0;
        if (squeezes(dead_ - dropped)) return false;  // append squeezes first
        return run_len_ == 0 ? index == 0 && run_dead_ == 0
                             : index == run_len_ && run_base_ + run_len_ + run_tail_ == entries_.size();
    }
    // Appends the next element of the run (joins_run holds).
    uint32_t append_to_run(V value) {
        const auto pos = before_run_append();
        if (!admit_growth(entries_)) return NONE;
        if (run_len_ == 0) start_run(pos);
        entries_.push_back(Entry{AvmString(), 0, std::move(value), true});
        ++live_;
        count_addition();
        ++run_len_;
        return pos;
    }
    // Whether the block holds room for one more entry (an append then grows
    // nothing and asks no admission).
    bool has_room() const noexcept { return entries_.size() < entries_.capacity(); }
    // append_to_run where has_room holds (joins_run too): the same entry
    // made, without the growth's call.
    [[gnu::always_inline]] void append_to_run_in_room(const V& value) noexcept {
        const auto pos = before_run_append();
        if (run_len_ == 0) start_run(pos);
        entries_.push_in_room(Entry{AvmString(), 0, value, true});
        ++live_;
        count_addition();
        ++run_len_;
    }
    // append_to_run of a new array's next element: the map was made by the
    // caller, holds no dead slot, and the run (or none yet) ends it, so the
    // element joins it without the checks.
    uint32_t push_new_element(const V& value) {
        if (!admit_growth(entries_)) return NONE;
        const auto pos = static_cast<uint32_t>(entries_.size());
        if (run_len_ == 0) start_run(pos);
        entries_.push_back(Entry{AvmString(), 0, value, true});
        ++live_;
        count_addition();
        ++run_len_;
        return pos;
    }
    // A new array's first n elements at once, as n push_new_element calls
    // would make them: value(i) of each, written in place, in order. False, with nothing done, when the map already
    // holds a run or a dead slot, or the room is refused.
    template <class Value>
    bool append_new_run(uint32_t n, Value&& value) {
        if (run_len_ != 0 || run_dead_ != 0 || run_tail_ != 0 || dead_ != 0) return false;
        if (!admit_growth(entries_, n)) return false;
        const auto base = static_cast<uint32_t>(entries_.size());
        // Each entry made once, in place.
        entries_.reserve(size_t{base} + n);
        for (uint32_t i = 0; i < n; ++i) entries_.push_back(Entry{AvmString(), 0, value(i), true});
        start_run(base);
        run_len_ = n;
        live_ += n;
        const uint32_t added = uint32_t{added_} + n;
        added_ = static_cast<uint16_t>(added);
        if (added > UINT16_MAX) bump_lookup_epoch();
        return true;
    }
    // store(to, from) for the run's elements `from`.. into `to`.. (`count`
    // of them, inside the run), in the order stores one by one take (the
    // lower first when moving down).
    template <class F>
    void move_run(uint32_t from, uint32_t to, uint32_t count, F&& store) {
        Entry* e = entries_.data() + run_base_;
        Entry* d = e + to;
        const Entry* s = e + from;
        // Pointers stepped, not indices: a splice moves most of a long run.
        if (to < from) {
            for (const Entry* end = s + count; s != end; ++s, ++d) store(d->value, s->value);
        } else {
            for (uint32_t i = count; i-- > 0;) store(d[i].value, s[i].value);
        }
    }
    // Whether no change but a stored value reached an entry of the run since
    // it started (its entries then all plain, as they were made).
    bool run_unvaried() const noexcept { return !run_varied_; }
    // Dead slots right before the run that were its first entries (never in
    // the index): room for the run to grow at its front.
    uint32_t run_lead() const noexcept { return run_len_ != 0 && lead_at_ == run_base_ ? lead_ : 0; }
    // Removes `d` elements at `at` (fewer than the run's length) by moving
    // the `at` elements before them d places up: the run starts d slots
    // later, the slots it leaves dead, its lead.
    void drop_run_span(uint32_t at, uint32_t d) {
        note_change();
        const uint32_t lead = run_lead();
        Entry* e = entries_.data() + run_base_;
        for (uint32_t j = at; j-- > 0;) e[d + j] = std::move(e[j]);
        for (uint32_t j = 0; j < d; ++j) e[j] = Entry{AvmString(), 0, V{}, false};
        run_base_ += d;
        run_len_ -= d;
        live_ -= d;
        dead_ += d;
        lead_ = lead + d;
        lead_at_ = run_base_;
    }
    // Opens `d` elements at `at` (d no more than the lead), fill(i) the
    // value of the i-th, by moving the `at` elements before them d places
    // down into the lead.
    template <class Fill>
    void open_run_span(uint32_t at, uint32_t d, Fill&& fill) {
        note_change();
        const uint32_t base = run_base_ - d;
        Entry* e = entries_.data() + base;
        for (uint32_t j = 0; j < at; ++j) e[j] = std::move(e[d + j]);
        for (uint32_t j = 0; j < d; ++j) e[at + j] = Entry{AvmString(), 0, fill(j), true};
        run_base_ = base;
        run_len_ += d;
        live_ += d;
        dead_ -= d;
        lead_ -= d;
        lead_at_ = base;
        const uint32_t added = uint32_t{added_} + d;
        added_ = static_cast<uint16_t>(added);
        if (added > UINT16_MAX) bump_lookup_epoch();
    }
    // The run: its first position and its length (0: none), and whether each
    // of its entries is live.
    uint32_t run_base() const noexcept { return run_base_; }
    uint32_t run_len() const noexcept { return run_len_; }
    bool run_whole() const noexcept { return run_dead_ == 0; }
    // Removes a whole run's first element as removing every element and
    // defining the rest again in order would: the live entries after the
    // run come before it, and each later value moves one place down (the
    // run's i-th entry is element i). Returns the first value.
    V shift_run() {
        note_change();
        proto_pos_ = kProtoUnknown;
        forget_length();
        const uint32_t base = run_base_;
        const uint32_t n = run_len_;
        std::vector<Entry> after;
        for (uint32_t i = base + n + run_tail_; i < entries_.size(); ++i)
            if (entries_[i].live) after.push_back(std::move(entries_[i]));
        const auto m = static_cast<uint32_t>(after.size());
        dead_ -= static_cast<uint32_t>(entries_.size()) - (base + n) - m;
        V first = std::move(entries_[base].value);
        // Entry i + 1's value goes with entry i's name to position base+m+i:
        // downwards when nothing comes before, else upwards from the end.
        if (m == 0) {
            for (uint32_t i = 0; i + 1 < n; ++i) entries_[base + i].value = std::move(entries_[base + i + 1].value);
        } else {
            for (uint32_t i = n - 1; i-- > 0;) {
                Entry& to = entries_[base + m + i];
                V v = std::move(entries_[base + i + 1].value);
                to.name = AvmString();
                to.hash = 0;
                to.live = true;
                to.value = std::move(v);
            }
        }
        for (uint32_t j = 0; j < m; ++j) entries_[base + j] = std::move(after[j]);
        entries_.resize(base + m + n - 1);
        --live_;
        run_tail_ = 0;
        run_len_ = n - 1;
        run_base_ = n == 1 ? 0 : base + m;
        // Positions moved: an index that can't be made again goes.
        if (m != 0 && (indexed() <= kIndexFrom || !rebuild_index())) index_.clear();
        if (live_ == 0) clear();
        return first;
    }
    // The slots a lookup that finds nothing visits: none once the map has an
    // index, else all but the run and its tail.
    uint32_t walked_slots() const noexcept {
        if (!index_.empty()) return 0;
        return static_cast<uint32_t>(entries_.size()) - (run_len_ == 0 ? 0 : run_len_ + run_tail_);
    }

    // Room for `n` more entries without growing (bulk appends).
    void reserve(size_t n) {
        reserve_entries(n);
        if (entries_.capacity() < entries_.size() + n) return;  // refused
        if (indexed() + n > kIndexFrom) {
            size_t cap = index_.empty() ? 16 : index_.size();
            while (cap < (indexed() + n + 1) * 2) cap *= 2;
            if (cap > index_.size()) {
                if (uint64_t{cap} * sizeof(uint32_t) >= kAdmitStorageFrom &&
                    !admit_script_storage(uint64_t{cap} * sizeof(uint32_t)))
                    return;
                if (!index_.assign(cap, NONE)) {
                    refuse_script_storage();
                    return;
                }
                for (uint32_t i = 0; i < entries_.size(); ++i)
                    if (entries_[i].live && !in_run(i)) index_add(i);
                forget_length();  // a folded lookup may meet another spelling first
            }
        }
    }
    // Appends a name no cached lookup can hold yet (the caller knows there
    // is no equal key): a change cached lookups must see only when it moves
    // the entries.
    uint32_t append_unheld(AvmString name, uint64_t hash, V value) {
        if (squeezes(dead_)) return append(name, hash, std::move(value));
        const Entry* before = entries_.data();
        const bool observed = std::exchange(observed_, false);
        const uint32_t pos = append(name, hash, std::move(value));
        observed_ = observed;
        if (entries_.data() != before) note_change();
        return pos;
    }
    // Room for `n` more entries, without index room (elements for the run).
    void reserve_entries(size_t n) {
        // (Inline: a new object's room is mostly there already.)
        if (entries_.size() + n <= entries_.capacity()) return;
        const Entry* before = entries_.data();
        if (admit_growth(entries_, n)) entries_.reserve(entries_.size() + n);
        // Cached lookups hold entries by address.
        if (entries_.data() != before) note_change();
    }

    std::optional<V> remove(WStr name, bool case_sensitive) {
        const uint32_t pos = find(name, case_sensitive);
        if (pos == NONE) return std::nullopt;
        return remove_at(pos);
    }
    V remove_at(uint32_t pos) {
        note_change();
        if (pos == proto_pos_) proto_pos_ = kProtoUnknown;
        if (pos == length_pos_[0] || pos == length_pos_[1]) forget_length();
        const bool run_end = in_run(pos) && pos == run_base_ + run_len_ - 1 && run_len_ > 1;
        if (in_run(pos) && !run_end) ++run_dead_;
        Entry& e = entries_[pos];
        V out = std::move(e.value);
        e.value = V{};
        e.name = AvmString();
        e.live = false;
        --live_;
        ++dead_;
        if (run_end) {
            // The last element leaves the run, and the holes before it with
            // it (the first element stays, as a hole if it is one).
            --run_len_;
            ++run_tail_;
            while (run_len_ > 1 && !entries_[run_base_ + run_len_ - 1].live) {
                --run_len_;
                ++run_tail_;
                --run_dead_;
            }
        }
        if (live_ == 0) clear();
        return out;
    }
    // Drops the entries for which keep(pos, value) is false.
    template <class F>
    void retain(F&& keep) {
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live && !keep(i, entries_[i].value)) remove_at(i);
    }
    void clear() noexcept {
        note_change();
        entries_.clear();
        index_.clear();
        live_ = 0;
        dead_ = 0;
        run_len_ = 0;
        run_base_ = 0;
        run_dead_ = 0;
        run_tail_ = 0;
        hashed_bits_ = 0;
        hashed_digits_ = false;
        proto_pos_ = kProtoUnknown;
        forget_length();
    }

    // Calls f(name, value) for each live entry in insertion order, the
    // names of the run's made by make(index).
    template <class Make, class F>
    void for_each(Make&& make, F&& f) const {
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live) f(element_name(i, make), entries_[i].value);
    }

    // A run with more holes than elements becomes ordinary entries, each
    // named by make(index), so that the squeezes that follow free its holes.
    template <class Make>
    void dissolve_sparse_run(Make&& make) {
        if (run_dead_ < 8 || run_dead_ * 2 <= run_len_) return;
        note_change();
        for (uint32_t i = run_base_; i < run_base_ + run_len_; ++i) {
            Entry& e = entries_[i];
            if (!e.live) continue;
            e.name = make(i - run_base_);
            e.hash = name_hash(e.name);
            hashed_bits_ |= hash_bit(e.hash);
        }
        hashed_digits_ = true;
        run_len_ = 0;
        run_base_ = 0;
        run_dead_ = 0;
        run_tail_ = 0;
        // The index now lacks the entries: made again, or none (walked).
        if (indexed() <= kIndexFrom || !rebuild_index()) index_.clear();
    }

    // Run entries have no name to visit.
    void trace(pennon_gc::Tracer& t) const {
        for (const Entry& e : entries_)
            if (e.live) {
                t.visit(e.name);
                t.visit(e.value);
            }
    }

private:
    static constexpr size_t kIndexFrom = 8;
    static constexpr uint32_t kInlineEntries = 5;
    // A run starts only among an array's first entries (constructor and
    // length come before the elements of a new array).
    static constexpr size_t kRunStartsBefore = 4;

    // 64 bytes for a property: a 56-byte entry (the flag in the value's
    // tail padding) made every walk and indexed read slower.
    struct Entry {
        // (Names and values are handles: the entries' block may move whole.)
        using moves_as_bytes = void;
        AvmString name;
        uint64_t hash;
        V value;
        bool live;
    };

    // Two of 64 bits for a name hash (the top bits of the hash mixed: the
    // index takes the low ones, and the top bits of short names' hashes
    // hardly differ, so that "x", "y" and "m" would share one). Two, so that
    // a small map refuses a name whose one bit another name shares ("x"
    // and "__proto__").
    static uint64_t hash_bit(uint64_t hash) noexcept {
        const uint64_t mixed = hash * 0x9e3779b97f4a7c15ull;
        return (uint64_t{1} << (mixed >> 58)) | (uint64_t{1} << ((mixed >> 52) & 63));
    }
    // Whether every bit of the hash is among the map's names' bits.
    [[gnu::always_inline]] bool has_bits(uint64_t hash) const noexcept {
        const uint64_t bits = hash_bit(hash);
        return (hashed_bits_ & bits) == bits;
    }

    void count_addition() noexcept {
        if (++added_ == 0) bump_lookup_epoch();
    }

    void forget_length() const noexcept { length_pos_[0] = length_pos_[1] = kProtoUnknown; }

    // A run starts at `pos`: as made, with no lead.
    void start_run(uint32_t pos) noexcept {
        run_base_ = pos;
        run_varied_ = false;
        lead_ = 0;
    }
    bool in_run(uint32_t pos) const noexcept { return run_len_ != 0 && pos >= run_base_ && pos < run_base_ + run_len_; }
    // Whether an insertion squeezes first, given the dead slots: holes out
    // of the run only (a squeeze keeps the run's).
    bool squeezes(uint32_t dead) const noexcept {
        const uint32_t loose = dead - run_dead_;
        return loose >= 8 && loose > live_;
    }
    // What an append to the run does first: a dead tail that ends the map
    // goes, and the change is noted; the new entry's position.
    [[gnu::always_inline]] uint32_t before_run_append() noexcept {
        if (tail_ends_map()) {
            entries_.resize(run_base_ + run_len_);
            dead_ -= run_tail_;
            run_tail_ = 0;
        }
        note_change();
        return static_cast<uint32_t>(entries_.size());
    }
    bool tail_ends_map() const noexcept {
        return run_tail_ != 0 && run_base_ + run_len_ + run_tail_ == entries_.size();
    }
    void index_add(uint32_t pos) noexcept {
        const uint32_t mask = static_cast<uint32_t>(index_.size()) - 1;
        uint32_t slot = static_cast<uint32_t>(entries_[pos].hash) & mask;
        while (index_[slot] != NONE) slot = (slot + 1) & mask;
        index_[slot] = pos;
    }
    // Entries the hash index holds (all but the run and its tail).
    size_t indexed() const noexcept { return entries_.size() - run_len_ - run_tail_; }
    // False when the memory for it is refused (the index is then as it was).
    bool rebuild_index() {
        size_t cap = 16;
        while (cap < (indexed() + 1) * 2) cap *= 2;
        if (uint64_t{cap} * sizeof(uint32_t) >= kAdmitStorageFrom &&
            !admit_script_storage(uint64_t{cap} * sizeof(uint32_t)))
            return false;
        if (!index_.assign(cap, NONE)) {
            refuse_script_storage();
            return false;
        }
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live && !in_run(i)) index_add(i);
        forget_length();  // a folded lookup may meet another spelling first
        return true;
    }
    void squeeze() {
        // The run moves down as one block, its holes with it.
        size_t out = 0;
        uint32_t base = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (run_len_ != 0 && i == run_base_) {
                base = static_cast<uint32_t>(out);
                for (uint32_t j = 0; j < run_len_; ++j, ++out)
                    if (out != i + j) entries_[out] = std::move(entries_[i + j]);
                i += run_len_ - 1;
                continue;
            }
            if (entries_[i].live) {
                if (out != i) entries_[out] = std::move(entries_[i]);
                ++out;
            }
        }
        entries_.resize(out);
        dead_ = run_dead_;
        run_tail_ = 0;  // dead, so gone
        lead_ = 0;
        run_base_ = base;
        hashed_bits_ = 0;
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live && !in_run(i)) hashed_bits_ |= hash_bit(entries_[i].hash);
        proto_pos_ = kProtoUnknown;
        forget_length();
        // Positions moved: an index that can't be made again goes.
        if (indexed() <= kIndexFrom || !rebuild_index()) index_.clear();
    }

    // An object's first entries are inside it: a constructor's instance
    // of a few members needs no storage of its own.
    InlineVector<Entry, kInlineEntries> entries_;
    HashIndex index_;
    uint32_t live_ = 0;
    uint32_t dead_ = 0;
    uint32_t run_base_ = 0;
    uint32_t run_len_ = 0;
    uint32_t run_dead_ = 0;  // holes inside the run
    uint32_t run_tail_ = 0;  // dead slots right after the run, never indexed
    // run_lead's slots, while the run starts at lead_at_.
    uint32_t lead_ = 0;
    uint32_t lead_at_ = 0;
    // The hash bits (hash_bit) of every hashed entry made since the map was
    // last cleared or squeezed; removals leave theirs.
    uint64_t hashed_bits_ = 0;
    // find_proto's answer (NONE: no such entry), or kProtoUnknown.
    mutable uint32_t proto_pos_ = kProtoUnknown;
    // find_length's answers (case-insensitive, then exact), or kProtoUnknown.
    mutable uint32_t length_pos_[2] = {kProtoUnknown, kProtoUnknown};
    mutable bool observed_ = false;
    bool run_varied_ = false;
    bool hashed_digits_ = false;
    uint16_t added_ = 0;
    uint16_t named_added_ = 0;
};

}  // namespace pennon_core::avm1
