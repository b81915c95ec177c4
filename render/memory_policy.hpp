#pragma once
// What a renderer that shares the process's memory ceiling tells the player
// about memory, and what it lets go of when asked.
#include <utility>

namespace pennon_render {

class MemoryPolicy {
public:
    virtual ~MemoryPolicy() = default;

    // Lets go of what nothing drew lately; `movie_hidden` when the movie isn't shown.
    virtual void release_unused(bool /*movie_hidden*/) {}
    // True and the drawing scale (below 1) while drawing smaller to save memory.
    virtual std::pair<bool, float> memory_saving() const { return {false, 1.0f}; }
    // Short of GPU memory: the player lets go of caches and textures not drawn lately.
    virtual bool is_short_of_memory() const { return false; }
    // Memory is tight: decoded images and departed objects' caches go sooner.
    virtual bool memory_is_tight() const { return true; }
    // Memory is short.
    virtual bool memory_is_short() const { return true; }
    // The machine's memory class is small.
    virtual bool memory_class_is_tight() const { return true; }
};

}  // namespace pennon_render
