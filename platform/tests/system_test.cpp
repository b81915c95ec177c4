/*
 * Checks the machine-id and os-release parsers on literal texts, then the functions that read the
 * running system. Those give different values on each machine, so they are compared with uname or
 * with a second call.
 */
#include "platform/system.hpp"

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace pennon_platform::system_test {
namespace {

struct IdCase {
    const char* text;
    std::optional<std::string> expected;
};

TEST(MachineId, ParsesTheFile) {
    // Upper case comes back lowered. 31 digits, 33 digits, and 32 characters with a g at the end
    // are all refused.
    const IdCase cases[] = {
        {"0123456789abcdef0123456789abcdef\n", "0123456789abcdef0123456789abcdef"},
        {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef"},
        {"uninitialized\n", std::nullopt},
        {"00000000000000000000000000000000\n", std::nullopt},
        {"0123456789abcdef0123456789abcde\n", std::nullopt},
        {"0123456789abcdef0123456789abcdefa\n", std::nullopt},
        {"0123456789abcdef0123456789abcdeg\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_machine_id(c.text), c.expected) << c.text;
}

TEST(MachineId, StableAcrossCalls) {
    auto a = machine_id();
    auto b = machine_id();
    // Compares the optionals themselves, so a machine without an id passes when both calls give
    // none.
    EXPECT_EQ(a, b);
    if (a) {
        EXPECT_EQ(a->size(), 32u);
    }
}

struct ReleaseCase {
    const char* text;
    OsRelease expected;
};

TEST(OsRelease, ParsesShellStyleValues) {
    // Expected values are in the order name, version_id, pretty_name. Keys that don't occur leave
    // their field empty, the \r of CRLF lines must not reach a value, and a lone = has an empty
    // key that matches no field.
    const ReleaseCase cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         {"Debian GNU/Linux", "12", "Debian GNU/Linux 12 (bookworm)"}},
        {"# comment\nNAME=Fedora\nVERSION_ID=39\n", {"Fedora", "39", ""}},
        {"NAME='Single Quoted'\n", {"Single Quoted", "", ""}},
        {"NAME=\"Say \\\"hi\\\" \\$HOME\"\n", {"Say \"hi\" $HOME", "", ""}},
        {"NAME=Arch\r\nVERSION_ID=rolling\r\n", {"Arch", "rolling", ""}},
        {"garbage line\n=\nNAME\n", {"", "", ""}},
        {"", {"", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_os_release(c.text), c.expected) << c.text;
}

TEST(OsInfo, NamesTheRunningSystem) {
    const OsInfo& info = os_info();
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    EXPECT_FALSE(info.name.empty());
    EXPECT_EQ(info.kernel, u.release);
    EXPECT_NE(info.display().find(u.release), std::string::npos);
    // Built by hand to show that an empty version or kernel leaves no stray blank or empty
    // brackets.
    OsInfo bare{"Linux", "", ""};
    EXPECT_EQ(bare.display(), "Linux");
    OsInfo full{"Debian GNU/Linux", "12", "6.1.0"};
    EXPECT_EQ(full.display(), "Debian GNU/Linux 12 (kernel 6.1.0)");
}

}  // namespace
}  // namespace pennon_platform::system_test
