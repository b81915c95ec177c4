// The multipart body of an upload, byte for byte, and as Python's email
// package reads it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/loading/upload_form.hpp"

namespace upload_form_test {

namespace {

using pennon_loading::build_upload_form;
using pennon_loading::kUploadBoundary;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(UploadForm, TheExampleIsItsFourHundredThirteenBytes) {
    const auto form = build_upload_form("a.txt", "Filedata", bytes("abc"), std::nullopt);
    const std::string b(kUploadBoundary);
    const std::string expected = "--" + b +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"Filename\"\r\n"
                                 "\r\n"
                                 "a.txt\r\n"
                                 "--" +
                                 b +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"Filedata\"; filename=\"a.txt\"\r\n"
                                 "Content-Type: application/octet-stream\r\n"
                                 "\r\n"
                                 "abc\r\n"
                                 "--" +
                                 b +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"Upload\"\r\n"
                                 "\r\n"
                                 "Submit Query\r\n"
                                 "--" +
                                 b + "--\r\n";
    EXPECT_EQ(form.body.size(), 413u);
    EXPECT_EQ(text(form.body), expected);
    EXPECT_FALSE(form.boundary_seen);
    EXPECT_EQ(pennon_loading::upload_content_type(), "multipart/form-data; boundary=" + b);
}

// Python's multipart reader over a body: one line per part, name, file name
// (or -) and the value's bytes in hexadecimal.
std::string python_parts(const Bytes& body) {
    const auto path = std::filesystem::temp_directory_path() / ("pennon_upload_" + std::to_string(::getpid()));
    {
        std::ofstream out(path, std::ios::binary);
        out << "Content-Type: " << pennon_loading::upload_content_type() << "\r\n\r\n";
        out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    }
    const std::string script =
        "import sys, email, email.policy\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.HTTP)\n"
        "assert m.is_multipart() and not m.defects, m.defects\n"
        "for p in m.iter_parts():\n"
        "    assert not p.defects, p.defects\n"
        "    print(p.get_param('name', header='content-disposition'),"
        " p.get_filename() or '-', p.get_payload(decode=True).hex())\n";
    const std::string command = "python3 -c \"$PENNON_PY\" " + path.string();
    setenv("PENNON_PY", script.c_str(), 1);
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        EXPECT_EQ(pclose(pipe), 0) << out;
    }
    std::filesystem::remove(path);
    return out;
}

std::string hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

TEST(UploadForm, PythonsMultipartReaderReadsThePartsBack) {
    struct Case {
        std::string_view file_name;
        std::string_view field;
        std::string_view file;
        std::optional<std::string> extra;
        std::string expected;
    };
    const Case cases[] = {
        {"a.txt", "Filedata", "abc", std::nullopt,
         "Filename - " + hex("a.txt") + "\nFiledata a.txt " + hex("abc") + "\nUpload - " + hex("Submit Query") + "\n"},
        // Extra variables between the file name and the file, decoded; an
        // empty file keeps its part.
        {"e.bin", "upload", "", std::string("a=1&&b=2+3%21&flag"),
         "Filename - " + hex("e.bin") + "\na - " + hex("1") + "\nb - " + hex("2 3!") + "\nflag - \nupload e.bin \n" +
             "Upload - " + hex("Submit Query") + "\n"},
        // Binary bytes pass unchanged (the email reader itself folds CR LF
        // inside a value, so the file holds none).
        {"x.dat", "Filedata", std::string_view("\0\n--\xff", 5), std::string("&&&"),
         "Filename - " + hex("x.dat") + "\nFiledata x.dat " + hex(std::string_view("\0\n--\xff", 5)) + "\nUpload - " +
             hex("Submit Query") + "\n"},
    };
    for (const auto& c : cases) {
        const auto form = build_upload_form(c.file_name, c.field, bytes(c.file), c.extra);
        EXPECT_EQ(python_parts(form.body), c.expected) << c.file_name;
    }
}

TEST(UploadForm, NamesAreEscapedWhereTheyAreParametersOnly) {
    const auto quoted = text(build_upload_form("a\"b.txt", "F", bytes("x"), std::nullopt).body);
    EXPECT_NE(quoted.find("filename=\"a%22b.txt\""), std::string::npos);
    EXPECT_NE(quoted.find("\r\n\r\na\"b.txt\r\n"), std::string::npos);  // the "Filename" value
    const auto crlf = text(build_upload_form("f", "a\r\nb", bytes("x"), std::nullopt).body);
    EXPECT_NE(crlf.find("name=\"a%0D%0Ab\""), std::string::npos);
    const auto cr = text(build_upload_form("f", "a\rb%", bytes("x"), std::nullopt).body);
    EXPECT_NE(cr.find("name=\"a%0Db%\""), std::string::npos);
}

TEST(UploadForm, TheBoundaryAnywhereStopsTheUpload) {
    const std::string b(kUploadBoundary);
    struct Case {
        std::string file_name, field, file;
        std::optional<std::string> extra;
    };
    const Case cases[] = {
        {"f", "Filedata", "x" + b + "y", std::nullopt},
        {b, "Filedata", "x", std::nullopt},
        {"f", b, "x", std::nullopt},
        {"f", "Filedata", "x", "v=" + b},
        {"f", "Filedata", "x", b + "=1"},
    };
    for (const auto& c : cases) {
        const auto form = build_upload_form(c.file_name, c.field, bytes(c.file), c.extra);
        EXPECT_TRUE(form.boundary_seen);
        // Built whole all the same.
        EXPECT_TRUE(text(form.body).ends_with("--" + b + "--\r\n"));
    }
    EXPECT_FALSE(build_upload_form("f", "Filedata", bytes(b.substr(1)), std::nullopt).boundary_seen);
}

}  // namespace

}  // namespace upload_form_test
