#include "core/debug_ui/movieclip_text.hpp"

#include <fmt/format.h>

#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {
// The last label on or before the frame; the later entry wins on one frame.
const std::pair<std::uint16_t, pennon_wstr::WString>* current_label(const pennon_timeline::MovieClipShared& shared,
                                                                    std::uint16_t frame) {
    const std::pair<std::uint16_t, pennon_wstr::WString>* best = nullptr;
    for (const auto& entry : shared.frame_labels)
        if (entry.first <= frame && (!best || entry.first >= best->first)) best = &entry;
    return best;
}

}  // namespace

std::string current_frame_text(const pennon_timeline::ClipData& clip) {
    if (clip.shared) {
        if (const auto* found = current_label(*clip.shared, clip.current_frame))
            return fmt::format("{} ({} from frame {})", clip.current_frame,
                               pennon_wstr::WStrToUtf8(found->second.as_wstr()).to_utf8_lossy().into_string(),
                               found->first);
    }
    return fmt::format("{}", clip.current_frame);
}

}  // namespace pennon_debug_ui
