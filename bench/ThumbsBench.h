// orv_bench --thumbs: thumbnails from photos against the tools that make them and the decoding
// floor, and the up-to-date rerun against a bare stat.
#pragma once

int RunThumbsBench(int argc, char** argv);
