// liborc changes its list of code memory without a lock when vector code is freed, so every
// compile and every free of vector code must happen under the pipeline lock. This program
// defines the two liborc calls itself and exports them, so libvips calls these, which note
// whether the calling thread holds the lock and pass the call on to liborc.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/imaging/PhotoCodec.h"
#include "core/imaging/Thumbnailer.h"
#include "core/imaging/VipsPipeline.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"
#include "support/ThumbnailOf.h"

namespace {

std::atomic<int> calls{0};
std::atomic<int> unlocked{0};

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void Watch() {
  ++calls;
  if (!orv::InsidePipelineBuild())
    ++unlocked;
}

}  // namespace

extern "C" {
// liborc's own declarations take an OrcProgram* and return an OrcCompileResult (an enum).
int orc_program_compile(void* program) {
  static const auto next = Next<int (*)(void*)>("orc_program_compile");
  Watch();
  return next(program);
}
void orc_program_free(void* program) {
  static const auto next = Next<void (*)(void*)>("orc_program_free");
  Watch();
  next(program);
}
}

namespace orv {
namespace {

TEST(OrcCodeTest, VectorCodeIsOnlyCompiledAndFreedUnderThePipelineLock) {
  test::TempDir dir;
  struct Photo {
    std::string name;
    test::PhotoRecipe recipe;
    ThumbnailFormat format;
  };
  std::vector<Photo> photos = {
      {"progressive.jpg", {2000, 1500}, ThumbnailFormat::Jpeg},
      {"small.jpg", {200, 150}, ThumbnailFormat::Jpeg},
      {"cmyk.jpg", {900, 600}, ThumbnailFormat::Jpeg},
      {"p3.jpg", {900, 600}, ThumbnailFormat::Jpeg},
      {"screen.gif", {700, 500}, ThumbnailFormat::Gif},
  };
  photos[0].recipe.progressive = true;
  photos[1].recipe.progressive = true;
  photos[2].recipe.cmyk = true;
  photos[3].recipe.p3 = true;
  photos[4].recipe.gif = true;
  for (const Photo& photo : photos)
    test::WritePhoto(dir / photo.name, photo.recipe);

  // Two photos in work at once, each into a box it must be shrunk to and one it nearly fills,
  // by the thumbnailer and by the codec that makes several outputs from one decode.
  const CodecOutput outputs[] = {{{120, 120}, 85, OutputFormat::Jpeg},
                                 {{600, 450}, 85, OutputFormat::Webp}};
  const auto make = [&](size_t first) {
    for (size_t k = first; k < photos.size(); k += 2) {
      const Result<DecodedPhoto> decoded = ImagingCodec().Make(dir / photos[k].name, outputs, {});
      EXPECT_TRUE(decoded) << photos[k].name << ": " << (decoded ? "" : decoded.reason());
      for (const ImageSize box : {ImageSize{120, 120}, ImageSize{600, 450}}) {
        const Result<std::string> made =
            test::ThumbnailOf(dir / photos[k].name, box, photos[k].format);
        EXPECT_TRUE(made) << photos[k].name << ": " << (made ? "" : made.reason());
      }
    }
    EndImagingThread();
  };
  StartImaging(2);
  std::thread other(make, 1);
  make(0);
  other.join();

  if (calls == 0)
    GTEST_SKIP() << "this libvips makes no vector code";
  EXPECT_EQ(unlocked, 0) << "of " << calls << " compiles and frees of vector code";
}

}  // namespace
}  // namespace orv
