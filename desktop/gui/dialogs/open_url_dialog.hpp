#pragma once
// Asks before a movie's web page opens in the browser: the address in full,
// then Open or Cancel. Only web and mail addresses reach the opener, as the
// URL parser writes them.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "url/url.hpp"

#include <functional>
#include <string_view>

namespace pennon_gui {

class OpenUrlDialog {
public:
    // Gets the serialised address to open in the browser.
    using Opener = std::function<void(std::string_view url)>;

    // No opener: the system's browser.
    explicit OpenUrlDialog(pennon_url::Url url, Opener opener = {});

    // One frame of the window; false once answered or closed.
    bool show(const DialogUi& ui);
    // The question and the buttons; true when the dialog is to close.
    bool render_window_contents(const DialogUi& ui);

    const pennon_url::Url& url() const { return url_; }

private:
    void open() const;

    pennon_url::Url url_;
    Opener opener_;
};

}  // namespace pennon_gui
