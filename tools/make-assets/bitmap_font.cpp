// Builds Antique.fnt, the 8 x 16 one-bit font, from its text source in font/.
#include "assets.h"

#include <fstream>
#include <sstream>

// Turns a text file of '#' and '.' rows into a flat table of 256 x 16 bytes, in which the glyph
// for character c starts at byte c * 16. Parsing is steered by code and row: a "code N" line opens
// a glyph, the next sixteen row lines fill it, and row at 16 means that no glyph is open. Codes
// that the text never mentions keep blank rows.
bool BuildBitmapFont(const std::string& textPath, std::vector<uint8_t>& font, std::string& error)
{
    font.assign(256 * 16, 0);
    std::ifstream file(textPath);
    if (!file) {
        error = textPath + ": cannot open";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    int code = -1;
    int row = 16;
    std::vector<bool> seen(256, false);
    while (std::getline(file, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string where = textPath + ":" + std::to_string(lineNumber) + ": ";
        if (line.empty() || line.compare(0, 2, "# ") == 0) {  // rows may start with #, comments "# "
            continue;
        }
        if (line.compare(0, 5, "code ") == 0) {
            if (row != 16) {
                error = where + "previous glyph has fewer than 16 rows";
                return false;
            }
            std::istringstream words(line.substr(5));
            // The range tests must stand before seen[code], which would otherwise be indexed out
            // of bounds.
            if (!(words >> code) || code < 0 || code > 255 || seen[code]) {
                error = where + "bad or repeated character code";
                return false;
            }
            seen[code] = true;
            row = 0;
            continue;
        }
        if (code < 0 || row >= 16 || line.size() != 8 || line.find_first_not_of("#.") != std::string::npos) {
            error = where + "expected a row of 8 '#' or '.'";
            return false;
        }
        uint8_t bits = 0;
        for (int x = 0; x < 8; ++x) {
            if (line[x] == '#') {
                // Column 0 sets 0x80 and column 7 sets 0x01, so "#......#" becomes 0x81.
                bits |= static_cast<uint8_t>(0x80 >> x);
            }
        }
        font[code * 16 + row] = bits;
        ++row;
    }
    // No further "code" line follows the last glyph, so its length is checked here.
    if (row != 16) {
        error = textPath + ": last glyph has fewer than 16 rows";
        return false;
    }
    return true;
}
