// The files of one gallery run: the numbered pages and, in Frame View, the banner page and the
// frameset. Each file is built in memory and written in one go, with CR LF line ends.
#pragma once

#include <cstddef>
#include <string>

#include "core/generator/GalleryBuild.h"
#include "core/generator/ImageList.h"
#include "core/generator/PageSections.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"

namespace orv {

enum class FileOutcome {
  Written,
  OpenFailed,   // "Error opening <path>." was shown
  WriteFailed,  // "Error writing <path>." was shown: not every byte reached the disk
};

// The banner page and the frameset of a Frame View run (state.bannerFileName set). A snippet
// or links file that cannot be read is left out and noted in `unread`.
FileOutcome WriteBannerPage(const GallerySettings& settings, const RunState& state, int startNumber,
                            Messages& messages, UnreadFiles& unread);
FileOutcome WriteFrameset(const GallerySettings& settings, const RunState& state, int startNumber,
                          Messages& messages, UnreadFiles& unread);

// Every file of the run, with `images` in gallery order. Resets `state` first. In Frame View
// it sets the column count (and its text) to 1. Stops at the first numbered page that cannot
// be opened, and at any file that cannot be written whole. The snippet and links files it
// could not read are noted in `unread`.
FileOutcome WritePages(GallerySettings& settings, RunState& state, const GalleryImages& images,
                       Messages& messages, UnreadFiles& unread);

// How many threads write a run's pages: one for each core the process may run on, up to four
// (the files are opened one after another, and more writers than that only wait for their
// turn), never more than there are pages. Each holds its turn of pages in memory (a single page
// when pages are large), snippet files included, so snippet files over 4 MB together leave the
// run to one thread.
int PageWriterCount(long long pages, const LinksScriptsSettings& linksScripts);
// How many consecutive pages a writer takes on at a time (it composes them, then opens their
// files in one go): 1 for a single writer, which needs no turns.
int PagesPerTurn(long long pages, int writers, size_t pageBytes);

// The number the first page carries: the start number text read as atoi does, 1 when empty.
int StartNumber(const PageSetupSettings& pageSetup);
// "<outputDir>/<startFileName><number>.htm"
std::string NumberedPagePath(const GallerySettings& settings, long long number);
std::string FramesetPath(const GallerySettings& settings);

}  // namespace orv
