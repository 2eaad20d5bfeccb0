// Developer previews: PNG pictures at 3x of every picture and of how the game
// puts them together (sprites on the web, the font at each size it is drawn,
// the panel and its inverted highlight, stacked steps), to judge the art by eye.
#include "assets.h"
#include "platform/common/png_writer.h"

#include <cstring>

namespace {

// What a colour looks like after the game's RGB565 conversion.
Rgb RoundTripRgb565(Rgb colour)
{
    uint16_t value = ConvertToRgb565(colour);
    // Repeats the top bits in the low ones so that full scale stays full: 31 becomes 248 | 7 =
    // 255, and 17 becomes 136 | 4 = 140.
    int r = (value >> 11) & 31;
    int g = (value >> 5) & 63;
    int b = value & 31;
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2))};
}

// Goes through the indexed form and back before the colour conversion, so the previews show any
// losses from both steps.
Canvas RenderAsGameSees(const Canvas& canvas, bool keyed)
{
    Canvas result = ExpandPicture(IndexCanvas(canvas, keyed));
    for (Rgb& pixel : result.pixels) {
        // Key pixels keep their exact value, since later drawing finds them by comparing with
        // kKeyColour. Without keyed, that colour is converted like the rest.
        if (!(keyed && pixel == kKeyColour)) {
            pixel = RoundTripRgb565(pixel);
        }
    }
    return result;
}

Canvas InvertPicture(const Canvas& canvas)
{
    Canvas result = canvas;
    for (Rgb& pixel : result.pixels) {
        // Inverts the 16-bit value, not the 8-bit channels: a 5-bit 17 becomes 14 and shows as 112
        // | 3 = 115. Key pixels are inverted too, so this suits pictures without a key.
        uint16_t value = static_cast<uint16_t>(~ConvertToRgb565(pixel));
        int r = (value >> 11) & 31;
        int g = (value >> 5) & 63;
        int b = value & 31;
        pixel = {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
                 static_cast<uint8_t>((b << 3) | (b >> 2))};
    }
    return result;
}

// Draws one character of the image font scaled to cellWidth x cellHeight the
// way the game samples it, with the black drop shadow at (+1, +1).
void DrawImageChar(Canvas& screen, const Canvas& font, int index, int x, int y, int cellWidth, int cellHeight)
{
    int cellX = kFontCellWidth * (index % 16);
    int cellY = kFontCellHeight * (index / 16);
    // The whole shadow goes down first, so the character's ink always lies over it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < cellHeight; ++row) {
            for (int column = 0; column < cellWidth; ++column) {
                // Nearest sampling, multiplying before dividing to keep the fraction. A 16-pixel
                // source cell drawn 12 wide reads columns 0, 1, 2, 4, 5 and so on, dropping one in
                // four.
                int sx = cellX + column * kFontCellWidth / cellWidth;
                int sy = cellY + row * kFontCellHeight / cellHeight;
                Rgb colour = GetPixel(font, sx, sy);
                if (colour == kKeyColour) {
                    continue;
                }
                if (pass == 0) {
                    PutPixel(screen, x + column + 1, y + row + 1, {0, 0, 0});
                } else {
                    PutPixel(screen, x + column, y + row, colour);
                }
            }
        }
    }
}

void DrawImageText(Canvas& screen, const Canvas& font, const std::string& text, int x, int y, int cellWidth,
                   int cellHeight)
{
    for (char letter : text) {
        const char* found = std::strchr(kImageFontChars, letter);
        // strchr also matches the terminator, so a zero character is ruled out separately.
        // Characters not in the font draw nothing but still take up a cell, which keeps the rest
        // aligned.
        if (found && letter != '\0') {
            DrawImageChar(screen, font, static_cast<int>(found - kImageFontChars), x, y, cellWidth, cellHeight);
        }
        x += cellWidth;
    }
}

void DrawBitmapText(Canvas& screen, const std::vector<uint8_t>& font, const std::string& text, int x, int y, Rgb colour)
{
    for (char letter : text) {
        // Sixteen bytes per glyph, one per row with the leftmost pixel in the top bit; 'A' starts
        // at 65 * 16 = 1040. The cast keeps characters above 127 from giving a negative offset, so
        // font needs 4096 bytes to cover all of them.
        const uint8_t* glyph = font.data() + 16 * static_cast<uint8_t>(letter);
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (glyph[row] & (0x80 >> column)) {
                    PutPixel(screen, x + column, y + row, colour);
                }
            }
        }
        x += 8;
    }
}

