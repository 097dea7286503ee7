// What the photo benchmarks share: whole processes run and timed as a user starts them, and
// photos made to measure with.
#pragma once

#include <chrono>
#include <string>

namespace orv::bench {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since);

struct ChildRun {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system time, its children's included
  long peakKb = 0;
  int status = -1;
};

// Runs `sh -c script`: its wall time, its CPU time, its peak resident size and its exit status.
ChildRun RunShell(const std::string& script);
// `text` quoted for sh.
std::string Quoted(const std::string& text);
bool HasTool(const char* name);
// `count` photos of `width` x `height` in `dir` (photo0000.jpg ...): JPEGs at quality 92 with
// the grain of a photo, each with its own colours, every tenth with EXIF orientation 6. Needs
// libvips started.
bool WritePhotos(const std::string& dir, int count, int width, int height);
// orv-cli beside this benchmark's build, unless `given`.
std::string FindCli(const char* argv0, const std::string& given);

}  // namespace orv::bench
