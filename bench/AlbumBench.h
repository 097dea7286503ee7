// orv_bench --album: the whole Album View site from photos against the decode and encode floor,
// and the rerun with nothing changed against a bare stat of every photo and output.
#pragma once

int RunAlbumBench(int argc, char** argv);
