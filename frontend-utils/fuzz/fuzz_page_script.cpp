// A page-script call as a movie wrote it, and a movie URL as anyone typed it:
// the side pane's reading of the one and the display name of the other.
#include "frontend-utils/content.hpp"
#include "frontend-utils/side_pane.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using pennon_frontend::Placement;
    for (Placement from : {Placement::Hidden, Placement::Beside, Placement::OwnWindow}) {
        pennon_frontend::SidePane pane{true, from, Placement::Beside};
        // A refused call changes nothing.
        if (!pane.run_script(text) && (pane.placement != from || pane.last_placement != Placement::Beside))
            __builtin_trap();
    }
    if (auto url = pennon_url::Url::parse(text)) {
        pennon_frontend::PlayingContent c(pennon_frontend::PlayingMovie{*url, std::nullopt});
        (void)c.name();
    }
    return 0;
}
