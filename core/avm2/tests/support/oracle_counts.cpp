/*
 * Reads a counts file line by line into ClassCounts records; the first line that does not fit
 * discards everything read so far, so a caller never gets a partial list.
 */
#include "oracle_counts.hpp"

#include <fstream>
#include <sstream>

namespace avm2_test {

std::string oracle_dir() { return AVM2_ORACLES; }

std::vector<ClassCounts> read_class_counts(const std::string& path, std::string* error) {
    std::vector<ClassCounts> out;
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return {};
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string label, name, i, c;
        ClassCounts cc;
        fields >> label >> name >> i >> cc.instance_slots >> cc.instance_disp_ids >> c >> cc.class_slots >>
            cc.class_disp_ids;
        // The last colon splits the label: small.swf#0:12 gives unit small.swf#0 and class index
        // 12, and the unit may itself contain colons.
        const auto colon = label.rfind(':');
        if (!fields || i != "i" || c != "c" || colon == std::string::npos) {
            if (error) *error = "malformed line in " + path + ": " + line;
            return {};
        }
        cc.unit = label.substr(0, colon);
        cc.class_index = static_cast<std::uint32_t>(std::stoul(label.substr(colon + 1)));
        cc.name = name;
        out.push_back(std::move(cc));
    }
    return out;
}

}  // namespace avm2_test
