#pragma once
// The single-instance role of a running launcher: its lock, and the socket on
// which later launchers ask it to show itself or to quit.
#include "desktop/launcher/single_instance/lock.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace pennon_launcher::single_instance {

class Instance {
public:
    // Takes the role before anything else of the launcher: the lock at once,
    // or after replacing an older launcher. None: no lock can be had here (no
    // folder, no file, a lock error), and the launcher runs without one. When
    // another launcher keeps the role, the process ends with code 0.
    static std::optional<Instance> acquire();

    explicit Instance(std::shared_ptr<Lock> lock) : lock_(std::move(lock)) {}

    // Binds the socket and starts the listening thread; on failure marks the
    // lock file "no-socket". True when listening.
    bool listen(std::function<void()> on_show, std::function<void()> on_quit);

    const std::shared_ptr<Lock>& lock() const { return lock_; }

private:
    std::shared_ptr<Lock> lock_;
};

// The listening loop over a bound socket, forever (the listener's thread).
void listening_loop(int server, const std::function<void()>& on_show, const std::function<void()>& on_quit,
                    const std::string& version);
// One accepted connection: its exchange, then it is closed.
void answer_connection(int connection, const std::function<void()>& on_show, const std::function<void()>& on_quit,
                       const std::string& version);

}  // namespace pennon_launcher::single_instance
