#include "desktop/launcher/single_instance/hand_over.hpp"
#include "desktop/launcher/single_instance/instance.hpp"
#include "desktop/launcher/single_instance/paths.hpp"

#include <cstdlib>

namespace pennon_launcher::single_instance {

std::optional<Instance> Instance::acquire() {
    auto folder = launcher_folder();
    if (!folder || !make_private_folder(*folder)) return std::nullopt;
    auto opened = Lock::open(*folder / lock_name, *folder / socket_name, std::string(launcher_version));
    if (!opened) return std::nullopt;
    auto lock = std::make_shared<Lock>(std::move(*opened));

    auto first = lock->try_lock();
    if (!first) return std::nullopt;
    if (!*first) {
        bool replaced = false;
        int connection = connect_within_two_seconds(lock->socket());
        if (connection >= 0) {
            replaced = first_replaced(connection, *lock);
        } else {
            auto outcome = unheard(*lock);
            if (outcome.kind == Unheard::Listens) replaced = first_replaced(outcome.connection, *lock);
            else replaced = outcome.kind == Unheard::Ended;
        }
        if (!replaced) {
            // Another launcher keeps the role.
            lock.reset();
            std::exit(0);
        }
    }
    lock->taken = pennon_platform::now();
    say_holder(*lock);
    return Instance(std::move(lock));
}

}  // namespace pennon_launcher::single_instance
