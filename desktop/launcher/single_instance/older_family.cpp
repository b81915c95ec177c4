// The hand-over's view of an older launcher's family.
#include "desktop/launcher/single_instance/older_family.hpp"

#include "desktop/launcher/family/family.hpp"
#include "desktop/launcher/single_instance/lock.hpp"

namespace pennon_launcher::single_instance {

std::optional<OlderFamily> older_family(std::int32_t pid, std::uint32_t uid) {
    auto family = Family::of_process(pid, uid);
    if (!family) return std::nullopt;
    auto shared = std::make_shared<Family>(std::move(*family));
    OlderFamily older;
    older.pid = shared->launcher.pid;
    older.program = shared->launcher.path;
    older.games = shared->games.size();
    older.close_games = [shared] { shared->close_games(); };
    older.end_launcher = [shared](Lock& lock) {
        return shared->end_launcher([&lock] {
            auto taken = lock.try_lock();
            return taken && *taken;
        });
    };
    older.wait_for_helpers = [shared](const std::filesystem::path& socket) { shared->wait_for_helpers(socket); };
    return older;
}

std::optional<std::filesystem::path> older_program(std::int32_t pid) { return program_of(pid); }

}  // namespace pennon_launcher::single_instance
