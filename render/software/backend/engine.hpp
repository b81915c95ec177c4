#pragma once
// The messages between the CPU backend and its raster thread: the plan of one
// frame and of its bitmap-cache entries (a Job), and the raster thread's answer
// (a Done).
#include "memory/memory_tokens.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pennon_render_software::engine {

// Set for the duration of frame drawing on threads where a panic is caught and
// reported in the answer instead of unwinding further (the raster thread, and
// the owning thread when it draws inline).
inline thread_local bool RECOVERABLE = false;

// A rectangle of target pixels: x, y, width, height.
struct PixelRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Commands a part picks from a list that all parts of one drawing share. They
// are cloned by the thread that draws the part, so that cutting a drawing into
// parts stays cheap on the thread that plans it.
struct Picks {
    static constexpr std::uint32_t RUN_BREAK = 0xFFFFFFFFu;  // a run-break marker
    static constexpr std::uint32_t PART_HEAD = 0xFFFFFFFEu;  // a part-head marker
    std::shared_ptr<const pennon_render::CommandList> from;
    std::vector<std::uint32_t> at;  // indices into from's commands, or a marker
};

// One piece of a divided drawing: its rectangle and the commands to draw in it,
// in the target's coordinates: its own, then its picks.
struct Part {
    PixelRect rect;
    pennon_render::CommandList commands;
    std::optional<Picks> picks{};
};

// A part's commands as one list: `own`, then the picks cloned.
pennon_render::CommandList take_commands(pennon_render::CommandList own, std::optional<Picks> picks);
inline pennon_render::CommandList take_commands(Part& part) {
    return take_commands(std::move(part.commands), std::exchange(part.picks, std::nullopt));
}

// How one bitmap-cache entry is drawn.
struct EntryPlan {
    struct Whole {};  // the whole list, on the raster thread
    struct Parts {
        std::vector<Part> parts;
    };  // whole bitmap in bands over the band threads
    struct Damaged {
        std::vector<Part> parts;
    };                 // only these rectangles (at most 8)
    struct Copies {};  // plain pixel copies of other bitmaps
    struct OnThread {  // whole, on one band thread beside others
        pennon_memory::alloc_admission::ScratchHeld hold;
    };
    std::variant<Whole, Parts, Damaged, Copies, OnThread> kind;
};

// A cache entry with its plan; entries come in ascending level, and an entry
// never draws the bitmap of an entry of its own or a higher level.
struct PlannedEntry {
    EntryPlan plan;
    pennon_render::BitmapCacheEntry entry;
    std::uint32_t level = 0;
};

// What to draw of the frame itself.
struct Plan {
    struct Nothing {};
    struct Whole {
        pennon_render::CommandList commands;
    };
    struct Parts {
        std::vector<Part> parts;
    };
    std::variant<Nothing, Whole, Parts> kind;
};

// Job quality: 0 low (no anti-aliasing), 1 medium, 2 high and above.
inline constexpr std::uint8_t kQualityLow = 0;
inline constexpr std::uint8_t kQualityMedium = 1;
inline constexpr std::uint8_t kQualityHigh = 2;

inline std::uint8_t quality_byte(pennon_render::StageQuality q) {
    switch (q) {
        case pennon_render::StageQuality::Low: return kQualityLow;
        case pennon_render::StageQuality::Medium: return kQualityMedium;
        default: return kQualityHigh;
    }
}

// One frame for the raster thread.
struct Job {
    std::vector<PlannedEntry> entries;  // drawn first, in order
    Plan plan;
    std::uint32_t width = 0;  // the framebuffer size the plan was made for
    std::uint32_t height = 0;
    std::uint32_t background = 0;  // straight RGBA, red in the low byte
    std::uint8_t quality = kQualityHigh;
    // What the last frame's record alone still held (its shapes, when the
    // movie replaced them): let go of by the raster thread once it has
    // answered, while the main thread goes on with the next frame.
    std::shared_ptr<void> retired;
    // Pixels still on their way into bitmaps the frame draws (a GPU picture
    // read back): put in by the drawing thread before it draws, in order, so
    // that the thread sending the frame doesn't wait for them.
    std::vector<std::function<void()>> fills;
};

// The raster thread's answer to one job.
struct Done {
    std::vector<PixelRect> drawn;          // rewritten framebuffer rectangles, in order
    std::vector<std::string> unsupported;  // filters met and drawn without
    std::optional<std::string> panic;      // a panic caught while drawing
    std::uint32_t whole_lookups = 0;       // strip-cache lookups of a whole frame
    std::uint32_t whole_stores = 0;        // strip-cache stores of a whole frame
    float raster_ms = 0;
    bool redraw_whole = false;  // asks for the next frame whole
    bool refused = false;       // memory was refused: some drawing was left undone
};

struct FrameTarget;

// The frame the backend shows: premultiplied RGBA8 pixels as 32-bit words (red in
// the low byte), rows top to bottom. Shared between the backend, the raster
// thread that draws into it and whoever shows it; every access takes the lock.
// Replaced whole on a resize, never reallocated in place.
struct Framebuffer {
    std::mutex lock;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(1, 0);  // width × height words
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    // Where drawn rectangles are also written, in the shower's pixel format (frame_target.hpp).
    std::shared_ptr<FrameTarget> target;
};
using SharedFramebuffer = std::shared_ptr<Framebuffer>;

// What a raster-thread state is made with.
struct RasterSetup {
    SharedFramebuffer frame;
    std::size_t threads = 1;       // raster threads a drawing may use, at least 1
    bool strip_rasterizer = true;  // else the path rasteriser
    bool trace = false;            // "PENNON_SW_TRACE" was present
};

// The answer that stands in when the raster thread is gone.
inline Done thread_ended() {
    Done done;
    done.panic = "the raster thread ended";
    return done;
}

}  // namespace pennon_render_software::engine
