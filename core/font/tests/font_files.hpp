/*
 * Names the system fonts used by the tests, loads their bytes, and obtains fontTools' view of them
 * for comparison. font_oracle starts a Python script with the file, face index and character
 * codes, collects its whole output, and parses it line by line into an Oracle. Values stay in font
 * units with y pointing up, so callers convert signs themselves. Callers must check ran before
 * relying on the other fields.
 */
#pragma once
// System font files of the font tests, and fontTools' reading of them.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/font/font_face.hpp"

namespace pennon_font::testing {

struct FontFile {
    const char* name;
    const char* path;
    // Selects the face within the file; for the .ttc collection below, 0 is the first one.
    std::uint32_t index;
};

inline const FontFile DEJAVU_SANS{"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};
inline const FontFile DEJAVU_SERIF{"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 0};
inline const FontFile LIBERATION_SANS{"Liberation Sans",
                                      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0};
inline const FontFile NOTO_SANS_CJK{"Noto Sans CJK", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0};

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives empty data rather than
// an error, so the failure shows up when the font is opened.
inline FontFileData read_font(const FontFile& f) {
    std::ifstream in(f.path, std::ios::binary);
    return pennon::shared_bytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

struct OracleGlyph {
    std::uint32_t gid = 0;
    std::int32_t advance = 0;
    // When false, the four bounds below stay zero and carry no meaning.
    bool has_box = false;
    std::int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // y up
};

struct Oracle {
    std::int32_t upem = 0;
    std::int32_t ascender = 0, descender = 0, line_gap = 0;
    std::map<char32_t, OracleGlyph> glyphs;
    std::vector<char32_t> missing;
    // Left glyph, right glyph and value, by glyph id and not by character.
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::int32_t>> kerning;
    bool ran = false;
};

// fontTools (Debian's python3-fonttools through /usr/bin/python3) on the file.
inline Oracle font_oracle(const FontFile& f, const std::vector<char32_t>& chars) {
    std::string cmd = std::string("/usr/bin/python3 ") + FONT_TEST_DIR + "/font_oracle.py '" + f.path + "' " +
                      std::to_string(f.index);
    // Codes go as decimal numbers, so "A" is passed as 65 and no character needs shell quoting.
    for (char32_t c : chars) cmd += " " + std::to_string(static_cast<std::uint32_t>(c));
    Oracle o;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The pipe has been read to its end by now, so the script is not cut off while writing. Only
    // exit status 0 counts as a run.
    o.ran = pclose(p) == 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "upem") l >> o.upem;
        else if (key == "metrics") l >> o.ascender >> o.descender >> o.line_gap;
        else if (key == "missing") {
            std::uint32_t c;
            l >> c;
            o.missing.push_back(c);
        } else if (key == "glyph") {
            std::uint32_t c;
            OracleGlyph g;
            std::string first;
            l >> c >> g.gid >> g.advance >> first;
            // The fourth field is either the word none or the left bound, so it is read as text
            // first. "glyph 65 36 1401 16 0 1384 1493" gives glyph 36, advance 1401 and a box from
            // (16, 0) to (1384, 1493); "glyph 32 3 651 none" leaves has_box false.
            if (first != "none") {
                g.has_box = true;
                g.x_min = std::stoi(first);
                l >> g.y_min >> g.x_max >> g.y_max;
            }
            o.glyphs[c] = g;
        } else if (key == "kern") {
            std::uint32_t a, b;
            std::int32_t v;
            l >> a >> b >> v;
            o.kerning.emplace_back(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), v);
        }
    }
    return o;
}

}  // namespace pennon_font::testing
