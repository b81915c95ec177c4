#include "desktop/launcher/single_instance/notice.hpp"

#include "desktop/launcher/log/log.hpp"
#include "platform/clock.hpp"

namespace pennon_launcher::single_instance {

Notice::Notice(std::chrono::milliseconds delay) {
    thread_ = std::thread([this, delay] {
        auto due = pennon_platform::now() + delay;
        bool said = false;
        while (!stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!said && !stop_.load() && pennon_platform::now() >= due) {
                log("Still waiting for the older launcher");
                said = true;
            }
        }
    });
}

Notice::~Notice() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
}

}  // namespace pennon_launcher::single_instance
