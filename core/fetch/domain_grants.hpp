#pragma once
// Security.allowDomain and allowInsecureDomain (System.security's in
// ActionScript 2): the domains whose movies a movie lets in to script it and
// to read what it shows. Kept per movie URL for the player's life.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pennon_core {

class DomainGrants {
public:
    // `domain` as the movie named it: "*", a host, or a URL whose host counts.
    // A grant by allowDomain reaches no movie served over plain http when the
    // granting movie came over https; one by allowInsecureDomain does.
    void allow(const std::string& movie_url, std::string_view domain, bool insecure);
    // Whether the movie at `owner_url` granted the movie at `accessor_url`.
    bool allows(std::string_view owner_url, std::string_view accessor_url) const;

private:
    struct Grant {
        std::string host;  // lower case; "*" for every one
        bool insecure = false;
    };
    std::unordered_map<std::string, std::vector<Grant>> grants_;
};

}  // namespace pennon_core
