/*
 * Gives each item from the debug windows a save dialog and a detached thread that waits for the
 * answer and writes the bytes. The calling thread only shows the dialogs; a oneshot channel
 * carries each answer to its thread, so neither waiting nor disk work holds up the GUI. The write
 * builds a complete temporary file first and puts it in place by a rename as the last step.
 */
#include "desktop/gui/root/debug_save.hpp"

#include "base/block_on.hpp"
#include "base/log.hpp"
#include "base/oneshot.hpp"
#include "base/quoted.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <thread>

namespace pennon_gui {

namespace {
constexpr const char* kDebugSaveTarget = "pennon_gui::root";

pennon_desktop::host::DialogAnswer debug_save_wait(pennon::Receiver<pennon_desktop::host::DialogAnswer> answer) {
    auto value = pennon::block_on(answer);
    return value ? std::move(*value) : pennon_desktop::host::DialogAnswer{};
}

}  // namespace

void run_debug_save(pennon::Receiver<pennon_desktop::host::DialogAnswer> answer, std::string name,
                    std::vector<std::uint8_t> bytes) {
    const auto chosen = debug_save_wait(std::move(answer));
    // An answer can be there and still list no path, and front() below needs at least one.
    if (!chosen || chosen->empty()) return;
    const auto& path = chosen->front();
    if (auto written = replace_file(path, bytes); !written)
        PENNON_ERROR(kDebugSaveTarget, "Couldn't save {} to {}: {}", name, pennon::debug_quoted(path.string()),
                     written.error().message());
}

std::string suggested_file_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes of a multi-byte UTF-8 character are 0x80 or above and pass unchanged; "a/b\n.png"
        // becomes "ab.png". Without the cast to unsigned, a signed char would make those bytes
        // negative, and they would be dropped as below 0x20.
        if (c == '/' || u < 0x20 || u == 0x7f) continue;
        out.push_back(c);
    }
    return out;
}

std::expected<void, std::error_code> replace_file(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
    const auto failed = [](int code) { return std::unexpected(std::error_code(code, std::generic_category())); };
    std::random_device random;
    // It has to be in the target's own directory, because rename can't move a file across file
    // systems. Saving "/home/u/a.png" may write "/home/u/.a.png.saving-4711" first.
    const auto temporary =
        path.parent_path() / ("." + path.filename().string() + ".saving-" + std::to_string(random() % 1000000));
    // O_EXCL makes the open fail with EEXIST if the temporary name is taken, so another file is
    // never written into. There is no second try with a new number; the caller gets the error.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return failed(errno);
    // A replaced file keeps its permissions.
    struct stat existing {};
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type bits
    // of st_mode. A failure here is ignored and the save goes on with the mode from open.
    if (::stat(path.c_str(), &existing) == 0) (void)::fchmod(fd, existing.st_mode & 07777);
    std::size_t done = 0;
    int error = 0;
    // write may take fewer bytes than offered: with 10 bytes and 4 taken, the next round offers 6
    // from offset 4. An empty span skips the loop and saves an empty file.
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so the final name doesn't point at contents still
    // unwritten. From here on the first error is kept and stops the rename, but close runs in any
    // case to free the descriptor.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failed(error);
    }
    return {};
}

std::uint32_t start_debug_saves(pennon_desktop::host::FilePickerData& picker, std::vector<ItemToSave> items) {
    std::uint32_t started = 0;
    for (auto& item : items) {
        if (!picker.shower) continue;
        bool expected = false;
        // A failed exchange writes the current value into expected, which is why it is declared
        // anew for each item.
        if (!picker.opening.compare_exchange_strong(expected, true)) continue;
        pennon_desktop::host::DialogRequest dialog;
        dialog.kind = pennon_desktop::host::DialogRequest::Kind::Save;
        // Only the suggestion is stripped; the task gets the item's name as it came, for its log
        // message.
        dialog.file_name = suggested_file_name(item.name);
        auto [sender, receiver] = pennon::oneshot<pennon_desktop::host::DialogAnswer>();
        picker.shower->show(std::move(dialog), std::move(sender));
        // Released as soon as show returns and not when the user answers, so the next item in this
        // loop can claim it.
        picker.opening.store(false);
        // The task owns the item and waits for the user off the main thread.
        std::thread(run_debug_save, std::move(receiver), std::move(item.name), std::move(item.bytes)).detach();
        ++started;
    }
    return started;
}

}  // namespace pennon_gui
