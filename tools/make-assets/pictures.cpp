// Procedurally drawn pictures: the night-sky web backgrounds, the menu panel,
// the stone step, the image font and the title logo.
#include "assets.h"

#include <algorithm>
#include <cmath>

// Paints each picture into a Canvas and hands it back without writing files. The public Draw
// functions start from a plain canvas and layer helpers over it, so call order decides what covers
// what. The backgrounds and the step carry one fixed-seed Random through their drawing, which
// makes results repeatable but ties later details to the number of earlier draws. The font and
// title need ArtSources filled by LoadArtSources and leave empty pixels in kKeyColour.
const char kImageFontChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890.,'!()* ";

uint32_t NextRandom(Random& random)
{
    // xorshift32
    uint32_t x = random.state;
    // A zero state would stay zero for good, so seeds must be non-zero.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    random.state = x;
    return x;
}

double NextRandomUnit(Random& random)
{
    // The top 24 bits over 2^24 never reach 1, so unit * 176 truncates to 175 at most and stays a
    // valid column.
    return (NextRandom(random) >> 8) / 16777216.0;
}

bool LoadArtSources(const std::string& sourceDir, ArtSources& sources, std::string& error)
{
    const std::string art = sourceDir + "/art/";
    return LoadArtFile(art + "dog.txt", sources.dog, error) && LoadArtFile(art + "spider.txt", sources.spider, error) &&
           LoadArtFile(art + "icons.txt", sources.icons, error) &&
           LoadArtFile(art + "letters.txt", sources.letters, error);
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Mixes the two stops around t; positions must ascend, and t outside them takes the nearest end
// colour. With positions 0, 0.55, 1 and t = 0.775, the last two stops mix at 0.225 / 0.45 = 0.5.
Rgb SampleGradient(const Rgb* stops, const double* positions, int count, double t)
{
    if (t <= positions[0]) {
        return stops[0];
    }
    for (int i = 1; i < count; ++i) {
        if (t <= positions[i]) {
            return MixRgb(stops[i - 1], stops[i], (t - positions[i - 1]) / (positions[i] - positions[i - 1]));
        }
    }
    return stops[count - 1];
}

// An anti-aliased line of the given width, blended with strength alpha.
void DrawSoftLine(Canvas& canvas, double x0, double y0, double x1, double y1, Rgb colour, double alpha, double width)
{
    double half = width / 2.0;
    // Scans only the box around the line, with a margin for the soft edge, and cuts it to the
    // canvas so that spokes running far off the picture cost nothing extra.
    int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, canvas.width - 1);
    bottom = std::min(bottom, canvas.height - 1);
    double dx = x1 - x0;
    double dy = y1 - y0;
    double lengthSquared = dx * dx + dy * dy;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            double px = x + 0.5 - x0;
            double py = y + 0.5 - y0;
            // The nearest point on the segment as a fraction of its length. Clamping ends the line
            // at its endpoints, and the length test turns a zero-length line into a dot instead of
            // dividing by zero.
            double t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0) : 0.0;
            double ex = px - t * dx;
            double ey = py - t * dy;
            double distance = std::sqrt(ex * ex + ey * ey);
            // For width 1, half is 0.5: a pixel centre on the line gets 1, one 0.25 away gets
            // 0.75, and one a full pixel away gets nothing.
            double coverage = std::clamp(half + 0.5 - distance, 0.0, 1.0);
            BlendPixel(canvas, x, y, colour, coverage * alpha);
        }
    }
}

// The middle colour falls 55% of the way down. The canvas needs at least two rows, because height
// - 1 is the divisor.
void FillSky(Canvas& canvas, Rgb top, Rgb middle, Rgb bottom)
{
    const Rgb stops[] = {top, middle, bottom};
    const double positions[] = {0.0, 0.55, 1.0};
    for (int y = 0; y < canvas.height; ++y) {
        Rgb colour = SampleGradient(stops, positions, 3, static_cast<double>(y) / (canvas.height - 1));
        for (int x = 0; x < canvas.width; ++x) {
            PutPixel(canvas, x, y, colour);
        }
    }
}

