// Parser for the pixel-art text files.
#include "art.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

// Reads a text file of pixel art into named canvases. LoadArtFile takes it line by line: colour
// lines fill a legend shared by the pictures of the file, a picture line opens a picture, and
// other lines are its pixel rows. Rows are checked as they arrive but drawn only when the picture
// is closed by the next picture line or the end of the file. FindArt then looks a picture up by
// name.
std::string TrimSpaces(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool ParseHexColour(const std::string& text, Rgb& colour)
{
    // Exactly six hex digits keep stoul from throwing and fill the three bytes: "ff8000" becomes
    // 255, 128, 0.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    unsigned long value = std::stoul(text, nullptr, 16);
    colour = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return true;
}

}  // namespace

bool LoadArtFile(const std::string& path, std::vector<ArtPicture>& pictures, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    std::map<char, Rgb> legend;
    std::vector<std::string> rows;
    std::string currentName;
    int lineNumber = 0;
    int pictureLine = 0;

    auto finishPicture = [&]() -> bool {
        // No open picture is no error: this is the case at the first picture line and in a file
        // without pictures.
        if (currentName.empty()) {
            return true;
        }
        if (rows.empty()) {
            error = path + ":" + std::to_string(pictureLine) + ": picture " + currentName + " has no rows";
            return false;
        }
        ArtPicture picture;
        picture.name = currentName;
        picture.canvas = MakeCanvas(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), kKeyColour);
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) {
                // The legend is looked up here, not when the row was read, so a colour line that
                // redefines a symbol before the picture closes changes its earlier rows too.
                PutPixel(picture.canvas, static_cast<int>(x), static_cast<int>(y), legend[rows[y][x]]);
            }
        }
        // Pictures are appended to what the caller passed in, and those finished before a later
        // error stay there.
        pictures.push_back(picture);
        rows.clear();
        currentName.clear();
        return true;
    };

    std::string line;
    while (std::getline(file, line)) {
        ++lineNumber;
        std::string trimmed = TrimSpaces(line);
        if (trimmed.empty() || trimmed[0] == '#') {
            continue;
        }
        std::istringstream words(trimmed);
        std::string keyword;
        words >> keyword;
        if (keyword == "colour") {
            std::string symbol;
            std::string value;
            words >> symbol >> value;
            Rgb colour;
            if (symbol.size() != 1) {
                error = path + ":" + std::to_string(lineNumber) + ": legend symbol must be one character";
                return false;
            }
            // A typed colour is tested by its 16-bit value, since different 24-bit colours can
            // become the same RGB565 one; any that turns into full red, 0xF800, is refused.
            if (value == "key") {
                colour = kKeyColour;
            } else if (!ParseHexColour(value, colour) || ConvertToRgb565(colour) == 0xF800) {
                error = path + ":" + std::to_string(lineNumber) + ": bad or key-like colour " + value;
                return false;
            }
            legend[symbol[0]] = colour;
        } else if (keyword == "picture") {
            if (!finishPicture()) {
                return false;
            }
            // 7 is the length of "picture"; what follows is the name and may contain blanks.
            currentName = TrimSpaces(trimmed.substr(7));
            pictureLine = lineNumber;
            if (currentName.empty()) {
                error = path + ":" + std::to_string(lineNumber) + ": picture needs a name";
                return false;
            }
        } else {
            if (currentName.empty()) {
                error = path + ":" + std::to_string(lineNumber) + ": pixel row outside a picture";
                return false;
            }
            if (!rows.empty() && trimmed.size() != rows[0].size()) {
                error = path + ":" + std::to_string(lineNumber) + ": row length differs in " + currentName;
                return false;
            }
            for (char symbol : trimmed) {
                if (legend.count(symbol) == 0) {
                    error = path + ":" + std::to_string(lineNumber) + ": unknown colour '" + symbol + "'";
                    return false;
                }
            }
            rows.push_back(trimmed);
        }
    }
    return finishPicture();
}

// Names must match exactly and the first match wins. The result points into pictures, so it holds
// only while that vector is not changed or destroyed.
const ArtPicture* FindArt(const std::vector<ArtPicture>& pictures, const std::string& name)
{
    for (const ArtPicture& picture : pictures) {
        if (picture.name == name) {
            return &picture;
        }
    }
    return nullptr;
}
