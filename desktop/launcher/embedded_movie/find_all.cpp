/*
 * Builds the page's movie list from the tag scan and the quoted-address scan, drops repeated
 * addresses and installer movies, then settles the names. A movie whose address also stands in
 * quotes takes the nearest title of the same script block, in place of the name its tag gave.
 * Words shared with the page's own title are cut last. The blocks point into the vector of titles
 * and are searched by bisection, so the titles must keep their order and stay in place until the
 * names are set.
 */
#include "base/text.hpp"
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "desktop/launcher/embedded_movie/text_scan.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace pennon_launcher::embedded_movie {

namespace {

// All offsets count from the start of the page, like the quoted positions they are compared with.
struct ScriptTitle {
    std::string text;
    std::size_t offset;
    std::size_t block_start;
    std::size_t block_end;
};

std::vector<ScriptTitle> script_titles(std::string_view page) {
    std::vector<ScriptTitle> out;
    std::size_t i = 0;
    for (;;) {
        std::size_t start = ifind(page, "<script", i);
        if (start == std::string_view::npos) break;
        std::size_t end = ifind(page, "</script", start + 1);
        // A script that is never closed reaches to the end of the page.
        if (end == std::string_view::npos) end = page.size();
        // Cut at the end only, so that offsets found in the block are still page offsets.
        std::string_view block = page.substr(0, end);
        std::size_t k = start;
        for (;;) {
            std::size_t open = ifind(block, "<title", k);
            if (open == std::string_view::npos) break;
            std::size_t gt = block.find('>', open);
            if (gt == std::string_view::npos) break;
            std::size_t close = ifind(block, "</title", gt + 1);
            if (close == std::string_view::npos) break;
            std::string text = decode(pennon::trim_ascii_space(block.substr(gt + 1, close - gt - 1)));
            if (!text.empty()) out.push_back(ScriptTitle{std::move(text), open, start, end});
            k = close;
        }
        i = end;
    }
    return out;
}

bool is_install_movie(const pennon_url::Url& url) {
    std::string path = url.path();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is compared.
    std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
    return pennon::equals_ignoring_ascii_case(last, "expressInstall.swf") ||
           pennon::equals_ignoring_ascii_case(last, "playerProductInstall.swf");
}

// Script titles grouped by their block; blocks and titles in page order.
struct TitleBlock {
    std::size_t start;
    std::size_t end;
    std::vector<const ScriptTitle*> titles;
};

// Relies on the titles of one block being adjacent, as script_titles delivers them. A script
// without titles gets no entry.
std::vector<TitleBlock> title_blocks(const std::vector<ScriptTitle>& titles) {
    std::vector<TitleBlock> blocks;
    for (const ScriptTitle& t : titles) {
        if (blocks.empty() || blocks.back().start != t.block_start) blocks.push_back({t.block_start, t.block_end, {}});
        blocks.back().titles.push_back(&t);
    }
    return blocks;
}

// The script title nearest to one of `positions` (in page order) within its
// block; on equal distance the first found wins.
const ScriptTitle* nearest_title(const std::vector<std::size_t>& positions, const std::vector<TitleBlock>& blocks) {
    const ScriptTitle* best = nullptr;
    std::size_t best_distance = 0;
    for (std::size_t pos : positions) {
        // Finds the first block starting after pos; the one before it is the only block that can
        // contain pos.
        auto block = std::upper_bound(blocks.begin(), blocks.end(), pos,
                                      [](std::size_t p, const TitleBlock& b) { return p < b.start; });
        if (block == blocks.begin()) continue;
        --block;
        // Since scripts without titles have no entry, the block found may have ended long before
        // pos.
        if (block->end <= pos) continue;
        const auto& list = block->titles;
        // With titles at 100 and 180 and pos at 150, this finds 180. The one before is 50 away and
        // 180 is 30 away, so 180 wins; at pos 140 both are 40 away and the earlier one stays.
        auto after = std::lower_bound(list.begin(), list.end(), pos,
                                      [](const ScriptTitle* t, std::size_t p) { return t->offset < p; });
        // The nearest is the last title before `pos` or the first at or after it.
        for (auto it : {after == list.begin() ? list.end() : after - 1, after}) {
            // The list's end stands for a missing neighbour on either side.
            if (it == list.end()) continue;
            const ScriptTitle* t = *it;
            std::size_t d = t->offset > pos ? t->offset - pos : pos - t->offset;
            if (!best || d < best_distance) {
                best = t;
                best_distance = d;
            }
        }
    }
    return best;
}

}  // namespace

std::vector<EmbeddedMovie> EmbeddedMovie::find_all(std::string_view page, const pennon_url::Url& base) {
    std::vector<QuotedReference> quoted = find_in_scripts(page, base);
    std::vector<EmbeddedMovie> candidates = find_in_tags(page, base);

    std::vector<std::string> quoted_hrefs;
    quoted_hrefs.reserve(quoted.size());
    for (const QuotedReference& ref : quoted) quoted_hrefs.push_back(ref.movie.url.href());

    std::vector<EmbeddedMovie> result;
    std::vector<std::string> result_hrefs;
    std::unordered_set<std::string> taken;
    // The tag movies first, then the quoted ones in position order.
    const std::size_t tag_count = candidates.size();
    for (std::size_t i = 0; i < tag_count + quoted.size(); ++i) {
        const EmbeddedMovie& movie = i < tag_count ? candidates[i] : quoted[i - tag_count].movie;
        std::string href = i < tag_count ? movie.url.href() : quoted_hrefs[i - tag_count];
        // The first movie of an address is kept. As tags come first, a tag's flashvars survive
        // when a script repeats its address.
        if (taken.contains(href) || is_install_movie(movie.url)) continue;
        taken.insert(href);
        result_hrefs.push_back(std::move(href));
        result.push_back(movie);
    }

    std::vector<ScriptTitle> titles = script_titles(page);
    std::vector<TitleBlock> blocks = title_blocks(titles);
    std::unordered_map<std::string, std::vector<std::size_t>> mentions;
    // Every quoted mention counts, also those dropped above as repeats; this is how a movie found
    // in a tag gets a script title.
    for (std::size_t i = 0; i < quoted.size(); ++i) mentions[quoted_hrefs[i]].push_back(quoted[i].position);
    std::optional<std::string> page_name = page_title(page);
    for (std::size_t i = 0; i < result.size(); ++i) {
        EmbeddedMovie& movie = result[i];
        // The lists result and result_hrefs grow together, so index i means the same movie in
        // both.
        auto found = mentions.find(result_hrefs[i]);
        const ScriptTitle* title = found == mentions.end() ? nullptr : nearest_title(found->second, blocks);
        if (title) movie.name = title->text;
        if (movie.name) movie.name = without_shared_start(*movie.name, page_name);
    }
    return result;
}

}  // namespace pennon_launcher::embedded_movie
