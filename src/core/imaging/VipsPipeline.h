// How the imaging code uses libvips when several photos are made at once: every pipeline is
// built, and every reference to one is let go, one thread at a time; only the work of a built
// pipeline (decoding, resizing, encoding) runs side by side. And each failure's text is read
// only where it can be the failing photo's own.
//
// Building some operations (the vertical resize above all) compiles vector code with liborc,
// and letting the last reference go frees that code again. liborc hands out its code memory
// from one list shared by the process, and takes its lock for the search of that list only:
// two threads that free code, or free and compile at once, corrupt the list and the heap
// (seen as "malloc_consolidate(): unaligned fastbin chunk detected" with --jobs 2). libvips
// serialises compiling but not freeing. Turning the vector code off would end the race too,
// but makes the resize of larger thumbnails markedly slower; a build or a release takes
// microseconds, so holding them to one at a time costs nothing measurable.
#pragma once

#include <vips/vips.h>

#include "core/platform/Result.h"

namespace orv {

// Holds the pipeline lock for as long as it lives; may be nested on one thread.
class PipelineBuild {
 public:
  PipelineBuild();
  ~PipelineBuild();
  PipelineBuild(const PipelineBuild&) = delete;
  PipelineBuild& operator=(const PipelineBuild&) = delete;
};

// Whether this thread holds the pipeline lock (for the tests that watch liborc).
bool InsidePipelineBuild();

// Owns one reference to a libvips object (image or source) and lets it go under the pipeline
// lock: the last reference to an operation's output frees the operation and its vector code.
template <typename T>
class VipsRef {
 public:
  VipsRef() = default;
  explicit VipsRef(T* object) : object_(object) {}
  ~VipsRef() { reset(); }
  VipsRef(const VipsRef&) = delete;
  VipsRef& operator=(const VipsRef&) = delete;
  T* get() const { return object_; }
  // Where an operation puts its output; any object held before is let go first.
  T** out() {
    reset();
    return &object_;
  }
  void reset() {
    if (object_ != nullptr) {
      const PipelineBuild held;
      g_object_unref(object_);
      object_ = nullptr;
    }
  }

 private:
  T* object_ = nullptr;
};

// libvips keeps one error text for the whole process, which every thread appends to: read
// while other photos are in work, it may hold their reasons or none. So photos are worked on
// side by side in shared turns, where a failure's text is never read; a photo that failed in
// libvips is worked on once more in a turn alone, with no other photo in libvips, and the
// text it leaves is its own. A turn alone waits for the shared ones in work to end and goes
// before any that asks after it. A thread holds one turn at a time.
class LibvipsTurn {
 public:
  explicit LibvipsTurn(bool alone);
  ~LibvipsTurn();
  LibvipsTurn(const LibvipsTurn&) = delete;
  LibvipsTurn& operator=(const LibvipsTurn&) = delete;

  // The failure of the libvips call that just failed: its own text in a turn alone (`fallback`
  // when it left none); in a shared turn, a note that the work must be done again alone.
  Failure Failed(const char* fallback = "the image could not be decoded");
  // Whether a failure in this shared turn must be learnt in a turn alone.
  bool mustAsk() const { return mustAsk_; }

 private:
  const bool alone_;
  bool mustAsk_ = false;
};

}  // namespace orv
