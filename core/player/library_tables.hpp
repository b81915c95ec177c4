#pragma once
// The root's part of the character library (core/library): each movie's
// library lives exactly as long as its movie, each ActionScript 3 class's
// library symbol as long as its class. Settled in every finalisation window.
#include <cstdint>

#include "core/common/swf_movie.hpp"
#include "gc/ephemeron.hpp"

namespace pennon_library {
class MovieLibrary;
struct LibraryData;
}  // namespace pennon_library

namespace pennon_core {

// The key type of class handles, which the table only compares.
struct LibraryClassKey {
    static constexpr bool gc_leaf = true;
};

// A movie and a character id of its library.
struct MovieSymbol {
    pennon_common::tag_utils::SwfMovie movie;
    std::uint16_t id = 0;
    void trace(pennon_gc::Tracer& t) const { t.visit(movie); }
};

struct LibraryTables {
    // Movie -> its MovieLibrary.
    pennon_gc::EphemeronTable<pennon_common::tag_utils::SwfMovieData, pennon_gc::Gc<pennon_library::MovieLibrary>>
        movie_libraries;
    // ActionScript 3 class -> the symbol it is bound to.
    pennon_gc::EphemeronTable<LibraryClassKey, MovieSymbol> class_symbols;
    // Device and global fonts (core/library's LibraryData), made on first use.
    pennon_gc::Gc<pennon_library::LibraryData> shared;

    static pennon_gc::Gc<LibraryClassKey> class_key(pennon_gc::GcErased cls) {
        return cls.downcast_unchecked<LibraryClassKey>();
    }

    void trace(pennon_gc::Tracer& t) const {
        t.visit(movie_libraries);
        t.visit(class_symbols);
        t.visit(shared);
    }
    // True when it marked values (marking resumes); otherwise the entries of
    // dead movies and classes are gone afterwards.
    bool settle(pennon_gc::Finalization& fc);
};

}  // namespace pennon_core