bool SavePreview(const std::string& path, const Canvas& canvas, int scale)
{
    std::vector<uint32_t> argb(static_cast<size_t>(canvas.width) * scale * canvas.height * scale);
    for (int y = 0; y < canvas.height * scale; ++y) {
        for (int x = 0; x < canvas.width * scale; ++x) {
            // Integer division repeats each source pixel scale times each way: at scale 3, x = 0,
            // 1, 2 all read column 0.
            Rgb colour = GetPixel(canvas, x / scale, y / scale);
            // Alpha is forced to full, so key pixels appear in their own colour.
            argb[static_cast<size_t>(y) * canvas.width * scale + x] =
                0xFF000000u | (colour.r << 16) | (colour.g << 8) | colour.b;
        }
    }
    return WritePng(path, canvas.width * scale, canvas.height * scale, argb.data());
}

Canvas CropCanvas(const Canvas& canvas, int x, int y, int width, int height)
{
    Canvas result = MakeCanvas(width, height, {0, 0, 0});
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            PutPixel(result, column, row, GetPixel(canvas, x + column, y + row));
        }
    }
    return result;
}

// The spider with its pure-red thread in column x + 7 above it, as in play.
void DrawSpiderOnThread(Canvas& screen, const Canvas& spider, int x, int y)
{
    // Painted straight onto the screen, where the key colour is just a visible red. The thread
    // ends at row y - 1, right above the spider.
    for (int row = 0; row < y; ++row) {
        PutPixel(screen, x + 7, row, kKeyColour);
    }
    DrawCanvas(screen, spider, x, y, 1);
}

}  // namespace

