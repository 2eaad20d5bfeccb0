// make-assets: writes every data file of Pelko-Dog (Graph/ and Sound/) from
// the art and font sources in this folder, the same bytes on every run.
//
//   make-assets [--source DIR] [--icon-cpp FILE] [--preview DIR] [OUTDIR]
//   make-assets --enlarge N IN.png OUT.png
//
// OUTDIR receives Graph/ and Sound/; --icon-cpp writes the window icon as a
// C++ source (alone, when no OUTDIR is given) and beside it the launcher
// icons pelkodog-16.png to pelkodog-256.png; --preview writes PNG previews.
// --enlarge writes a PNG N times as large, in whole pixels (the docs
// pictures).
#include "assets.h"
#include "platform/common/png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Parses the command line and either enlarges one PNG or builds the asset files. A full build
// loads the art, fills a table of PictureOutput entries by drawing or by copying art, and checks
// each canvas against its listed size. Only then does it create folders and write into OUTDIR, so
// bad art is reported before anything there changes. The icon job runs ahead of all this and can
// end the program by itself.
struct PictureOutput {
    const char* fileName;
    int width;
    int height;
    bool keyed;
    Canvas canvas;
};

// Copies the canvas out, so the table entry does not depend on the loaded art afterwards. When the
// name is missing, canvas stays as it was and error names the picture.
bool TakeArt(const std::vector<ArtPicture>& set, const char* name, Canvas& canvas, std::string& error)
{
    const ArtPicture* art = FindArt(set, name);
    if (!art) {
        error = std::string("missing art picture ") + name;
        return false;
    }
    canvas = art->canvas;
    return true;
}