// Takes four random values per star, so count also decides the generator state left for whatever
// is drawn next.
void DrawStars(Canvas& canvas, Random& random, int count, double brightness)
{
    const Rgb starColours[] = {{255, 255, 255}, {220, 230, 255}, {255, 240, 200}};
    for (int i = 0; i < count; ++i) {
        int x = static_cast<int>(NextRandomUnit(random) * canvas.width);
        int y = static_cast<int>(NextRandomUnit(random) * canvas.height * 0.8);
        double strength = brightness * (0.25 + 0.75 * NextRandomUnit(random));
        Rgb colour = starColours[NextRandom(random) % 3];
        BlendPixel(canvas, x, y, colour, strength);
        if (strength > brightness * 0.85) {
            // A few bright ones twinkle with a small cross.
            BlendPixel(canvas, x - 1, y, colour, strength * 0.35);
            BlendPixel(canvas, x + 1, y, colour, strength * 0.35);
            BlendPixel(canvas, x, y - 1, colour, strength * 0.35);
            BlendPixel(canvas, x, y + 1, colour, strength * 0.35);
        }
    }
}

void DrawMoon(Canvas& canvas, double cx, double cy, double radius)
{
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            double dx = x + 0.5 - cx;
            double dy = y + 0.5 - cy;
            double distance = std::sqrt(dx * dx + dy * dy);
            if (distance < radius * 3.0) {
                double glow = 0.22 * std::pow(1.0 - distance / (radius * 3.0), 2.0);
                BlendPixel(canvas, x, y, {150, 160, 210}, glow);
            }
            double disc = std::clamp(radius + 0.5 - distance, 0.0, 1.0);
            if (disc > 0) {
                // Soft shading towards the lower left and two faint craters.
                double shade = 0.12 * (dx - dy) / radius;
                // y grows downwards, so the darker tone weighs 0.3 at the centre, about 0.47 at
                // the lower left rim and 0.13 at the upper right.
                Rgb colour = MixRgb({246, 238, 206}, {200, 190, 170}, 0.3 - shade);
                double c1 = std::hypot(dx + radius * 0.3, dy + radius * 0.2);
                double c2 = std::hypot(dx - radius * 0.35, dy - radius * 0.3);
                if (c1 < radius * 0.28 || c2 < radius * 0.2) {
                    colour = MixRgb(colour, {170, 160, 150}, 0.45);
                }
                BlendPixel(canvas, x, y, colour, disc);
            }
        }
    }
}

// Lengths are canvas pixels and alphas are blend strengths. Callers fill it by position, so
// reordering fields silently changes the webs.
struct WebStyle {
    double hubX;
    double hubY;
    int spokes;
    double firstRing;
    double ringStep;
    int rings;
    double spokeAlpha;
    double ringAlpha;
    double dewAlpha;
};

