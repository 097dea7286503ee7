#include "core/imaging/JpegDecoder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace orv {

namespace {

// Large enough that libjpeg's fast Huffman path, which wants some kilobytes ahead of it, runs
// for all but the end of each block.
constexpr size_t kReadBlock = size_t{64} << 10;

// The most the scaled pixels may take when they are kept whole; a larger decode is left to a
// reader that streams.
constexpr size_t kMostPixelBytes = size_t{16} << 20;

struct Source {
  jpeg_source_mgr manager;
  int fd;
  off_t offset;
  unsigned char* buffer;
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  Source* source = reinterpret_cast<Source*>(info->src);
  ssize_t got;
  do
    got = ::pread(source->fd, source->buffer, kReadBlock, source->offset);
  while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // As libjpeg's own readers do: the data ends with an end-of-image marker. A photo cut
    // short was refused before it got here.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  } else {
    source->offset += got;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = static_cast<size_t>(got);
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  jpeg_source_mgr* manager = info->src;
  while (count > static_cast<long>(manager->bytes_in_buffer)) {
    count -= static_cast<long>(manager->bytes_in_buffer);
    FillInput(info);
  }
  if (count > 0) {
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= static_cast<size_t>(count);
  }
}

void TermSource(j_decompress_ptr) {}

struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  Errors* errors = reinterpret_cast<Errors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->back, 1);
}

// Warnings (a few stray bytes, say) are not failures, and are not printed.
void OutputMessage(j_common_ptr) {}

// How a decode went; Failed is the damage errors->message describes.
enum class Outcome { Decoded, Unsupported, Failed };

// Only plain data crosses the setjmp: nothing here has a destructor for longjmp to skip.
// `out->pixels` is sized before any row is read.
// Scaled by `num` / `denom`; with `sink` the rows go to it as they are decoded, and `out`
// keeps only the size.
Outcome Decode(jpeg_decompress_struct* info, Errors* errors, int num, int denom, ScaledJpeg* out,
               JpegRowSink* sink) {
  if (setjmp(errors->back) != 0)
    return Outcome::Failed;
  jpeg_read_header(info, TRUE);
  if (info->num_components == 1 && info->jpeg_color_space == JCS_GRAYSCALE) {
    info->out_color_space = JCS_GRAYSCALE;
  } else if (info->num_components == 3 &&
             (info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_RGB)) {
    info->out_color_space = JCS_RGB;
  } else {
    return Outcome::Unsupported;
  }
  info->scale_num = static_cast<unsigned>(num);
  info->scale_denom = static_cast<unsigned>(denom);
  jpeg_calc_output_dimensions(info);
  const int bands = info->output_components;
  out->width = std::max(1, static_cast<int>(uint64_t{info->image_width} * num / denom));
  out->height = std::max(1, static_cast<int>(uint64_t{info->image_height} * num / denom));
  out->width = std::min(out->width, static_cast<int>(info->output_width));
  out->height = std::min(out->height, static_cast<int>(info->output_height));
  out->bands = bands;
  const size_t keptRow = static_cast<size_t>(out->width) * static_cast<size_t>(bands);
  if (sink == nullptr) {
    if (keptRow * static_cast<size_t>(out->height) > kMostPixelBytes)
      return Outcome::Unsupported;
    out->pixels.resize(keptRow * static_cast<size_t>(out->height));
  } else {
    sink->Begin(out->width, out->height, bands);
  }
  jpeg_start_decompress(info);
  // One row, from libjpeg's own pool: freed with the decompressor, also after a failure.
  JSAMPARRAY rows = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                               info->output_width * info->output_components, 1);
  while (info->output_scanline < info->output_height) {
    const JDIMENSION y = info->output_scanline;
    if (jpeg_read_scanlines(info, rows, 1) != 1)
      return Outcome::Failed;
    if (y >= static_cast<JDIMENSION>(out->height))
      continue;
    if (sink != nullptr)
      sink->Row(rows[0]);
    else
      std::memcpy(out->pixels.data() + keptRow * y, rows[0], keptRow);
  }
  jpeg_finish_decompress(info);
  return Outcome::Decoded;
}

Result<JpegDecodeStatus> DecodeJpeg(int fd, int num, int denom, ScaledJpeg& out,
                                    JpegRowSink* sink) {
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBlock]);
  jpeg_decompress_struct info{};
  Errors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = ErrorExit;
  errors.manager.output_message = OutputMessage;
  jpeg_create_decompress(&info);
  Source source{};
  source.manager.init_source = InitSource;
  source.manager.fill_input_buffer = FillInput;
  source.manager.skip_input_data = SkipInput;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermSource;
  source.fd = fd;
  source.buffer = buffer.get();
  info.src = &source.manager;
  const Outcome outcome = Decode(&info, &errors, num, denom, &out, sink);
  jpeg_destroy_decompress(&info);
  switch (outcome) {
    case Outcome::Decoded:
      return JpegDecodeStatus::Decoded;
    case Outcome::Unsupported:
      return JpegDecodeStatus::Unsupported;
    case Outcome::Failed:
      break;
  }
  return Fail(errors.message[0] != '\0' ? errors.message : "the image could not be decoded");
}

}  // namespace

Result<JpegDecodeStatus> DecodeScaledJpeg(int fd, int scale, ScaledJpeg& out) {
  return DecodeJpeg(fd, 1, scale, out, nullptr);
}

Result<JpegDecodeStatus> DecodeJpegRows(int fd, int eighths, JpegRowSink& sink) {
  ScaledJpeg size;
  return DecodeJpeg(fd, eighths, 8, size, &sink);
}

}  // namespace orv
