/*
 * Turns the facts known about a photo or folder into what the album shows, through small functions
 * that share no state. PhotoDate yields the text that OrderedPhoto carries as its date, so
 * AlbumOrderOf can put photos in time order by comparing strings. CaptionsByPhotoName builds a map
 * from thumbnail entries; an entry found there, or null, goes to PhotoCaption, whose result can in
 * turn feed PhotoAlt. In each of these choices an empty text counts as absent, which is what lets
 * the next source step in.
 */
#include "core/album/AlbumRules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/album/AlbumText.h"
#include "core/platform/Strings.h"

namespace orv {

std::optional<AlbumOrder> ParseAlbumOrder(std::string_view text) {
  if (EqualsNoCase(text, "listing"))
    return AlbumOrder::Listing;
  if (EqualsNoCase(text, "name"))
    return AlbumOrder::Name;
  if (EqualsNoCase(text, "date"))
    return AlbumOrder::Date;
  return std::nullopt;
}

// A recorded date is returned as it stands, so it must already have the form built below, or the
// two kinds would not sort together. The fallback depends on the time zone the process runs in.
std::string PhotoDate(const AlbumPhotoFacts& facts, int64_t modifiedNs) {
  if (!facts.takenAt.empty())
    return facts.takenAt;
  const time_t seconds = static_cast<time_t>(modifiedNs / 1000000000);
  struct tm local {};
  if (::localtime_r(&seconds, &local) == nullptr)
    return {};
  // Six ints of at most 11 characters, five separators and the terminator come to 72 bytes, so
  // even absurd field values fit.
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Sorts indexes into `photos` and leaves the photos where they are; element k of the result is the
// index of the photo shown at place k.
std::vector<size_t> AlbumOrderOf(const std::vector<OrderedPhoto>& photos, AlbumOrder order,
                                 bool descending) {
  std::vector<size_t> places(photos.size());
  for (size_t i = 0; i < places.size(); ++i)
    places[i] = i;
  // -1, 0 or 1 as the photos compare by the order's key alone.
  const auto compare = [&](const OrderedPhoto& a, const OrderedPhoto& b) {
    switch (order) {
      case AlbumOrder::Listing:
        return a.listed < b.listed ? -1 : a.listed > b.listed ? 1 : 0;
      case AlbumOrder::Name:
        // NaturalNameLess only tells "less", so it is asked both ways; 0 means that neither name
        // comes first.
        return NaturalNameLess(a.name, b.name) ? -1 : NaturalNameLess(b.name, a.name) ? 1 : 0;
      case AlbumOrder::Date:
        // The fields run from year to second with fixed widths, so byte order is time order:
        // "2021-09-30 ..." sorts before "2021-10-01 ...". An empty date sorts before them all.
        return a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
    }
    return 0;
  };
  std::stable_sort(places.begin(), places.end(), [&](size_t a, size_t b) {
    const int c = compare(photos[a], photos[b]);
    // `descending` turns only the key's comparison, not the tie-break below. Photos listed 0, 1, 2
    // and dated 2020, 2019, 2020 come out descending as 0, 2, 1; reversing an ascending result
    // would give 2, 0, 1.
    if (c != 0)
      return descending ? c > 0 : c < 0;
    return photos[a].listed < photos[b].listed;
  });
  return places;
}

std::map<std::string, std::string> CaptionsByPhotoName(const ImageEntries& entries,
                                                       size_t prefixLength) {
  std::map<std::string, std::string> captions;
  for (const ImageEntry& entry : entries) {
    // A name no longer than the prefix would leave an empty photo name. Entries without a
    // description are passed over here, before they can claim the name, so a later entry with one
    // still counts.
    if (entry.fileName.size() <= prefixLength || entry.description.empty())
      continue;
    // emplace leaves an existing key alone, which makes the first description win. With a prefix
    // length of 3, "tn_a.jpg" is stored under "a.jpg".
    captions.emplace(entry.fileName.substr(prefixLength), entry.description);
  }
  return captions;
}

// `listed` may be null, for a photo without an entry; an entry with an empty text falls through to
// the photo's own caption in the same way.
std::string PhotoCaption(const std::string* listed, const AlbumPhotoFacts& facts) {
  if (listed != nullptr && !listed->empty())
    return *listed;
  return facts.caption;
}

std::string PhotoAlt(std::string_view caption, std::string_view fileName) {
  if (!caption.empty())
    return std::string(caption);
  return std::string(NameWithoutExtension(fileName));
}

std::string AlbumTitle(std::string_view given, std::string_view folderName) {
  return std::string(given.empty() ? folderName : given);
}

}  // namespace orv
