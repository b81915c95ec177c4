#pragma once
// The root's weak structures, settled in the collector's finalisation window of
// every cycle: the movie table (a loaded movie to its library) and the
// class-symbol table (an ActionScript 3 class to its library symbol) keep a
// value alive exactly as long as its key lives; weak-keyed dictionaries lose
// the entries of dead object keys; sounds owned by dead script objects, and
// those of dead movies' libraries, are handed back for release.
//
// Library needs `void sound_handles(std::vector<SoundHandle>&) const`; Dict is
// an arena type with `bool has_dead_object_keys(const Finalization&) const` and
// `std::size_t remove_dead_object_keys(const Finalization&)`.
#include <algorithm>
#include <vector>

#include "base/log.hpp"
#include "core/audio/handle.hpp"
#include "gc/ephemeron.hpp"

namespace pennon_core {

using SoundHandle = backend::audio::SoundHandle;

struct SoundOwnerTarget {
    static constexpr bool gc_leaf = true;
};

// A sound that a script object owns; the owner is held weakly.
struct SoundOwner {
    pennon_gc::GcWeak<SoundOwnerTarget> owner;
    SoundHandle sound;

    static SoundOwner of(pennon_gc::GcErased object, SoundHandle sound) {
        return {pennon_gc::GcErased(object.header()).downcast_unchecked<SoundOwnerTarget>().downgrade(), sound};
    }
    void trace(pennon_gc::Tracer& t) const { t.visit(owner); }
};

template <class MovieKey, class Library, class ClassKey, class Symbol, class Dict>
struct WeakTables {
    pennon_gc::EphemeronTable<MovieKey, Library> movies;
    pennon_gc::EphemeronTable<ClassKey, Symbol> class_symbols;
    std::vector<SoundOwner> sound_owners;
    std::vector<SoundHandle> sounds_to_release;  // emptied by the pacing step
    std::vector<pennon_gc::GcWeak<Dict>> weak_dictionaries;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(movies);
        t.visit(class_symbols);
        t.visit(sound_owners);
        t.visit(weak_dictionaries);
    }

    // One settling pass: true when everything is settled, false when marking
    // must resume (values marked, or the root changed).
    bool settle(pennon_gc::Finalization& fc) {
        const auto marked = fc.marked_count();
        movies.settle(fc);
        class_symbols.settle(fc);
        if (fc.marked_count() != marked) return false;

        bool removed_keys = false;
        for (const auto& w : weak_dictionaries) {
            if (fc.is_dead(w)) continue;
            auto dict = w.upgrade(fc);
            if (dict && dict->has_dead_object_keys(fc)) removed_keys |= dict.write(fc).remove_dead_object_keys(fc) > 0;
        }

        const bool owner_dead = std::any_of(sound_owners.begin(), sound_owners.end(),
                                            [&](const SoundOwner& o) { return fc.is_dead(o.owner); });
        const bool dict_dead = std::any_of(weak_dictionaries.begin(), weak_dictionaries.end(),
                                           [&](const auto& w) { return fc.is_dead(w); });
        if (!movies.has_dead(fc) && !class_symbols.has_dead(fc) && !owner_dead && !dict_dead) return !removed_keys;

        movies.for_each([&](const pennon_gc::GcWeak<MovieKey>& key, const Library& library) {
            if (fc.is_dead(key)) library.sound_handles(sounds_to_release);
        });
        std::erase_if(sound_owners, [&](const SoundOwner& o) {
            if (!fc.is_dead(o.owner)) return false;
            sounds_to_release.push_back(o.sound);
            return true;
        });
        const std::size_t released = movies.remove_dead(fc);
        class_symbols.remove_dead(fc);
        PENNON_DEBUG("pennon_core::gc", "Released the libraries of {} movies, {} remain", released, movies.size());
        std::erase_if(weak_dictionaries, [&](const auto& w) { return fc.is_dead(w); });
        fc.root_changed();
        return false;
    }
};

}  // namespace pennon_core
