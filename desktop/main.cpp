// The executable: with a movie it starts the player process; without one it
// would run the game launcher.
#include "base/error.hpp"
#include "desktop/cli.hpp"
#include "desktop/crash.hpp"
#include "desktop/run.hpp"
#include "desktop/startup.hpp"
#include "desktop/window/window_app.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <variant>

int main(int argc, char** argv) {
    using namespace pennon_desktop;
    startup::note_process_start();
    note_main_thread();
    install_panic_hook();

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = cli::parse(cli::drop_psn_arguments(std::move(args)));
    if (auto* exit = std::get_if<cli::Exit>(&parsed)) {
        std::fputs(exit->text.c_str(), exit->to_stderr ? stderr : stdout);
        return exit->status;
    }
    Opt opt = std::get<Opt>(std::move(parsed));
    if (!opt.movie) {
        std::fprintf(stderr, "The game launcher is not available in this build yet: give a movie to play.\n");
        return 1;
    }
    auto status = run(std::move(opt), pennon_window::window_app);
    if (!status) {
        std::fprintf(stderr, "%s\n", status.error().display_chain().c_str());
        show_error(fmt::format("{} couldn't go on.\n\n{:#}", product_title, status.error()));
    }
    return status ? *status : 1;
}
