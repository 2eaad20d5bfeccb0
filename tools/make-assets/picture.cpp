// Canvas drawing helpers, colour-map building and the TGA writer.
#include "picture.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>

// Takes a picture from drawing to file bytes. Canvases are built with bounds-checked pixel
// helpers, IndexCanvas reduces one to at most 256 colours that survive RGB565, and EncodeTga lays
// out the result for WriteBytes to store. Pure red runs through these steps as the transparency
// marker: blending and canvas drawing skip it, keyed indexing gives it entry 0, and AvoidKey moves
// other colours out of its way. Palette order and tie-breaking are fixed, so equal canvases give
// equal bytes.
Canvas MakeCanvas(int width, int height, Rgb fill)
{
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * height, fill);
    return canvas;
}

// Positions outside the canvas read as transparent, so callers can look past an edge without a
// bounds check.
Rgb GetPixel(const Canvas& canvas, int x, int y)
{
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
        return kKeyColour;
    }
    return canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
}

// Positions outside are dropped silently, which lets shapes overhang the canvas and be clipped.
void PutPixel(Canvas& canvas, int x, int y, Rgb colour)
{
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
        return;
    }
    canvas.pixels[static_cast<size_t>(y) * canvas.width + x] = colour;
}

Rgb MixRgb(Rgb a, Rgb b, double t)
{
    // Without the clamp a weight outside 0..1 could push a channel beyond 0..255 and wrap in the
    // cast below.
    t = std::clamp(t, 0.0, 1.0);
    // The difference is computed as int, so it may be negative: from 200 to 100 at 0.25 gives 175.
    auto mixChannel = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * t)); };
    return {mixChannel(a.r, b.r), mixChannel(a.g, b.g), mixChannel(a.b, b.b)};
}

void BlendPixel(Canvas& canvas, int x, int y, Rgb colour, double alpha)
{
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0.0) {
        return;
    }
    Rgb& pixel = canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
    // Mixing into red would give a reddish colour that no longer equals the key, and a transparent
    // pixel would become visible.
    if (pixel == kKeyColour) {
        return;
    }
    pixel = MixRgb(pixel, colour, alpha);
}

// Each source pixel becomes a scale x scale block, clipped by PutPixel. At (10, 20) and scale 3,
// source pixel (2, 1) covers columns 16 to 18 and rows 23 to 25.
void DrawCanvas(Canvas& target, const Canvas& source, int x, int y, int scale)
{
    for (int sy = 0; sy < source.height; ++sy) {
        for (int sx = 0; sx < source.width; ++sx) {
            Rgb colour = GetPixel(source, sx, sy);
            if (colour == kKeyColour) {
                continue;
            }
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    PutPixel(target, x + sx * scale + dx, y + sy * scale + dy, colour);
                }
            }
        }
    }
}

Canvas MirrorCanvas(const Canvas& source)
{
    // The copy supplies the size; pixels are read from source, so those already mirrored are not
    // read back.
    Canvas mirrored = source;
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            PutPixel(mirrored, x, y, GetPixel(source, source.width - 1 - x, y));
        }
    }
    return mirrored;
}

// Truncates to the top 5, 6 and 5 bits, without rounding: {255, 128, 0} becomes 0xFC00 and the key
// becomes 0xF800.
uint16_t ConvertToRgb565(Rgb colour)
{
    return static_cast<uint16_t>(((colour.r & 0xF8) << 8) | ((colour.g & 0xFC) << 3) | (colour.b >> 3));
}

// Red from 248, green below 4 and blue below 8 all truncate to 0xF800. Green 4 is the smallest
// value that sets the lowest green bit, giving 0xF820. The key itself is changed too, so callers
// must set real key pixels aside first.
Rgb AvoidKey(Rgb colour)
{
    if (ConvertToRgb565(colour) == 0xF800) {
        colour.g = 4;
    }
    return colour;
}

