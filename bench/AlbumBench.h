// orv_bench --album: the whole Album View site from photos against the decode and encode floor,
// and the rerun with nothing changed against a bare stat of every photo and output;
// orv_bench --album --peers: the same site against other gallery generators (PeersBench.cpp).
#pragma once

#include <string>
#include <vector>

int RunAlbumBench(int argc, char** argv);
int RunAlbumPeersBench(int argc, char** argv);

namespace orv::bench {

double Median(std::vector<double> times);
// The core counts of a list such as "1,2,5", each at most `cores`; `cores` when none is.
std::vector<int> CoreCounts(const std::string& text, int cores);
// The cores 0 to n - 1, for taskset.
std::string Cpus(int n);
// `count` photos of 4000 x 3000 in `photos`, a quarter of them in `photos`/nested, every tenth
// turned by EXIF orientation 6, read once so that every contender finds them in the cache.
bool MakeAlbumPhotos(const char* argv0, const std::string& photos, int count);

}  // namespace orv::bench