// An orb web: straight spokes from the hub and a spiral of straight segments
// between them, slightly irregular like a real one.
void DrawWeb(Canvas& canvas, Random& random, const WebStyle& style)
{
    const Rgb silk = {210, 220, 240};
    std::vector<double> angles(style.spokes);
    for (int k = 0; k < style.spokes; ++k) {
        // Shifts a spoke by at most a quarter of the spacing, so neighbours stay at least half a
        // spacing apart and in order, as the ring loop expects. With 17 spokes that is about 5 of
        // 21 degrees.
        angles[k] = (k + 0.5 * (NextRandomUnit(random) - 0.5)) * 2.0 * kPi / style.spokes + 0.2;
    }
    const double reach = 400.0;
    for (int k = 0; k < style.spokes; ++k) {
        DrawSoftLine(canvas, style.hubX, style.hubY, style.hubX + std::cos(angles[k]) * reach,
                     style.hubY + std::sin(angles[k]) * reach, silk, style.spokeAlpha, 1.0);
    }
    std::vector<double> jitter(style.spokes);
    for (int ring = 0; ring < style.rings; ++ring) {
        for (int k = 0; k < style.spokes; ++k) {
            // The whole ring's jitter is ready before any segment, because the last one ends on
            // spoke 0, and segments meeting on a spoke must share a value to join.
            jitter[k] = 1.0 + 0.08 * (NextRandomUnit(random) - 0.5);
        }
        for (int k = 0; k < style.spokes; ++k) {
            int next = (k + 1) % style.spokes;
            // The spiral creeps outward a little from spoke to spoke.
            double r0 = (style.firstRing + style.ringStep * (ring + static_cast<double>(k) / style.spokes)) * jitter[k];
            // k + 1 is not wrapped, so the last segment ends a full ringStep further out. With
            // firstRing 7 and ringStep 12.5, turn 0 goes from 7 to 19.5 before jitter, where turn
            // 1 begins.
            double r1 =
                (style.firstRing + style.ringStep * (ring + static_cast<double>(k + 1) / style.spokes)) * jitter[next];
            double x0 = style.hubX + std::cos(angles[k]) * r0;
            double y0 = style.hubY + std::sin(angles[k]) * r0;
            double x1 = style.hubX + std::cos(angles[next]) * r1;
            double y1 = style.hubY + std::sin(angles[next]) * r1;
            DrawSoftLine(canvas, x0, y0, x1, y1, silk, style.ringAlpha, 1.0);
            // The drop's position is drawn only on success, so changing the odds alters the rest
            // of the web.
            if (NextRandomUnit(random) < 0.18) {
                // A dew drop caught on the silk.
                double t = NextRandomUnit(random);
                int dx = static_cast<int>(x0 + (x1 - x0) * t);
                int dy = static_cast<int>(y0 + (y1 - y0) * t);
                BlendPixel(canvas, dx, dy, {240, 248, 255}, style.dewAlpha);
            }
        }
    }
    // The silk is thicker around the hub.
    for (int y = -3; y <= 3; ++y) {
        for (int x = -3; x <= 3; ++x) {
            double distance = std::hypot(x, y);
            BlendPixel(canvas, static_cast<int>(style.hubX) + x, static_cast<int>(style.hubY) + y, silk,
                       std::max(0.0, style.spokeAlpha * (1.0 - distance / 3.5)));
        }
    }
}

// Dilates the ink of a keyed canvas by radius pixels with the outline colour.
void AddOutline(Canvas& canvas, int radius, Rgb outline)
{
    // Tests must read the untouched copy, or fresh outline would count as ink and spread across
    // the picture.
    Canvas source = canvas;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (GetPixel(source, x, y) != kKeyColour) {
                continue;
            }
            bool near = false;
            for (int dy = -radius; dy <= radius && !near; ++dy) {
                for (int dx = -radius; dx <= radius && !near; ++dx) {
                    // For radius 1 the limit is 2, so diagonal neighbours (1 + 1) count too and
                    // the outline closes around corners.
                    if (dx * dx + dy * dy <= radius * radius + radius &&
                        GetPixel(source, x + dx, y + dy) != kKeyColour) {
                        near = true;
                    }
                }
            }
            if (near) {
                PutPixel(canvas, x, y, outline);
            }
        }
    }
}

// Letter colours: pale yellow at the top through gold and orange to a warm
// brown at the foot (never pure red).
Rgb PickLetterColour(double t)
{
    const Rgb stops[] = {{255, 252, 200}, {255, 226, 60}, {252, 164, 28}, {214, 96, 20}};
    const double positions[] = {0.0, 0.28, 0.62, 1.0};
    return SampleGradient(stops, positions, 4, t);
}

