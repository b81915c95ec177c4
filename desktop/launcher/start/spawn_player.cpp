/*
 * Starts the player process and explains a start that failed. spawn_player builds the
 * null-terminated arrays posix_spawn needs and returns the child with its pidfd, or an error
 * number. The caller passes that number to start_failure_message, which logs the details and picks
 * the user's text.
 */
#include "desktop/launcher/start/spawn_player.hpp"

#include "desktop/launcher/log/log.hpp"

#include <fmt/format.h>
#include <spawn.h>
#include <string.h>

namespace pennon_launcher {

std::expected<players::ChildProcess, int> spawn_player(const std::filesystem::path& program,
                                                       const std::vector<std::string>& args, const Environment& env) {
    std::string program_text = program.string();
    // The pointers in argv and envp borrow from program_text, arg_copy and env_lines. Those must
    // stay alive and unchanged until posix_spawn returns; growing one of the vectors after its
    // pointers were taken could leave them dangling. The copies exist because posix_spawn wants
    // non-const char pointers.
    std::vector<char*> argv;
    argv.push_back(program_text.data());
    std::vector<std::string> arg_copy = args;
    for (std::string& a : arg_copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_lines = env;
    std::vector<char*> envp;
    for (std::string& e : env_lines) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The error number is the return value itself, so errno isn't consulted. The program is taken
    // as a path and not searched for in PATH.
    int failed = ::posix_spawn(&pid, program_text.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (failed != 0) return std::unexpected(failed);
    // Our unreaped child: its id can't be reused before this pidfd exists.
    return players::ChildProcess(pid, players::open_pidfd(pid));
}

std::string start_failure_message(const std::filesystem::path& program, int error) {
    std::error_code ec;
    // ENOENT alone doesn't prove that the program is gone: it also comes back when the interpreter
    // the program names is missing. The file's existence therefore decides between the messages.
    // The error_code overloads keep a failing check from throwing; it counts as false.
    bool file_exists = std::filesystem::exists(program, ec);
    bool folder_exists = program.has_parent_path() && std::filesystem::is_directory(program.parent_path(), ec);
    std::string text = ::strerror(error);
    log(fmt::format("Couldn't start the player {}: {} (the file exists: {}, its folder exists: {})", program.string(),
                    text, file_exists, folder_exists));
    if (error == ENOENT && !file_exists)
        return fmt::format(
            "Couldn't start The Fraymark Engine: its file, {}, isn't there any more. It was moved or deleted, maybe "
            "by an antivirus, or the launcher was run from inside a zip. Extract the whole zip to a folder, put the "
            "launcher back on the antivirus's allowed list, and start it again.",
            program.string());
    if (error == ENOENT)
        return fmt::format(
            "Couldn't start The Fraymark Engine: Windows couldn't find a file it needs to start {} ({}). An "
            "antivirus may be blocking it; extract the whole zip to a folder and allow the launcher.",
            program.string(), text);
    return fmt::format("Couldn't start The Fraymark Engine ({}): {}", program.string(), text);
}

}  // namespace pennon_launcher
