/*
 * Words per-target counts for the log: one text gives the failing targets' pixel and block
 * numbers, the other names the sample counts checked.
 */
#include "render/gpu/checks/fetch_outcome.hpp"

#include <fmt/format.h>

#include <vector>

namespace pennon_render_gpu::fetch_check {

std::string Outcome::describe(std::span<const Count> counts) {
    std::vector<std::string> texts;
    for (const Count& c : counts) {
        if (!c.failing()) continue;
        // A failing count has at least one part; 3 kept and 2 wrong read "3 pixels kept the clear
        // colour, 2 pixels were another wrong colour" before the block count.
        std::vector<std::string> parts;
        if (c.kept_clear > 0) parts.push_back(fmt::format("{} pixels kept the clear colour", c.kept_clear));
        if (c.wrong > 0) parts.push_back(fmt::format("{} pixels were another wrong colour", c.wrong));
        texts.push_back(fmt::format("{}, in {} 4x2 blocks at {}x", fmt::join(parts, ", "), c.blocks, c.samples));
    }
    return fmt::format("{}", fmt::join(texts, "; "));
}

std::string Outcome::samples(std::span<const Count> counts) {
    std::vector<std::string> texts;
    for (const Count& c : counts) texts.push_back(fmt::format("{}x", c.samples));
    return fmt::format("{}", fmt::join(texts, " and "));
}

}  // namespace pennon_render_gpu::fetch_check
