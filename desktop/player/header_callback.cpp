#include "desktop/player/header_callback.hpp"
#include "swf/value_types.hpp"

#include <memory>
#include <optional>

namespace pennon_player {

std::function<void(const swf::HeaderExt&)> header_callback(pennon_desktop::EventLoopProxy proxy, Role role) {
    // Shared so that the function stays copyable; emptied by the one call.
    auto held = std::make_shared<std::optional<pennon_desktop::EventLoopProxy>>(std::move(proxy));
    return [held, role](const swf::HeaderExt& header) {
        std::optional<pennon_desktop::EventLoopProxy> proxy = std::exchange(*held, std::nullopt);
        if (!proxy || role == Role::Tab) return;
        pennon_desktop::UserEvent e{role == Role::Main ? pennon_desktop::PennonEvent::MovieSized
                                                       : pennon_desktop::PennonEvent::CompanionSized};
        e.carried = header;
        // A loop that has ended takes nothing: the size is dropped unsaid.
        (void)proxy->send_event(std::move(e));
    };
}

MovieSize movie_size_of(const swf::HeaderExt& header) {
    const auto& r = header.header.stage_size;
    return {static_cast<double>(std::int64_t{r.x_max.value} - r.x_min.value) / swf::Twips::kTwipsPerPixel,
            static_cast<double>(std::int64_t{r.y_max.value} - r.y_min.value) / swf::Twips::kTwipsPerPixel,
            static_cast<std::uint16_t>(header.header.frame_rate.raw) / 256.0};
}

}  // namespace pennon_player