// Paints one 8 x 8 letter grid at (x, y), each square squareWidth x squareHeight.
void PaintLetter(Canvas& canvas, const Canvas& grid, int x, int y, int squareWidth, int squareHeight, int inkRows)
{
    // The gradient spans the ink rows alone. Seven rows of height 5 give rows 0 to 34: row 17 gets
    // t = 0.5, and an eighth grid row is held at the last colour.
    int inkHeight = inkRows * squareHeight;
    for (int gy = 0; gy < grid.height; ++gy) {
        for (int gx = 0; gx < grid.width; ++gx) {
            if (GetPixel(grid, gx, gy) == kKeyColour) {
                continue;
            }
            // Light and dark edges go only where the neighbouring square is empty, so a vertical
            // stroke is not banded at each square.
            bool inkAbove = gy > 0 && GetPixel(grid, gx, gy - 1) != kKeyColour;
            bool inkBelow = gy + 1 < grid.height && GetPixel(grid, gx, gy + 1) != kKeyColour;
            for (int py = 0; py < squareHeight; ++py) {
                int row = gy * squareHeight + py;
                Rgb colour = PickLetterColour(std::min(1.0, static_cast<double>(row) / (inkHeight - 1)));
                if (!inkAbove && py == 0) {
                    colour = MixRgb(colour, {255, 255, 255}, 0.45);
                }
                if (!inkBelow && py == squareHeight - 1) {
                    colour = MixRgb(colour, {120, 44, 12}, 0.5);
                }
                for (int px = 0; px < squareWidth; ++px) {
                    PutPixel(canvas, x + gx * squareWidth + px, y + row, colour);
                }
            }
        }
    }
}

// Also checks the shape the layouts depend on. On success grid points at the stored picture, not a
// copy, so sources must stay alive; on failure it is untouched.
bool FindLetter(const ArtSources& sources, char letter, const Canvas*& grid, std::string& error)
{
    const ArtPicture* art = FindArt(sources.letters, std::string(1, letter));
    if (!art) {
        error = std::string("letters.txt: no picture for '") + letter + "'";
        return false;
    }
    if (art->canvas.width != 8 || art->canvas.height != 8) {
        error = std::string("letters.txt: '") + letter + "' must be 8 x 8";
        return false;
    }
    // The empty column is the gap between letters; in the font, seven ink columns of 2 pixels plus
    // the offset of 1 then end at pixel 14 of the cell.
    for (int y = 0; y < 8; ++y) {
        if (GetPixel(art->canvas, 7, y) != kKeyColour) {
            error = std::string("letters.txt: '") + letter + "' must leave its last column empty";
            return false;
        }
    }
    grid = &art->canvas;
    return true;
}

}  // namespace

Canvas DrawBackground()
{
    Canvas canvas = MakeCanvas(176, 197, {0, 0, 0});
    FillSky(canvas, {6, 8, 30}, {18, 18, 52}, {34, 22, 58});
    // The same generator goes on to the web, so changing the star count also changes the silk.
    Random random = {0x51DE5EEDu};
    DrawStars(canvas, random, 70, 0.8);
    DrawMoon(canvas, 150.0, 17.0, 8.0);
    // Sixteen turns of 12.5 from 7 reach radius 207, past the farthest corner at about 179, so the
    // web fills the picture.
    WebStyle style = {112.0, 58.0, 17, 7.0, 12.5, 16, 0.42, 0.30, 0.7};
    DrawWeb(canvas, random, style);
    return canvas;
}

Canvas DrawBackdrop()
{
    Canvas canvas = MakeCanvas(176, 220, {0, 0, 0});
    FillSky(canvas, {3, 4, 16}, {8, 8, 26}, {16, 10, 30});
    Random random = {0xBAC0D201u};
    DrawStars(canvas, random, 35, 0.45);
    WebStyle style = {8.0, 212.0, 13, 10.0, 16.0, 16, 0.14, 0.10, 0.25};
    DrawWeb(canvas, random, style);
    return canvas;
}

