/*
 * Fills in dialog requests as plain data; nothing is shown from here. Titles and filter names go
 * through one lookup, so a caller's own TextLookup replaces the catalogue for the whole dialog.
 */
#include "desktop/gui/picker/picker_dialogs.hpp"

#include "desktop/gui/locale/text.hpp"

namespace pennon_gui::picker {

using pennon_desktop::host::DialogFilter;
using pennon_desktop::host::DialogRequest;

namespace {
std::string picker_text(const pennon_desktop::LanguageIdentifier& language, const TextLookup& text,
                        std::string_view id) {
    return text ? text(language, id) : locale::text(language, id);
}
}  // namespace

DialogRequest open_file_request(const pennon_desktop::LanguageIdentifier& language, const TextLookup& text) {
    DialogRequest request;
    request.kind = DialogRequest::Kind::Open;
    request.title = picker_text(language, text, "file-picker-title-open-file");
    // Filters keep the order of these calls: the first groups the three extensions that the next
    // three offer singly, and the last lets every file through.
    const auto filter = [&](std::string_view id, std::vector<std::string> extensions) {
        request.filters.push_back(DialogFilter{picker_text(language, text, id), std::move(extensions)});
    };
    filter("file-picker-filter-supported", {"swf", "spl", "pnb"});
    filter("file-picker-filter-swf", {"swf"});
    filter("file-picker-filter-spl", {"spl"});
    filter("file-picker-filter-pnb", {"pnb"});
    filter("file-picker-filter-all", {"*"});
    return request;
}

DialogRequest open_folder_request(const pennon_desktop::LanguageIdentifier& language, const TextLookup& text) {
    DialogRequest request;
    // No filters are added, since only a folder is picked.
    request.kind = DialogRequest::Kind::Folder;
    request.title = picker_text(language, text, "file-picker-title-open-directory");
    return request;
}

}  // namespace pennon_gui::picker
