// The album's rules for what it shows: the order of the photos, their captions and dates, the
// text that stands for a photo that cannot be seen, and the album's title.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/album/PhotoFacts.h"
#include "core/generator/ImageList.h"

namespace orv {

enum class AlbumOrder { Listing, Name, Date };

// "listing", "name" or "date" (any case); nullopt for anything else.
std::optional<AlbumOrder> ParseAlbumOrder(std::string_view text);

// The date a photo sorts and is shown by: when it was taken, else its file's modification time
// in local time, both as "YYYY-MM-DD HH:MM:SS".
std::string PhotoDate(const AlbumPhotoFacts& facts, int64_t modifiedNs);

struct OrderedPhoto {
  std::string_view name;  // the file's name
  std::string date;       // PhotoDate
  size_t listed = 0;      // its place in the listing
};

// The places of `photos` in album order. Photos that sort alike keep their listing order,
// also when the order is reversed.
std::vector<size_t> AlbumOrderOf(const std::vector<OrderedPhoto>& photos, AlbumOrder order,
                                 bool descending);

// The descriptions of a thumbnails file by the name of the photo each stands for: a
// thumbnail's name less the first prefix-length bytes, as the gallery links a thumbnail to its
// full-size image. The first description of a name counts.
std::map<std::string, std::string> CaptionsByPhotoName(const ImageEntries& entries,
                                                       size_t prefixLength);

// A photo's caption: its thumbnails file description where it has one, else its own caption.
std::string PhotoCaption(const std::string* listed, const AlbumPhotoFacts& facts);
// What stands for the photo where it cannot be seen: the caption, else the name without its
// extension.
std::string PhotoAlt(std::string_view caption, std::string_view fileName);

// The album's title: the one given, else the folder's name.
std::string AlbumTitle(std::string_view given, std::string_view folderName);

}  // namespace orv
