/*
 * Hashes a stable seed of the machine into a 32-digit id, with a random seed kept on disk as the
 * fallback. standard works out the folder, device_id fixes it through choose_folder, and one
 * guarded run of seed and of_seed fills the cached id. The first folder given through either call
 * holds for the process, so choose_folder has an effect only before any device_id call.
 */
#include "desktop/reports/device_id.hpp"

#include "base/log.hpp"
#include "base/text.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/session.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>

namespace pennon_reports::device_id {

namespace {

constexpr const char* DEVICE_ID_TARGET = "pennon_reports::device_id";

// Put together at run time so the prefix is not one literal in the binary.
std::string id_prefix() {
    std::string p = "pennon";
    p += ".reports.";
    p += "device-id.";
    p += "prefix.";
    p += "1";
    return p;  // 33 bytes
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    std::string s = ss.str();
    // Text that lossy would alter is refused, so a caller gets the file's bytes unchanged or
    // nothing. An empty file passes here and is caught by the callers' blank check.
    if (chars::lossy(s) != s) return std::nullopt;
    return s;
}

std::error_code write_private(const std::filesystem::path& folder, std::string_view text) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec;
    std::filesystem::path tmp = folder / "device-id.tmp";
    // The mode given to open counts only when the file is created and is cut by the umask; fchmod
    // sets 0600 on a leftover temporary file too.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {errno, std::generic_category()};
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    int err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    // The rename swaps in the whole file at once, so a reader sees the old id or the new one, not
    // half of it.
    if (ok && std::rename(tmp.c_str(), (folder / "device-id").c_str()) == 0) return {};
    if (ok) err = errno;
    std::filesystem::remove(tmp, ec);
    return {err, std::generic_category()};
}

std::array<std::uint8_t, 16> random_bytes() {
    std::array<std::uint8_t, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        std::random_device rd;
        for (auto& x : b) x = static_cast<std::uint8_t>(rd());
    }
    return b;
}

}  // namespace

std::string hex(std::span<const std::uint8_t, 16> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(32);
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string kept_random_id(const std::optional<std::filesystem::path>& folder) {
    if (folder) {
        // The text goes back untrimmed; of_seed drops the white space, so a trailing newline
        // leaves the id the same.
        if (auto text = read_text(*folder / "device-id"); text && !pennon::trim_white_space(*text).empty())
            return *text;
    }
    std::string id = hex(random_bytes());
    if (folder) {
        // A failed write is only logged: the id serves this run, and a later start that finds no
        // file draws another.
        if (std::error_code ec = write_private(*folder, id))
            PENNON_WARN(DEVICE_ID_TARGET, "Couldn't keep the device ID in {}: {}", (*folder / "device-id").string(),
                        ec.message());
    }
    return id;
}

std::string seed(const std::filesystem::path& machine_id_file, const std::optional<std::filesystem::path>& folder) {
    if (auto text = read_text(machine_id_file); text && !pennon::trim_white_space(*text).empty()) return *text;
    return kept_random_id(folder);
}

std::string of_seed(std::string_view seed) {
    std::string data = id_prefix();
    data += pennon::trim_white_space(seed);
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
    // Half of the 32-byte digest is used: 16 bytes give the 32 hex digits.
    return hex(std::span<const std::uint8_t, 16>(digest.data(), 16));
}

namespace {

// The folder the first caller named, kept until the id is wanted: hashing
// starts the crypto library (its configuration file and providers), which
// nothing before the first report needs.
struct ChosenFolder {
    std::mutex mutex;
    // Separate from folder because having no folder is a valid choice too, and must also stop
    // later calls.
    bool chosen = false;
    std::optional<std::filesystem::path> folder;
};

ChosenFolder& chosen_folder() {
    static auto* c = new ChosenFolder;
    return *c;
}

}  // namespace

void choose_folder(const std::optional<std::filesystem::path>& folder) {
    ChosenFolder& c = chosen_folder();
    std::lock_guard lock(c.mutex);
    if (c.chosen) return;
    c.chosen = true;
    c.folder = folder;
}

std::string device_id(const std::optional<std::filesystem::path>& folder) {
    choose_folder(folder);
    static std::once_flag once;
    static std::string slot;
    std::call_once(once, [] {
        ChosenFolder& c = chosen_folder();
        std::optional<std::filesystem::path> kept;
        {
            // Held for the copy alone, so file reads and hashing don't block choose_folder.
            std::lock_guard lock(c.mutex);
            kept = c.folder;
        }
        slot = of_seed(seed("/etc/machine-id", kept));
    });
    return slot;
}

std::string standard() {
    auto reports = pennon_reports::folder();
    std::optional<std::filesystem::path> parent;
    // The parent of a root path is the path itself, which is ruled out here; a random id is then
    // kept in memory only.
    if (reports && reports->has_parent_path() && reports->parent_path() != *reports) parent = reports->parent_path();
    return device_id(parent);
}

}  // namespace pennon_reports::device_id