namespace {

// Rounds to the nearest colour RGB565 can show, stored with its low bits
// filled so that the game's truncation gives back exactly that value.
Rgb RoundTo565(Rgb colour)
{
    // Finds the nearest level, then copies its top bits into the empty low bits so that full
    // intensity stays 255. For 100 in 5 bits the level is 12, which expands to 96 + 3 = 99, and 99
    // >> 3 is 12 again.
    auto roundChannel = [](int value, int bits) {
        int levels = (1 << bits) - 1;
        int level = (value * levels + 127) / 255;
        int expanded = (level << (8 - bits)) | (level >> (2 * bits - 8));
        return static_cast<uint8_t>(expanded);
    };
    return {roundChannel(colour.r, 5), roundChannel(colour.g, 6), roundChannel(colour.b, 5)};
}

uint32_t PackRgb(Rgb colour)
{
    return (static_cast<uint32_t>(colour.r) << 16) | (colour.g << 8) | colour.b;
}

struct ColourCount {
    Rgb colour;
    long count;
};

uint8_t GetChannel(Rgb colour, int channel)
{
    return channel == 0 ? colour.r : (channel == 1 ? colour.g : colour.b);
}

// Median cut over the distinct colours, weighted by how often they occur.
std::vector<Rgb> ReduceByMedianCut(std::vector<ColourCount> colours, size_t maxColours)
{
    std::vector<std::vector<ColourCount>> boxes;
    boxes.push_back(std::move(colours));
    // Each pass splits the box with the widest weighted spread in one channel, until there are
    // maxColours boxes or none can be split.
    while (boxes.size() < maxColours) {
        int bestBox = -1;
        int bestChannel = 0;
        int bestRange = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].size() < 2) {
                continue;
            }
            for (int channel = 0; channel < 3; ++channel) {
                int low = 255;
                int high = 0;
                for (const ColourCount& entry : boxes[i]) {
                    low = std::min<int>(low, GetChannel(entry.colour, channel));
                    high = std::max<int>(high, GetChannel(entry.colour, channel));
                }
                // Weight green a little more: the eye is most sensitive to it.
                int range = (high - low) * (channel == 1 ? 3 : 2);
                // The strict comparison lets the first box and channel win a tie, and a spread of
                // zero never selects a box.
                if (range > bestRange) {
                    bestRange = range;
                    bestBox = static_cast<int>(i);
                    bestChannel = channel;
                }
            }
        }
        if (bestBox < 0) {
            break;
        }
        // The box is moved out so that its slot can take the lower half while the upper half is
        // appended; appending may reallocate boxes.
        std::vector<ColourCount> box = std::move(boxes[bestBox]);
        std::sort(box.begin(), box.end(), [bestChannel](const ColourCount& a, const ColourCount& b) {
            uint8_t ca = GetChannel(a.colour, bestChannel);
            uint8_t cb = GetChannel(b.colour, bestChannel);
            // The colours are distinct, so the packed value settles every tie and std::sort, which
            // is not stable, still gives one fixed order.
            return ca != cb ? ca < cb : PackRgb(a.colour) < PackRgb(b.colour);
        });
        long total = 0;
        for (const ColourCount& entry : box) {
            total += entry.count;
        }
        long running = 0;
        size_t split = 1;
        // Cuts where the running pixel count reaches half the total: counts 1, 5, 2, 2 split after
        // the second entry, as 6 * 2 >= 10. Stopping before the last entry, with split at least 1,
        // leaves neither half empty.
        for (size_t i = 0; i + 1 < box.size(); ++i) {
            running += box[i].count;
            split = i + 1;
            if (running * 2 >= total) {
                break;
            }
        }
        boxes[bestBox].assign(box.begin(), box.begin() + split);
        boxes.emplace_back(box.begin() + split, box.end());
    }
    std::vector<Rgb> palette;
    for (const auto& box : boxes) {
        double sum[3] = {0, 0, 0};
        double weight = 0;
        for (const ColourCount& entry : box) {
            sum[0] += entry.colour.r * static_cast<double>(entry.count);
            sum[1] += entry.colour.g * static_cast<double>(entry.count);
            sum[2] += entry.colour.b * static_cast<double>(entry.count);
            weight += entry.count;
        }
        Rgb average = {static_cast<uint8_t>(std::lround(sum[0] / weight)),
                       static_cast<uint8_t>(std::lround(sum[1] / weight)),
                       static_cast<uint8_t>(std::lround(sum[2] / weight))};
        // An average need not be a colour RGB565 can show, and it may fall on the key's value, so
        // both adjustments are applied again.
        palette.push_back(AvoidKey(RoundTo565(average)));
    }
    return palette;
}

