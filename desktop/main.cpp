// The executable: with a movie it starts the player process; without one it
// runs the game launcher.
#include "base/error.hpp"
#include "desktop/cli.hpp"
#include "desktop/crash.hpp"
#include "desktop/launcher/entry/run.hpp"
#include "desktop/launcher/log/log.hpp"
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
        pennon_launcher::log(fmt::format("{} {} on {}", product_title, crash::version(), crash::system()));
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        pennon_launcher::run(std::nullopt, ec ? std::nullopt : std::optional<std::filesystem::path>(exe), {},
                             crash::version());
    }
    auto status = run(std::move(opt), pennon_window::window_app);
    if (!status) {
        std::fprintf(stderr, "%s\n", status.error().display_chain().c_str());
        show_error(fmt::format("{} couldn't go on.\n\n{:#}", product_title, status.error()));
    }
    return status ? *status : 1;
}
