#pragma once
// Runs of flat-coloured shapes in a command list: the frame planner must keep
// the commands of one run in one part, since they share a pending layer.
#include <cstdint>
#include <optional>
#include <vector>

#include "render/command_list.hpp"

namespace pennon_render_software::strata {

// The walk over a list's commands (nested blend lists included).
struct RunWalk {
    std::uint64_t run = 0;        // low 16 bits: in a run; upper 48: the run's flat colour
    std::uint32_t depth = 0;      // mask definitions nested inside the one being skipped
    bool any = false;             // some command started a run
    std::uint8_t mask_phase = 0;  // 0 none, 1 in a mask definition, 2 between deactivate and pop
    std::uint8_t link = 2;        // per top-level command

    void command(const pennon_render::Command& command);

private:
    void end_run();
};

// One code per command: bit 1 the command is in a run after it; bit 0 the
// command before it was in a run this command didn't end. None for an empty
// list or one where no run starts.
std::optional<std::vector<std::uint8_t>> run_links(const std::vector<pennon_render::Command>& commands);

// Every command draws a software shape black without bitmap paints.
bool all_black(const pennon_render::CommandList& commands);

}  // namespace pennon_render_software::strata
