#pragma once
// Fetching and opening URLs on the player's behalf. The loading work grows
// this interface; the core only needs to hold one now.
#include <string>

namespace pennon_core {

class NavigatorBackend {
public:
    virtual ~NavigatorBackend() = default;
    // Open a URL outside the player (a browser window); `target` names the window.
    virtual void navigate_to_url(const std::string& url, const std::string& target) = 0;
};

class NullNavigatorBackend final : public NavigatorBackend {
public:
    void navigate_to_url(const std::string&, const std::string&) override {}
};

}  // namespace pennon_core
