// The program's icon, its pixels compiled into the program (made at build time from the
// 128-pixel PNG): a window gets it without an image file being decoded, which would have Qt
// ask every image plugin installed whether it reads the file, loading each plugin and the
// libraries behind it before the first window could appear.
#pragma once

#include <QIcon>
#include <cstdint>

namespace orv::gui {

extern const int kProgramIconWidth;
extern const int kProgramIconHeight;
// Row by row, 32-bit ARGB words (QImage::Format_ARGB32).
extern const std::uint32_t kProgramIconPixels[];

QIcon ProgramIcon();

}  // namespace orv::gui