// Returns the exit status as well as printing, so main can return the call directly; 2 sets bad
// usage apart from the 1 of a failed job.
int PrintUsage()
{
    std::fprintf(stderr,
                 "usage: make-assets [--source DIR] [--icon-cpp FILE] [--preview DIR] [OUTDIR]\n"
                 "       make-assets --enlarge N IN.png OUT.png   (N from 1 to 16)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--enlarge") == 0) {
        char* end = nullptr;
        long scale = argc == 5 ? std::strtol(argv[2], &end, 10) : 0;
        // The argc test comes first because end is still null when strtol was not called. "8x"
        // leaves end at the x and is refused; a word without digits leaves end at its first
        // letter.
        if (argc != 5 || *end != '\0' || scale < 1 || scale > 16) {
            return PrintUsage();
        }
        std::string error;
        if (!EnlargePng(argv[3], argv[4], static_cast<int>(scale), error)) {
            std::fprintf(stderr, "make-assets: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::string sourceDir = MAKE_ASSETS_SOURCE_DIR;
    std::string iconPath;
    std::string previewDir;
    std::string outDir;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // An option given last, without a value, fails the i + 1 test, then fails the next branch
        // because of its dash, and so ends in the usage text.
        if ((argument == "--source" || argument == "--icon-cpp" || argument == "--preview") && i + 1 < argc) {
            std::string value = argv[++i];
            if (argument == "--source") {
                sourceDir = value;
            } else if (argument == "--icon-cpp") {
                iconPath = value;
            } else {
                previewDir = value;
            }
        } else if (!argument.empty() && argument[0] != '-' && outDir.empty()) {
            outDir = argument;
        } else {
            return PrintUsage();
        }
    }
    // Previews are made at the end of a full build, so --preview without OUTDIR is refused even
    // beside --icon-cpp.
    if (outDir.empty() && (iconPath.empty() || !previewDir.empty())) {
        return PrintUsage();
    }
    std::string error;
    if (!iconPath.empty()) {
        std::vector<ArtPicture> launcher;
        bool loaded = LoadArtFile(sourceDir + "/art/launcher.txt", launcher, error);
        // After the first failure the && skips the remaining files, so error keeps the reason of
        // the file that failed.
        for (const char* large : {"launcher64.txt", "launcher128.txt", "launcher256.txt"})
            loaded = loaded && LoadArtFile(sourceDir + "/art/" + large, launcher, error);
        // The files can load and still hold no picture named launcher; the fixed text serves when
        // error is empty.
        if (!loaded || !FindArt(launcher, "launcher")) {
            std::fprintf(stderr, "make-assets: %s\n", error.empty() ? "no picture launcher" : error.c_str());
            return 1;
        }
        // This reference points into launcher, so the vector must not change while art is in use.
        const Canvas& art = FindArt(launcher, "launcher")->canvas;
        std::string text = MakeIconSource(DrawIcon(art, 32), DrawIcon(art, 16));
        // "out/icon.cpp" gives "out/". Without a slash, npos + 1 wraps to 0 and the folder is
        // empty, which puts the icons in the current directory.
        std::string iconDir = iconPath.substr(0, iconPath.find_last_of('/') + 1);
        if (!WriteBytes(iconPath, std::vector<uint8_t>(text.begin(), text.end()))) {
            return 1;
        }
        for (int size : kLauncherIconSizes) {
            std::vector<uint32_t> icon = DrawLauncherIcon(launcher, size);
            if (!WritePng(iconDir + "pelkodog-" + std::to_string(size) + ".png", size, size, icon.data())) {
                return 1;
            }
        }
        if (outDir.empty()) {
            return 0;
        }
    }

    ArtSources sources;
    if (!LoadArtSources(sourceDir, sources, error)) {
        std::fprintf(stderr, "make-assets: %s\n", error.c_str());
        return 1;
    }

    // The sizes here are requirements checked below, not input to the drawing code. Entries 0 to 5
    // are filled by position, so their order must match the assignments that follow; later entries
    // find their art by file name.
    std::vector<PictureOutput> pictures = {
        {"font.tga", 256, 120, true, {}},       {"titel.tga", 156, 77, true, {}},   {"back1.tga", 176, 197, false, {}},
        {"backdrop1.tga", 176, 220, false, {}}, {"PANEL1.TGA", 176, 23, false, {}}, {"step.tga", 176, 13, false, {}},
        {"dogLeft1.tga", 12, 12, true, {}},     {"dogLeft2.tga", 12, 12, true, {}}, {"dogUp1.tga", 12, 12, true, {}},
        {"dogUp2.tga", 12, 12, true, {}},       {"pelko1.tga", 13, 13, true, {}},   {"pelko2.tga", 13, 13, true, {}},
        {"pelko3.tga", 13, 13, true, {}},       {"pelko4.tga", 13, 13, true, {}},   {"pelko5.tga", 13, 13, true, {}},
        {"speaker.tga", 12, 12, true, {}},      {"exit.tga", 12, 12, true, {}},
    };
    bool ok = DrawImageFont(sources, pictures[0].canvas, error) && DrawTitle(sources, pictures[1].canvas, error);
    if (ok) {
        pictures[2].canvas = DrawBackground();
        pictures[3].canvas = DrawBackdrop();
        pictures[4].canvas = DrawPanel();
        pictures[5].canvas = DrawStep();
        for (size_t i = 6; i < pictures.size() && ok; ++i) {
            std::string name = pictures[i].fileName;
            // Drops the four characters of ".tga": "dogLeft1.tga" looks for "dogLeft1" in the dog
            // set, "pelko3.tga" for "pelko3" in the spider set, and "exit.tga" for "exit" among
            // the icons.
            name = name.substr(0, name.size() - 4);
            const std::vector<ArtPicture>& set =
                name.compare(0, 3, "dog") == 0 ? sources.dog
                                               : (name.compare(0, 5, "pelko") == 0 ? sources.spider : sources.icons);
            ok = TakeArt(set, name.c_str(), pictures[i].canvas, error);
        }
    }
    for (const PictureOutput& picture : pictures) {
        // Testing ok first keeps an earlier error from being overwritten and reports just the
        // first wrong size.
        if (ok && (picture.canvas.width != picture.width || picture.canvas.height != picture.height)) {
            error = std::string(picture.fileName) + " must be " + std::to_string(picture.width) + " x " +
                    std::to_string(picture.height);
            ok = false;
        }
    }
    std::vector<uint8_t> bitmapFont;
    ok = ok && BuildBitmapFont(sourceDir + "/font/antique8x16.txt", bitmapFont, error);
    if (!ok) {
        std::fprintf(stderr, "make-assets: %s\n", error.c_str());
        return 1;
    }

    const std::string graphDir = outDir + "/Graph";
    const std::string soundDir = outDir + "/Sound";
    if (!MakeFolders(graphDir) || !MakeFolders(soundDir)) {
        return 1;
    }
    for (const PictureOutput& picture : pictures) {
        // The write stands left of && so that it runs even after a failure: one run attempts every
        // file, and ok still remembers that something went wrong.
        ok = WriteBytes(graphDir + "/" + picture.fileName, EncodeTga(IndexCanvas(picture.canvas, picture.keyed))) && ok;
    }
    ok = WriteBytes(graphDir + "/Antique.fnt", bitmapFont) && ok;
    ok = WriteBytes(soundDir + "/Bark.wav", MakeBarkSound()) && ok;
    ok = WriteBytes(soundDir + "/Click.wav", MakeClickSound()) && ok;
    ok = WriteBytes(soundDir + "/Dogdie.wav", MakeDogDieSound()) && ok;

    if (!previewDir.empty()) {
        ok = WritePreviews(previewDir, sourceDir, sources) && ok;
    }
    return ok ? 0 : 1;
}
