/*
 * Removes the library entries of dead movies and classes, but only in a window where settling both
 * tables marked nothing new.
 */
#include "core/player/library_tables.hpp"

#include "base/log.hpp"

namespace pennon_core {

bool LibraryTables::settle(pennon_gc::Finalization& fc) {
    const auto marked = fc.marked_count();
    movie_libraries.settle(fc);
    class_symbols.settle(fc);
    // A newly marked value may keep further keys alive, so nothing is removed yet.
    if (fc.marked_count() != marked) return true;
    class_symbols.remove_dead(fc);
    if (!movie_libraries.has_dead(fc)) return false;
    const std::size_t released = movie_libraries.remove_dead(fc);
    PENNON_DEBUG("pennon_core::library", "Released the libraries of {} movies, {} remain", released,
                 movie_libraries.size());
    return false;
}

}  // namespace pennon_core
