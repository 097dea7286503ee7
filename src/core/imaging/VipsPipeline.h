// How the imaging code holds libvips objects when several photos are made at once: every
// pipeline is built, and every reference to one is let go, one thread at a time; only the
// work of a built pipeline (decoding, resizing, encoding) runs side by side.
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

}  // namespace orv
