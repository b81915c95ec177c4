#pragma once
// Machine identity and the operating system's name and version.
#include <optional>
#include <string>
#include <string_view>

namespace pennon_platform {

// The machine's stable id: 32 lowercase hex digits from /etc/machine-id (or the
// D-Bus copy). None when neither exists or holds a valid id.
std::optional<std::string> machine_id();

// The id held in a machine-id file's text, or none when it isn't one.
std::optional<std::string> parse_machine_id(std::string_view text);

struct OsInfo {
    std::string name;     // "Debian GNU/Linux"; the kernel's name when unknown
    std::string version;  // "12"; empty when unknown
    std::string kernel;   // kernel release, "6.1.0-18-amd64"
    // "Debian GNU/Linux 12 (kernel 6.1.0-18-amd64)"
    std::string display() const;
};

// Read once; later calls give the same answer.
const OsInfo& os_info();

// The fields of an os-release text (shell-style KEY=value lines).
struct OsRelease {
    std::string name;
    std::string version_id;
    std::string pretty_name;
    bool operator==(const OsRelease&) const = default;
};
OsRelease parse_os_release(std::string_view text);

}  // namespace pennon_platform
