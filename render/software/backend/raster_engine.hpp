#pragma once
// The raster thread's drawing state: one frame job at a time, drawn with the
// strip rasterizer (or the path rasteriser) into the shared framebuffer and the
// cache bitmaps, with the band threads helping where the job allows.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "render/software/backend/engine.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/backend/work.hpp"
#include "render/software/backend/worker.hpp"
#include "render/software/path/draw.hpp"
#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace pennon_render_software {
class SoftBitmap;
}

namespace pennon_render_software::engine {

// Sides above this are not drawn by the strip rasterizer.
inline constexpr std::uint32_t MAX_STRIP_SIDE = 65535;
// Parts up to this many bytes are drawn into one buffer; bands of larger ones hold at most this.
inline constexpr std::uint64_t PIECE_BYTES = 262144;
// Band scratch from this many bytes on asks the memory admission first.
inline constexpr std::uint64_t ASK_FROM_BYTES = 1u << 20;
// Caches of fewer pixels are small: drawn beside bigger ones on band threads.
inline constexpr std::uint64_t SMALL_PIXELS = 65536;
// Drawings of at most this many pixels stay on the calling thread.
inline constexpr std::uint64_t ALONE_PIXELS = 65535;

// A part drawn into pixels of its own (w × h premultiplied RGBA8); none when it
// was given up (too large, or rasterising failed).
struct DrawnPart {
    PixelRect rect;
    std::optional<std::vector<std::uint8_t>> pixels;
};

// Parts in input order, and the parts no memory could be had for, untouched.
struct PartsDrawn {
    std::vector<DrawnPart> drawn;
    std::vector<Part> undrawn;
};

// Where the low-memory drawing puts a drawn piece (x, y, w, h, pixels).
using Place =
    std::function<void(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::vector<std::uint8_t>)>;

// Premultiplied RGBA8 of a straight colour.
std::uint32_t premultiplied(swf::Color c);
swf::Color unpacked(std::uint32_t rgba);

class Raster final : public FrameRaster {
public:
    explicit Raster(const RasterSetup& setup);
    ~Raster() override;

    Done execute(Job job, std::chrono::steady_clock::time_point sent) override;
    void recover() override;
    void after_answer() override { retired_.reset(); }

    // Draws the list over the target with the path rasteriser.
    raster::Surface run(raster::Surface target, std::uint8_t quality, pennon_render::CommandList commands);

    // Draws every part into a surface of its own, over the band threads when
    // the parts are large enough. Without the strip rasterizer: nothing.
    PartsDrawn render_parts(std::vector<Part> parts, std::uint32_t background, std::uint8_t quality,
                            stages::Context context);

    // Draws the parts one at a time with little scratch: whole when small,
    // else in row bands of at most PIECE_BYTES, else row group by row group.
    // False when some part (or some of its rows) could not be drawn.
    bool draw_parts_low_memory(std::vector<Part> parts, std::uint32_t background, std::uint8_t quality, bool as_cache,
                               const Place& place);

    // Draws one cache entry into its bitmap the way its plan says.
    void draw_entry(pennon_render::BitmapCacheEntry entry, EntryPlan plan, std::uint8_t quality,
                    std::vector<std::string>& unsupported);

    strata::Strata* strata() noexcept { return strata_ ? strata_.get() : nullptr; }
    std::set<std::string>& warned() noexcept { return warned_; }
    std::size_t threads() const noexcept { return threads_; }
    const SharedFramebuffer& frame() const noexcept { return frame_; }
    const raster::DrawTally& tally() const noexcept { return tally_; }
    // This state's drawing context for the band batches it joins.
    Drawer& drawer();

private:
    void draw_groups(std::vector<PlannedEntry> entries, std::uint8_t quality, std::vector<std::string>& unsupported);
    void draw_group(std::vector<PlannedEntry> group, std::uint8_t quality, std::vector<std::string>& unsupported);
    // The frame plan; false when some of it was refused.
    bool draw_frame(Plan plan, std::uint32_t width, std::uint32_t height, std::uint32_t background,
                    std::uint8_t quality, std::vector<PixelRect>& drawn);
    bool draw_whole_frame(pennon_render::CommandList commands, std::uint32_t width, std::uint32_t height,
                          std::uint32_t background, std::uint8_t quality, std::vector<PixelRect>& drawn);
    bool draw_frame_parts(std::vector<Part> parts, std::uint32_t background, std::uint8_t quality,
                          std::vector<PixelRect>& drawn);
    // Draws parts that lie inside the frame straight into it, the frame locked
    // meanwhile; whether all were drawn, or none when some part lies outside
    // (nothing is drawn then).
    std::optional<bool> draw_parts_in_frame(std::vector<Part>& parts, std::uint32_t background, std::uint8_t quality,
                                            std::vector<PixelRect>& drawn);
    // Draws one part into the target surface (w × h at its place) on this thread;
    // false when it could not be drawn.
    bool draw_one_part(const Part& part, std::uint32_t background, std::uint8_t quality, bool as_cache,
                       pennon_render::CommandList commands, const Place& place);
    void render_cache_bands(SoftBitmap& bitmap, pennon_render::BitmapCacheEntry& entry, std::vector<Part> parts,
                            std::uint8_t quality, std::vector<std::string>& unsupported);
    void draw_damaged(SoftBitmap& bitmap, pennon_render::BitmapCacheEntry& entry, std::vector<Part> parts,
                      std::uint8_t quality);
    void draw_copies(SoftBitmap& bitmap, pennon_render::BitmapCacheEntry& entry);
    void draw_whole_entry(SoftBitmap& bitmap, pennon_render::BitmapCacheEntry& entry, std::uint8_t quality,
                          std::vector<std::string>& unsupported);

    class OwnDrawer;

    std::unique_ptr<strata::Strata> strata_;
    std::set<std::string> warned_;
    SharedFramebuffer frame_;
    std::size_t threads_ = 1;
    bool trace_ = false;
    raster::DrawTally tally_;
    // The list the frame's bands picked from, let go of after the answer
    // rather than by whichever band thread finishes last.
    std::shared_ptr<const pennon_render::CommandList> retired_;
    std::unique_ptr<OwnDrawer> drawer_;
};

// The concrete state (make_raster gives it as a FrameRaster).
std::unique_ptr<Raster> make_engine_raster(const RasterSetup& setup);

// Draws one cache entry whole into its bitmap (a band thread's beside or spread
// task); the names of the filters it met and did not apply.
std::vector<std::string> draw_small_entry(strata::Strata& front, std::set<std::string>& warned,
                                          pennon_render::BitmapCacheEntry entry, std::uint8_t quality);

// A cache whose pixels could not all be drawn: the next frame draws it whole.
void cache_pixels_not_had(SoftBitmap& bitmap);

// Applies the entry's filters to the drawn pixels; the drawn box after them and
// the names of those not applied (appended).
std::optional<std::array<std::uint32_t, 4>> apply_entry_filters(
    raster::Surface& pixels, const std::vector<std::shared_ptr<const pennon_render::Filter>>& filters,
    std::optional<std::array<std::uint32_t, 4>> box, std::vector<std::string>& unsupported);

// The job's strip-cache tally, for band threads drawing its batches.
std::shared_ptr<strip_cache::WholeCounts> job_sink();

namespace testing {
// Test-only: the next n band drawings panic.
inline constinit std::atomic<int> FAIL_BAND_DRAWS{0};
// Test-only: the next n jobs panic once their housekeeping is done.
inline constinit std::atomic<int> FAIL_JOBS{0};
}  // namespace testing

}  // namespace pennon_render_software::engine
