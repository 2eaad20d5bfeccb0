// Reads the pixel-art text files in art/: a colour legend and named grids of
// one character per pixel.
#pragma once

#include "picture.h"

#include <string>
#include <vector>

struct ArtPicture {
    std::string name;
    Canvas canvas;
};

// File format, line by line:
//   # comment                 (also blank lines)
//   colour C RRGGBB           legend: character C is that colour
//   colour C key              character C is transparent (pure red key)
//   picture NAME              starts a grid; following lines are its rows
// All rows of a grid must have the same length and use legend characters.
bool LoadArtFile(const std::string& path, std::vector<ArtPicture>& pictures, std::string& error);
const ArtPicture* FindArt(const std::vector<ArtPicture>& pictures, const std::string& name);
