// orv_bench --thumbs: thumbnails from photos against the tools that make them and the decoding
// floor, and the up-to-date rerun against a bare stat.
#pragma once

#include <string>

int RunThumbsBench(int argc, char** argv);

// `count` small photos in `photos` (made when missing) and, in `thumbs`, their thumbnails of
// 120 x 120 named tn_ + the photo's name, each newer than its photo: a rerun finds them all up
// to date. False when they cannot be made.
bool MakeUpToDatePhotos(const std::string& photos, const std::string& thumbs, int count);