// Draws each picture again, passes it through RenderAsGameSees, then composes the game scenes from
// those copies so they show the converted colours. A missing folder, letter, title sprite or
// launcher picture ends the run with false, keeping files already saved; a failed save only turns
// the result false. The error text stays inside.
bool WritePreviews(const std::string& folder, const std::string& sourceDir, const ArtSources& sources)
{
    if (!MakeFolders(folder)) {
        return false;
    }
    std::string error;
    Canvas font;
    Canvas title;
    std::vector<uint8_t> bitmapFont;
    if (!DrawImageFont(sources, font, error) || !DrawTitle(sources, title, error)) {
        return false;
    }
    font = RenderAsGameSees(font, true);
    title = RenderAsGameSees(title, true);
    Canvas back = RenderAsGameSees(DrawBackground(), false);
    Canvas backdrop = RenderAsGameSees(DrawBackdrop(), false);
    Canvas panel = RenderAsGameSees(DrawPanel(), false);
    Canvas step = RenderAsGameSees(DrawStep(), false);
    auto sprite = [](const std::vector<ArtPicture>& set, const char* name) {
        const ArtPicture* art = FindArt(set, name);
        // A missing sprite becomes a single key pixel, so one absent frame does not stop the
        // preview.
        return art ? RenderAsGameSees(art->canvas, true) : MakeCanvas(1, 1, kKeyColour);
    };
    bool ok = true;

    // Every picture on its own, key shown as the pure red it is.
    ok = SavePreview(folder + "/back1.png", back, 3) && ok;
    ok = SavePreview(folder + "/backdrop1.png", backdrop, 3) && ok;
    ok = SavePreview(folder + "/font.png", font, 3) && ok;
    ok = SavePreview(folder + "/titel.png", title, 3) && ok;
    ok = SavePreview(folder + "/step.png", step, 3) && ok;

    // The main menu: title, menu strips with one highlighted.
    Canvas menu = MakeCanvas(176, 220, {0, 0, 0});
    DrawCanvas(menu, back, 0, 0, 1);
    DrawCanvas(menu, title, 13, 30, 1);
    const char* items[] = {"PLAY", "SOUND", "HELP", "EXIT"};
    for (int i = 0; i < 4; ++i) {
        // The four strips start at 128, 151, 174 and 197 and end exactly at the bottom, 197 + 23 =
        // 220, covering the rows below the 197-row background.
        int y = 128 + 23 * i;
        DrawCanvas(menu, i == 1 ? InvertPicture(panel) : panel, 0, y, 1);
        // Half of a 12-pixel cell per character centres the text on column 88: PLAY starts at 64
        // and ends at 111.
        DrawImageText(menu, font, items[i], 88 - 6 * static_cast<int>(std::strlen(items[i])), y + 4, 12, 16);
    }
    DrawCanvas(menu, sprite(sources.icons, "speaker"), 150, 128 + 23 + 5, 1);
    DrawCanvas(menu, sprite(sources.icons, "exit"), 150, 128 + 69 + 5, 1);
    ok = SavePreview(folder + "/menu.png", menu, 3) && ok;

    // Play: six steps stacked, spiders on their threads, the dog walking and climbing.
    Canvas play = MakeCanvas(176, 220, {0, 0, 0});
    DrawCanvas(play, back, 0, 0, 1);
    for (int i = 0; i < 6; ++i) {
        // The lowest step fills rows 184 to 196, just above the panel; each next one is 13 rows
        // higher, its full height, so the stack has no gaps.
        DrawCanvas(play, step, 0, 184 - 13 * i, 1);
    }
    const int threads[] = {22, 48, 74, 100, 126, 152};
    for (int i = 0; i < 6; ++i) {
        std::string frame = "pelko" + std::to_string(1 + i % 5);
        // Subtracts 7 because the thread is drawn at x + 7, which puts it exactly on the listed
        // column.
        DrawSpiderOnThread(play, sprite(sources.spider, frame.c_str()), threads[i] - 7, 30 + 22 * i);
    }
    DrawCanvas(play, sprite(sources.dog, "dogLeft1"), 60, 185 - 12, 1);
    DrawCanvas(play, MirrorCanvas(sprite(sources.dog, "dogLeft2")), 110, 167 - 12, 1);
    DrawCanvas(play, sprite(sources.dog, "dogUp1"), 3, 140, 1);
    DrawCanvas(play, sprite(sources.dog, "dogUp2"), 161, 120, 1);
    DrawCanvas(play, panel, 0, 197, 1);
    DrawImageText(play, font, "OK", 10, 200, 16, 16);
    DrawImageText(play, font, "01230", 90, 200, 16, 16);
    ok = SavePreview(folder + "/play.png", play, 3) && ok;

    // The image font at each size the game draws it, on the dark backdrop.
    Canvas fonts = MakeCanvas(176 * 3, 110, {0, 0, 0});
    const std::string lines[] = {"ABCDEFGHIJK", "LMNOPQRSTUV", "WXYZ0123456", "789.,'!()* "};
    const int sizes[][2] = {{16, 20}, {16, 16}, {12, 16}};
    for (int column = 0; column < 3; ++column) {
        // The backdrop has 220 rows and the sheet only 110, so each column gets the cropped upper
        // half.
        DrawCanvas(fonts, CropCanvas(backdrop, 0, 0, 176, 110), 176 * column, 0, 1);
        int y = 4;
        for (const std::string& line : lines) {
            DrawImageText(fonts, font, line, 176 * column + 2, y, sizes[column][0], sizes[column][1]);
            // Five rows of space after each line. At the tallest size the last line starts at 79
            // and ends at 99 with its shadow, inside the 110 rows.
            y += sizes[column][1] + 5;
        }
    }
    ok = SavePreview(folder + "/font_sizes.png", fonts, 3) && ok;

    // The panel and its inverted (highlighted) form with text on both.
    Canvas panels = MakeCanvas(176, 23 * 2 + 4, {0, 0, 0});
    DrawCanvas(panels, panel, 0, 0, 1);
    DrawCanvas(panels, InvertPicture(panel), 0, 27, 1);
    DrawImageText(panels, font, "PLAY 1230", 8, 3, 16, 20);
    DrawImageText(panels, font, "HELP (*)!", 8, 30, 16, 16);
    ok = SavePreview(folder + "/panel.png", panels, 3) && ok;

    // Contact sheet of all sprites on the play background (docs/sprites.png).
    Canvas sheet = MakeCanvas(176, 200, {0, 0, 0});
    DrawCanvas(sheet, CropCanvas(back, 0, 40, 176, 120), 0, 0, 1);
    DrawCanvas(sheet, CropCanvas(back, 0, 110, 176, 80), 0, 120, 1);
    const char* dogFrames[] = {"dogLeft1", "dogLeft2"};
    for (int i = 0; i < 2; ++i) {
        DrawCanvas(sheet, sprite(sources.dog, dogFrames[i]), 6 + 16 * i, 6, 1);
        DrawCanvas(sheet, MirrorCanvas(sprite(sources.dog, dogFrames[i])), 42 + 16 * i, 6, 1);
        DrawCanvas(sheet, sprite(sources.dog, i == 0 ? "dogUp1" : "dogUp2"), 78 + 16 * i, 6, 1);
    }
    DrawCanvas(sheet, sprite(sources.icons, "speaker"), 120, 6, 1);
    DrawCanvas(sheet, sprite(sources.icons, "exit"), 138, 6, 1);
    for (int i = 0; i < 5; ++i) {
        std::string frame = "pelko" + std::to_string(i + 1);
        DrawSpiderOnThread(sheet, sprite(sources.spider, frame.c_str()), 8 + 18 * i, 28);
    }
    for (int i = 0; i < 3; ++i) {
        // The lowest step ends at row 119, where the upper piece of background ends; the third
        // starts at 81, and the dog below goes 12 rows above that, at 69.
        DrawCanvas(sheet, step, 0, 107 - 13 * i, 1);
    }
    DrawCanvas(sheet, sprite(sources.dog, "dogLeft1"), 120, 107 - 26 - 12, 1);
    DrawCanvas(sheet, title, 10, 121, 1);
    ok = SavePreview(folder + "/sprites.png", sheet, 3) && ok;

    // Every sprite at 8x on a mid-dark ground, to judge single pixels.
    Canvas zoom = MakeCanvas(15 * 6, 15 * 3, {24, 24, 56});
    const char* zoomSprites[][2] = {{"dog", "dogLeft1"}, {"dog", "dogLeft2"},  {"dog", "dogUp1"},
                                    {"dog", "dogUp2"},   {"icons", "speaker"}, {"icons", "exit"}};
    for (int i = 0; i < 6; ++i) {
        // Both choices are existing vectors, so this binds a reference and copies no pictures.
        const auto& set = std::string(zoomSprites[i][0]) == "dog" ? sources.dog : sources.icons;
        DrawCanvas(zoom, sprite(set, zoomSprites[i][1]), 1 + 15 * i, 1, 1);
    }
    DrawCanvas(zoom, MirrorCanvas(sprite(sources.dog, "dogLeft1")), 1, 16, 1);
    DrawCanvas(zoom, MirrorCanvas(sprite(sources.dog, "dogLeft2")), 16, 16, 1);
    for (int i = 0; i < 5; ++i) {
        std::string frame = "pelko" + std::to_string(i + 1);
        DrawCanvas(zoom, sprite(sources.spider, frame.c_str()), 1 + 15 * i, 31, 1);
    }
    ok = SavePreview(folder + "/sprites_zoom.png", zoom, 8) && ok;

    // Small text on the backdrop.
    if (BuildBitmapFont(sourceDir + "/font/antique8x16.txt", bitmapFont, error)) {
        Canvas text = CropCanvas(backdrop, 0, 0, 176, 110);
        DrawBitmapText(text, bitmapFont, "Pelko-Dog high scores", 2, 2, {255, 255, 255});
        DrawBitmapText(text, bitmapFont, "1. Rex ...... 12340", 2, 20, {255, 255, 0});
        DrawBitmapText(text, bitmapFont, "!@#$%^&*()_.,:= -", 2, 38, {255, 255, 255});
        DrawBitmapText(text, bitmapFont, "abcdefghijklmnopqrstu", 2, 56, {255, 255, 255});
        DrawBitmapText(text, bitmapFont, "vwxyz ABCDEFGHIJKLMNO", 2, 74, {255, 255, 0});
        DrawBitmapText(text, bitmapFont, "PQRSTUVWXYZ 0123456789", 2, 92, {255, 255, 255});
        ok = SavePreview(folder + "/antique.png", text, 3) && ok;
    }

    // The window icon at both sizes on light and dark.
    std::vector<ArtPicture> launcher;
    if (!LoadArtFile(sourceDir + "/art/launcher.txt", launcher, error) || !FindArt(launcher, "launcher")) {
        return false;
    }
    const Canvas& launcherArt = FindArt(launcher, "launcher")->canvas;
    Canvas icons = MakeCanvas(112, 40, {0, 0, 0});
    for (int half = 0; half < 2; ++half) {
        Rgb ground = half == 0 ? Rgb{40, 40, 48} : Rgb{230, 230, 236};
        for (int row = 0; row < 40; ++row) {
            for (int column = 0; column < 56; ++column) {
                PutPixel(icons, half * 56 + column, row, ground);
            }
        }
        // Each half is 56 wide: 2 + 32 + 2 puts the small icon at column 36, and it ends at 51.
        const int iconSizes[] = {32, 16};
        int x = half * 56 + 2;
        for (int size : iconSizes) {
            std::vector<uint32_t> icon = DrawIcon(launcherArt, size);
            for (int row = 0; row < size; ++row) {
                for (int column = 0; column < size; ++column) {
                    uint32_t pixel = icon[row * size + column];
                    Rgb colour = {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                  static_cast<uint8_t>(pixel)};
                    // The top byte is the icon's own alpha, scaled to 0 to 1, so soft edges show
                    // how they mix with each ground.
                    BlendPixel(icons, x + column, 4 + row, colour, (pixel >> 24) / 255.0);
                }
            }
            x += size + 2;
        }
    }
    ok = SavePreview(folder + "/icon.png", icons, 4) && ok;
    return ok;
}
