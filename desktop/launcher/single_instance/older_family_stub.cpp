// Stand-in until the part that ends an older launcher's processes lands: the
// family is never known, so an older launcher is only asked to show itself.
#include "desktop/launcher/single_instance/older_family.hpp"

#include <unistd.h>

#include <string>

namespace pennon_launcher::single_instance {

std::optional<OlderFamily> older_family(std::int32_t, std::uint32_t) { return std::nullopt; }

std::optional<std::filesystem::path> older_program(std::int32_t pid) {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec) return std::nullopt;
    return path;
}

}  // namespace pennon_launcher::single_instance
