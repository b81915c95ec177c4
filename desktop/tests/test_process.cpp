// A player process for the tests to start, stop and kill: the real start-up
// with an application that, instead of a window, tells the test it is ready
// (a line on descriptor 3) and waits for the exit request.
//   PENNON_TEST_MODE=wait   (default) until SIGTERM
//   PENNON_TEST_MODE=burst  raises SIGTERM 100,000 times itself first
//   PENNON_TEST_MODE=panic  panics on the main thread once ready
#include "base/panic.hpp"
#include "base/switches.hpp"
#include "desktop/cli.hpp"
#include "desktop/crash.hpp"
#include "desktop/run.hpp"
#include "desktop/startup.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

int main(int argc, char** argv) {
    using namespace pennon_desktop;
    startup::note_process_start();
    note_main_thread();
    install_panic_hook();
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = cli::parse(cli::drop_psn_arguments(std::move(args)));
    if (auto* exit = std::get_if<cli::Exit>(&parsed)) {
        std::fputs(exit->text.c_str(), stderr);
        return exit->status;
    }
    const char* mode_env = pennon::read_switch("PENNON_TEST_MODE");
    std::string_view mode = mode_env ? mode_env : "wait";
    auto app = [mode](const GlobalPreferences&, EventQueue& loop) -> std::expected<int, pennon::Error> {
        (void)!::write(3, "ready\n", 6);
        if (mode == "panic") pennon::panic("the test asked for a panic");
        if (mode == "burst")
            for (int i = 0; i < 100000; ++i) ::raise(SIGTERM);
        while (loop.wait() != PennonEvent::TerminateRequested) {}
        return 0;
    };
    auto status = run(std::get<Opt>(std::move(parsed)), app);
    if (!status) {
        std::fprintf(stderr, "%s\n", status.error().display_chain().c_str());
        return 1;
    }
    return *status;
}
