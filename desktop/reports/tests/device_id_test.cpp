/*
 * Checks how a device id is made: seed picks the machine id or a random id kept in the config
 * folder, and of_seed turns that text into 32 lowercase hex digits. Tests that touch the disk work
 * in a temporary folder of their own, passed in as the path of both inputs. The last test goes
 * through device_id and standard, which share one id for the whole process.
 */
#include "desktop/reports/device_id.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace pennon_reports::device_id::device_id_test {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    // Declared without a value because mkdtemp replaces the XXXXXX in a writable array and only
    // then is the name known.
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/pennon_device_id_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

void write_file(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool is_id(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{32}")); }

TEST(DeviceId, Hex) {
    std::array<std::uint8_t, 16> b{0x00, 0x01, 0x0a, 0xff, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7f};
    EXPECT_EQ(hex(b), "00010aff10000000000000000000007f");
}

TEST(DeviceId, MachineIdNeedsNoFile) {
    TempDir d;
    write_file(d.path / "machine-id", "0123456789abcdef0123456789abcdef\n");
    std::string a = of_seed(seed(d.path / "machine-id", d.path / "config"));
    EXPECT_TRUE(is_id(a));
    EXPECT_FALSE(fs::exists(d.path / "config" / "device-id"));
    // The line break in the file is no part of the seed: the same 32 digits without it give the
    // same id.
    EXPECT_EQ(a, of_seed("0123456789abcdef0123456789abcdef"));
    // One changed last digit, f to e, must already give another id.
    EXPECT_NE(a, of_seed("0123456789abcdef0123456789abcdee"));
}

TEST(DeviceId, KeptRandomId) {
    TempDir d;
    fs::path config = d.path / "a" / "b";
    // No machine id: a new random id, kept 0600 without a line break.
    std::string s1 = seed(d.path / "missing", config);
    std::string kept = read_file(config / "device-id");
    EXPECT_EQ(kept, s1);
    EXPECT_TRUE(is_id(kept));
    struct stat st {};
    ASSERT_EQ(::stat((config / "device-id").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(config / "device-id.tmp"));
    // The next run reads it back; a line break after it does not change the id.
    EXPECT_EQ(seed(d.path / "missing", config), s1);
    write_file(config / "device-id", s1 + "\n");
    EXPECT_EQ(of_seed(seed(d.path / "missing", config)), of_seed(s1));
    // A blank machine id or kept id counts as none.
    write_file(d.path / "blank", " \n");
    write_file(config / "device-id", "  \n");
    std::string s2 = seed(d.path / "blank", config);
    EXPECT_TRUE(is_id(s2));
    EXPECT_EQ(read_file(config / "device-id"), s2);
    // Invalid UTF-8 is no kept id either.
    write_file(config / "device-id", "\xff\xfe");
    EXPECT_TRUE(is_id(seed(d.path / "missing", config)));
}

TEST(DeviceId, WithoutFolderStaysInMemory) {
    TempDir d;
    fs::path before = fs::current_path();
    // The current folder belongs to the whole process. Moving it here makes a file written by a
    // relative path show up in the temporary folder, and it is put back before the checks run.
    fs::current_path(d.path);
    std::string s = kept_random_id(std::nullopt);
    fs::current_path(before);
    EXPECT_TRUE(is_id(s));
    EXPECT_TRUE(fs::is_empty(d.path));
}

TEST(DeviceId, UnwritableFolderStillGivesAnId) {
    TempDir d;
    write_file(d.path / "file", "x");
    // The parent of "sub" is a regular file, so the folder can't be created whatever rights the
    // test runs with.
    EXPECT_TRUE(is_id(kept_random_id(d.path / "file" / "sub")));
}

TEST(DeviceId, OncePerProcess) {
    TempDir d;
    std::string a = device_id(d.path);
    EXPECT_TRUE(is_id(a));
    // The first call decides the id; a later call with another folder gets the same one.
    EXPECT_EQ(device_id(d.path / "other"), a);
    EXPECT_EQ(standard(), a);
}

}  // namespace
}  // namespace pennon_reports::device_id::device_id_test
