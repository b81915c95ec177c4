// The launcher page's messages, the report form in them and a player's form
// request all come from outside the launcher.
#include "desktop/launcher/page/interop_request.hpp"
#include "desktop/launcher/page/origin.hpp"
#include "desktop/launcher/reports/form_request.hpp"
#include "desktop/launcher/reports/manual.hpp"
#include "desktop/reports/chars.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Gives the same bytes to four independent readers. Rejected input is a normal result; only an
// accepted value that breaks its rule aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_launcher;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto event = read_page_message(text)) {
        if (auto* report = std::get_if<LauncherEvent::SendReport>(&event->value)) {
            // Checked first, because the limits below dereference the form.
            if (!report->form) std::abort();
            // The form's limits are measured with chars::count, not in bytes as the game key's is
            // below.
            if (pennon_reports::chars::count(report->form->description) > reports::DESCRIPTION_CHARS) std::abort();
            if (pennon_reports::chars::count(report->form->gamechar) > reports::GAMECHAR_CHARS) std::abort();
        }
    }
    if (auto form = reports::Manual::parse(text))
        if (form->reason.empty()) std::abort();
    // An accepted game has 1 to 32 bytes: 32 pass, 33 abort.
    if (auto game = reports::form_request_game(text))
        if (game->empty() || game->size() > 32) std::abort();
    if (auto origin = origin_of(text))
        if (origin->empty()) std::abort();
    return 0;
}
