// Feeds arbitrary bytes to the links-table builder as the text of a links file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/generator/LinksTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orv::LinksScriptsSettings plain = [] {
    orv::LinksScriptsSettings s;
    s.linksBorder = "1";
    s.linksWidth = "50";
    return s;
  }();
  static const orv::LinksScriptsSettings styled = [] {
    orv::LinksScriptsSettings s = plain;
    s.linksUseHeaderFont = true;
    s.linksCellBgColour.SetText("FFFFFF");
    return s;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string page;
  orv::AppendLinksTable(page, text, (size & 1) != 0 ? styled : plain, "Arial");
  // Whatever the file holds, the table is opened and closed.
  static constexpr std::string_view kEnd = "</tr>\n</table>\n</div><br>\n";
  if (page.rfind("<br><div align=\"center\"> <center>\n<table border=\"1\"", 0) != 0 ||
      page.size() < kEnd.size() ||
      page.compare(page.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    __builtin_trap();
  }
  return 0;
}
