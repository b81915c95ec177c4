#pragma once
// What a render costs, fed to the frame room, to the pacer's per-second
// frame-time samples and to the give-back's longest frame; every 30 s the
// self-report line that field reports read.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.hpp"

namespace pennon_memory::frame_room {
class FrameRoom;
}

namespace pennon_core {

class GcPacer;

struct RenderSample {
    pennon_platform::Instant t0;                       // render start
    pennon_platform::Duration display_wait_growth{0};  // the renderer's display wait during the render
    std::uint32_t joins_done_at_start = 0;             // the give-back's joined runs done at the start
    bool between_frames = false;                       // a Smooth Motion picture
    std::optional<double> refresh_ms{};                // render interval, else the display's refresh
};

struct ReportCounts {
    std::size_t libraries = 0;
    std::size_t orphans = 0;
    std::size_t enter_frame_listeners = 0;
    std::uint32_t loads = 0;
};

class ReportServices {
public:
    virtual ~ReportServices() = default;
    virtual std::string route_summary() = 0;
    virtual ReportCounts counts() = 0;
    virtual void count_owners() = 0;
};

// At the end of every render (also a skipped one).
void note_render(GcPacer& pacer, pennon_memory::frame_room::FrameRoom& room, const RenderSample& sample,
                 ReportServices& services);

}  // namespace pennon_core
