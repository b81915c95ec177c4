#pragma once
// Pictures of the drawing scenes against cairo's: the scenes' fixtures and
// the rules frames are held to.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pennon_avm2_flash::testing {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // r, g, b, a per pixel.
    std::vector<std::uint8_t> rgba;
};

Picture read_picture(const std::filesystem::path& path);

// What the reference picture says of each pixel (1 or 0): near an edge (a
// step of more than 24 within two pixels), or inside a solid area (one colour
// over 5 x 5).
struct Regions {
    std::vector<std::uint8_t> edge;
    std::vector<std::uint8_t> solid;
};
Regions regions_of(const Picture& reference);

// Empty when `got` holds to the rules: solid interiors exact, no pixel off
// by more than 8 away from edges, mean channel difference under 1; else
// what broke them.
std::string judge(const Picture& got, const Picture& reference, const Regions& regions);

// Runs pennon_harness over `movie` for `frames` frames into `out`: what it
// said on stderr, with its status when not 0. `env` goes before the command
// (assignments ending in a space), `flags` after the frame folder (each
// starting with a space).
std::string run_harness(const std::filesystem::path& movie, const std::filesystem::path& out, int frames,
                        const std::string& env = "", const std::string& flags = "");

// The scenes scenes.py wrote, in order.
std::vector<std::string> scene_names(const std::filesystem::path& dir);

}  // namespace pennon_avm2_flash::testing
