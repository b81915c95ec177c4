#pragma once
// The body of a FileReference upload: a multipart form with the file name,
// any extra variables, the file itself and the submit button, in that order.
// Servers parse it, so it is built byte for byte the same every time.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_loading {

// One boundary for every upload.
inline constexpr std::string_view kUploadBoundary = "----------pennonformboundaryei4ch2ei4gl6";
static_assert(kUploadBoundary.size() == 40);

// Double quotes, carriage returns and line feeds escaped as %22, %0D, %0A.
std::string escape_form_data_name(std::string_view name);

struct UploadForm {
    std::vector<std::uint8_t> body;
    // The boundary turned up in a name or a value: the body must not be sent.
    bool boundary_seen = false;
};

UploadForm build_upload_form(std::string_view file_name, std::string_view field_name,
                             std::span<const std::uint8_t> file, const std::optional<std::string>& extra_variables);

// "multipart/form-data; boundary=..."
std::string upload_content_type();

// The pairs of an application/x-www-form-urlencoded string, percent escapes
// decoded and bad UTF-8 replaced.
std::vector<std::pair<std::string, std::string>> parse_urlencoded(std::string_view text);

}  // namespace pennon_loading
