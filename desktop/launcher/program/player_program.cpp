/*
 * Finds the running executable through /proc/self/exe and names its sibling, without checking that
 * the sibling exists.
 */
#include "desktop/launcher/program/player_program.hpp"

#include <system_error>

namespace pennon_launcher {

std::optional<std::filesystem::path> player_program() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.parent_path() / player_program_name;
}

}  // namespace pennon_launcher