Canvas DrawPanel()
{
    const int width = 176;
    const int height = 23;
    Canvas canvas = MakeCanvas(width, height, {0, 0, 0});
    const Rgb stops[] = {{64, 162, 184}, {38, 122, 146}, {20, 80, 106}};
    const double positions[] = {0.0, 0.5, 1.0};
    for (int y = 0; y < height; ++y) {
        Rgb colour = SampleGradient(stops, positions, 3, static_cast<double>(y) / (height - 1));
        for (int x = 0; x < width; ++x) {
            PutPixel(canvas, x, y, colour);
        }
    }
    // Bevel: light top and left, dark bottom and right, two pixels deep.
    for (int x = 0; x < width; ++x) {
        PutPixel(canvas, x, 0, {196, 240, 246});
        PutPixel(canvas, x, 1, {124, 200, 216});
        PutPixel(canvas, x, height - 2, {12, 48, 66});
        PutPixel(canvas, x, height - 1, {4, 22, 32});
    }
    // Runs after the rows so that the side columns win on rows 1 and 21; rows 0 and 22 are left
    // alone.
    for (int y = 1; y < height - 1; ++y) {
        PutPixel(canvas, 0, y, {196, 240, 246});
        PutPixel(canvas, 1, y, {124, 200, 216});
        PutPixel(canvas, width - 2, y, {12, 48, 66});
        PutPixel(canvas, width - 1, y, {4, 22, 32});
    }
    PutPixel(canvas, 0, height - 1, {90, 150, 170});
    PutPixel(canvas, width - 1, 0, {90, 150, 170});
    // A fine silk thread runs along the bar just inside the bevel.
    for (int x = 4; x < width - 4; ++x) {
        BlendPixel(canvas, x, 3, {230, 250, 255}, 0.25);
        BlendPixel(canvas, x, height - 4, {4, 30, 44}, 0.35);
    }
    return canvas;
}

Canvas DrawStep()
{
    const int width = 176;
    const int height = 13;
    Canvas canvas = MakeCanvas(width, height, {0, 0, 0});
    Random random = {0x57E9B1C5u};
    const Rgb mortar = {36, 32, 48};
    // Two courses of bricks, offset by half a brick so stacked steps make a wall:
    // rows 0..5 and 6..11, each with its joint row at the bottom; row 12 is the
    // ledge shadow. The top row of the upper course is the worn walking edge.
    struct Course {
        int top;
        int offset;
    };
    const Course courses[] = {{0, 0}, {6, 11}};
    const int brickLength = 22;
    for (const Course& course : courses) {
        // The course shifted by 11 needs a brick at x = -11 to fill its first columns. Bricks
        // wholly outside still take their tone and moss draws, so changing this range can change
        // the pattern.
        for (int brick = -1; brick <= width / brickLength + 1; ++brick) {
            int left = brick * brickLength + course.offset;
            double tone = NextRandomUnit(random);
            Rgb face = MixRgb({104, 100, 128}, {138, 128, 150}, tone);
            if (NextRandom(random) % 5 == 0) {
                face = MixRgb(face, {96, 118, 84}, 0.35);  // a little moss
            }
            for (int y = course.top; y < course.top + 6; ++y) {
                for (int x = left; x < left + brickLength; ++x) {
                    if (x < 0 || x >= width) {
                        continue;
                    }
                    Rgb colour = face;
                    int row = y - course.top;
                    // Test order settles the corners: mortar beats the lit edges, which beat the
                    // shaded ones. Grain is left with columns 1 to 19 of rows 1 to 3, one random
                    // draw per visible pixel.
                    if (row == 5 || x == left + brickLength - 1) {
                        colour = mortar;
                    } else if (row == 0 || x == left) {
                        colour = MixRgb(face, {214, 210, 226}, 0.4);
                    } else if (row == 4 || x == left + brickLength - 2) {
                        colour = MixRgb(face, {40, 34, 56}, 0.35);
                    } else {
                        double grain = NextRandomUnit(random);
                        // One draw sets both direction and strength: below 0.5 it darkens by up to
                        // 0.09, above it lightens by 0.09 to 0.18.
                        colour = MixRgb(face, grain < 0.5 ? Rgb{70, 66, 90} : Rgb{170, 166, 186}, 0.18 * grain);
                    }
                    PutPixel(canvas, x, y, colour);
                }
            }
        }
    }
    for (int x = 0; x < width; ++x) {
        // Lightens what the brick loop painted, joints included, so it must come after. Row 12
        // belongs to neither course and would otherwise stay black.
        PutPixel(canvas, x, 0, MixRgb(GetPixel(canvas, x, 0), {236, 232, 240}, 0.45));
        PutPixel(canvas, x, 12, {22, 18, 32});
    }
    return canvas;
}

