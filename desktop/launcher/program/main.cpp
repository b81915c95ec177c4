// The launcher's own program. `pennon` started without a movie runs it in its
// place, so that a player process never loads the web view's libraries; the
// games it starts are the player program beside it.
#include "desktop/crash.hpp"
#include "desktop/launcher/entry/run.hpp"
#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/program/player_program.hpp"
#include "desktop/startup.hpp"

#include <fmt/format.h>

int main() {
    using namespace pennon_desktop;
    startup::note_process_start();
    note_main_thread();
    install_panic_hook();
    pennon_launcher::log(fmt::format("{} {} on {}", product_title, crash::version(), crash::system()));
    pennon_launcher::run(std::nullopt, pennon_launcher::player_program(), {}, crash::version());
}
