#pragma once
// The picker's dialogs described in the user's language: the open-file
// dialog with its title and five filters, the choose-folder dialog with its
// title.
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/host/file_dialogs.hpp"

namespace pennon_gui::picker {

// `text` none: the message catalogue's.
pennon_desktop::host::DialogRequest open_file_request(const pennon_desktop::LanguageIdentifier& language,
                                                      const TextLookup& text);
pennon_desktop::host::DialogRequest open_folder_request(const pennon_desktop::LanguageIdentifier& language,
                                                        const TextLookup& text);

}  // namespace pennon_gui::picker