bool DrawImageFont(const ArtSources& sources, Canvas& font, std::string& error)
{
    font = MakeCanvas(256, 120, kKeyColour);
    // The index fixes the cell, 16 to a row: '.' at 37 sits in column 5 of row 2. Inserting a
    // character moves all cells after it.
    for (int k = 0; kImageFontChars[k] != '\0'; ++k) {
        char letter = kImageFontChars[k];
        if (letter == ' ') {
            continue;
        }
        const Canvas* grid = nullptr;
        if (!FindLetter(sources, letter, grid, error)) {
            return false;
        }
        int cellX = kFontCellWidth * (k % 16);
        int cellY = kFontCellHeight * (k / 16);
        PaintLetter(font, *grid, cellX + 1, cellY, 2, 5, 7);
    }
    return true;
}

bool DrawTitle(const ArtSources& sources, Canvas& title, std::string& error)
{
    title = MakeCanvas(156, 77, kKeyColour);
    // A canvas of their own lets AddOutline grow around the letters alone, without outlining the
    // thread.
    Canvas letters = MakeCanvas(156, 77, kKeyColour);
    const int squareWidth = 3;
    const int squareHeight = 4;
    const int pitch = 8 * squareWidth;

    // The spider hangs from a silk thread dropping through the first line.
    const ArtPicture* spider = FindArt(sources.spider, "pelko1");
    const ArtPicture* dog = FindArt(sources.dog, "dogLeft1");
    if (!spider || !dog) {
        error = "titel.tga needs pelko1 and dogLeft1";
        return false;
    }
    const int spiderX = 126;
    const int spiderY = 44;
    // At scale 2 the spider's column 7 covers x = 140 and 141, where the two-pixel thread runs. It
    // is painted before the letters so they go over it.
    const int threadX = spiderX + 7 * 2;
    for (int y = 0; y < spiderY; ++y) {
        PutPixel(title, threadX, y, {220, 226, 244});
        PutPixel(title, threadX + 1, y, {150, 156, 190});
    }

    const std::string firstLine = "PELKO-";
    const std::string secondLine = "DOG";
    // Leaves the last letter's empty column out of the width: 6 * 24 - 3 = 141 gives x = 7, and
    // three letters give 69 and x = 43.
    int firstX = (156 - (static_cast<int>(firstLine.size()) * pitch - squareWidth)) / 2;
    for (size_t i = 0; i < firstLine.size(); ++i) {
        const Canvas* grid = nullptr;
        if (!FindLetter(sources, firstLine[i], grid, error)) {
            return false;
        }
        PaintLetter(letters, *grid, firstX + static_cast<int>(i) * pitch, 4, squareWidth, squareHeight, 7);
    }
    int secondX = (156 - (static_cast<int>(secondLine.size()) * pitch - squareWidth)) / 2;
    for (size_t i = 0; i < secondLine.size(); ++i) {
        const Canvas* grid = nullptr;
        if (!FindLetter(sources, secondLine[i], grid, error)) {
            return false;
        }
        PaintLetter(letters, *grid, secondX + static_cast<int>(i) * pitch, 42, squareWidth, squareHeight, 7);
    }
    AddOutline(letters, 1, {20, 8, 30});
    // Wraps the rim from the first call, since that now counts as ink: one dark pixel inside, one
    // purple outside.
    AddOutline(letters, 1, {86, 40, 110});
    DrawCanvas(title, letters, 0, 0, 1);

    // The dog runs towards the word; the spider waits for it.
    DrawCanvas(title, MirrorCanvas(dog->canvas), 8, 48, 2);
    DrawCanvas(title, spider->canvas, spiderX, spiderY, 2);
    return true;
}
