// The executable: with a movie it starts the player process; without one it
// runs the game launcher.
#include "base/error.hpp"
#include "desktop/cli.hpp"
#include "desktop/crash.hpp"
#include "desktop/launcher/program/player_program.hpp"
#include "desktop/run.hpp"
#include "desktop/startup.hpp"
#include "desktop/window/window_app.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace {

// The launcher is a program of its own beside this one, so that a player
// never loads the web view's libraries: it takes this process's place.
[[noreturn]] void become_launcher(char** argv) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path launcher = exe.parent_path() / pennon_launcher::launcher_program_name;
    if (!ec) {
        std::vector<char*> args{const_cast<char*>(launcher.c_str())};
        for (char** a = argv + 1; *argv != nullptr && *a != nullptr; ++a) args.push_back(*a);
        args.push_back(nullptr);
        ::execv(launcher.c_str(), args.data());
    }
    const std::string why = ec ? ec.message() : std::strerror(errno);
    std::fprintf(stderr, "The game launcher couldn't be started (%s): %s\n", launcher.c_str(), why.c_str());
    std::_Exit(70);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pennon_desktop;
    // OpenSSL frees its state in an exit handler unless told otherwise on its
    // first start; detached threads (sockets, downloads, reports) may still
    // use it then. Told here, whichever part starts it first.
    (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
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
    if (!opt.movie) become_launcher(argv);
    auto status = run(std::move(opt), pennon_window::window_app);
    if (!status) {
        std::fprintf(stderr, "%s\n", status.error().display_chain().c_str());
        show_error(fmt::format("{} couldn't go on.\n\n{:#}", product_title, status.error()));
    }
    return status ? *status : 1;
}
