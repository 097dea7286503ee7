// Writes an image's pixels as a C++ source file, so that the program has its icon without
// decoding an image file at start:
//   orv_icon_pixels IMAGE OUTPUT.cpp
// The pixels are 32-bit ARGB words (QImage::Format_ARGB32), row by row.
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orv_icon_pixels IMAGE OUTPUT.cpp\n");
    return 2;
  }
  const QImage image =
      QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "orv_icon_pixels: cannot read %s\n", argv[1]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out,
               "// Made by orv_icon_pixels from %s: do not edit.\n"
               "#include \"gui/ProgramIcon.h\"\n\n"
               "namespace orv::gui {\n\n"
               "const int kProgramIconWidth = %d;\n"
               "const int kProgramIconHeight = %d;\n"
               "const std::uint32_t kProgramIconPixels[] = {\n",
               argv[1], image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      std::fprintf(out, "%s0x%08x,", x % 8 == 0 ? "\n    " : " ", row[x]);
  }
  std::fprintf(out, "\n};\n\n}  // namespace orv::gui\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