// Compares weighted squared distances, with green counting most. The first entry wins a tie, and
// -1 marks that nothing has been compared yet.
int FindNearestEntry(const std::vector<Rgb>& palette, Rgb colour)
{
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        long dr = palette[i].r - colour.r;
        long dg = palette[i].g - colour.g;
        long db = palette[i].b - colour.b;
        long distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

// Works in two passes: the first rounds and counts the colours, the second gives each pixel its
// index once the palette is settled.
IndexedPicture IndexCanvas(const Canvas& canvas, bool keyed)
{
    IndexedPicture picture;
    picture.width = canvas.width;
    picture.height = canvas.height;
    picture.palette.fill({0, 0, 0});
    picture.indices.assign(canvas.pixels.size(), 0);

    std::vector<Rgb> rounded(canvas.pixels.size());
    std::map<uint32_t, long> counts;
    std::vector<uint32_t> firstSeen;
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        Rgb colour = canvas.pixels[i];
        // The key is tested before rounding because AvoidKey would alter it. A near red such as
        // {252, 1, 2} rounds to pure red, is nudged to {255, 4, 0}, and so stays opaque.
        if (keyed && colour == kKeyColour) {
            rounded[i] = kKeyColour;
            continue;
        }
        rounded[i] = AvoidKey(RoundTo565(colour));
        uint32_t packed = PackRgb(rounded[i]);
        // A count of zero means a new colour. firstSeen keeps the order of appearance, row by row,
        // which becomes the palette order when no reduction is needed.
        if (counts[packed]++ == 0) {
            firstSeen.push_back(packed);
        }
    }

    const size_t firstEntry = keyed ? 1 : 0;
    const size_t room = 256 - firstEntry;
    std::vector<Rgb> entries;
    // When the colours fit, they are stored exactly and the nearest-entry search below finds each
    // at distance 0. A keyed picture has room for 255, as entry 0 is reserved.
    if (firstSeen.size() <= room) {
        for (uint32_t packed : firstSeen) {
            entries.push_back(
                {static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)});
        }
    } else {
        std::vector<ColourCount> colours;
        for (uint32_t packed : firstSeen) {
            colours.push_back(
                {{static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)},
                 counts[packed]});
        }
        entries = ReduceByMedianCut(colours, room);
    }

    if (keyed) {
        picture.palette[0] = kKeyColour;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        picture.palette[firstEntry + i] = entries[i];
    }
    // Remembers the entry chosen for each distinct colour, so the palette is searched once per
    // colour and not once per pixel.
    std::map<uint32_t, int> lookup;
    for (size_t i = 0; i < rounded.size(); ++i) {
        if (keyed && rounded[i] == kKeyColour) {
            picture.indices[i] = 0;
            continue;
        }
        uint32_t packed = PackRgb(rounded[i]);
        auto found = lookup.find(packed);
        if (found == lookup.end()) {
            int entry = static_cast<int>(firstEntry) + FindNearestEntry(entries, rounded[i]);
            found = lookup.emplace(packed, entry).first;
        }
        picture.indices[i] = static_cast<uint8_t>(found->second);
    }
    return picture;
}

// Expects width x height indices; an index is one byte, so it cannot run past the 256 entries.
Canvas ExpandPicture(const IndexedPicture& picture)
{
    Canvas canvas = MakeCanvas(picture.width, picture.height, kKeyColour);
    for (size_t i = 0; i < picture.indices.size(); ++i) {
        canvas.pixels[i] = picture.palette[picture.indices[i]];
    }
    return canvas;
}

std::vector<uint8_t> EncodeTga(const IndexedPicture& picture)
{
    // Header bytes not set below stay zero, which means no image ID, a colour map starting at
    // entry 0 and no image offset.
    std::vector<uint8_t> bytes(18, 0);
    bytes[1] = 1;  // colour-map type
    bytes[2] = 1;  // uncompressed colour-mapped image
    bytes[5] = 0;  // colour map length 256, little endian
    bytes[6] = 1;
    bytes[7] = 24;  // bits per colour-map entry
    // Sizes are 16-bit little endian: a width of 256 is stored as 0 then 1.
    bytes[12] = static_cast<uint8_t>(picture.width & 0xFF);
    bytes[13] = static_cast<uint8_t>(picture.width >> 8);
    bytes[14] = static_cast<uint8_t>(picture.height & 0xFF);
    bytes[15] = static_cast<uint8_t>(picture.height >> 8);
    bytes[16] = 8;  // bits per pixel
    bytes[17] = 0;  // bottom-left origin
    // All 256 entries are written, used or not, because the header announces that length. TGA
    // stores them as blue, green, red.
    for (const Rgb& entry : picture.palette) {
        bytes.push_back(entry.b);
        bytes.push_back(entry.g);
        bytes.push_back(entry.r);
    }
    // Rows go out last to first to match the bottom-left origin set in the header.
    for (int y = picture.height - 1; y >= 0; --y) {
        const uint8_t* row = picture.indices.data() + static_cast<size_t>(y) * picture.width;
        bytes.insert(bytes.end(), row, row + picture.width);
    }
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make-assets: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered data and can itself fail, so its result counts. It stands first so
    // that the file is closed even after a short write.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "make-assets: error writing %s\n", path.c_str());
    }
    return ok;
}

// Creates each parent in turn: "out/Graph" makes "out", then "out/Graph". Starting at 1 keeps a
// leading slash from yielding an empty name.
bool MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            // A folder that already exists is accepted, so the tool can run again into the same
            // place.
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "make-assets: cannot create folder %s\n", part.c_str());
                return false;
            }
        }
    }
    return true;
}
