#include "core/imaging/JpegDecoder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "core/imaging/JpegErrors.h"

namespace orv {

namespace {

// Large enough that libjpeg's fast Huffman path, which wants some kilobytes ahead of it, runs
// for all but the end of each block.
constexpr size_t kReadBlock = size_t{64} << 10;

const char kCutShort[] = "the file is cut short (truncated)";

// Ends the decode with `reason`, as libjpeg's own errors end it.
[[noreturn]] void FailWith(j_common_ptr info, const char* reason) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  std::snprintf(errors->message, sizeof errors->message, "%s", reason);
  std::longjmp(errors->back, 1);
}

[[noreturn]] void ErrorExit(j_common_ptr info) {
  if (info->err->msg_code == JERR_NO_BACKING_STORE)
    FailWith(info, "decoding it takes more memory than its size needs");
  JumpBackWithReason(info);
}

// Warnings (a few stray bytes, say) are not failures, and are not printed; a marker where
// the data of the blocks should go on means the data ended early.
void EmitMessage(j_common_ptr info, int level) {
  if (level >= 0)
    return;
  if (info->err->msg_code == JWRN_HIT_MARKER || info->err->msg_code == JWRN_JPEG_EOF)
    FailWith(info, kCutShort);
  ++info->err->num_warnings;
}

struct Source {
  jpeg_source_mgr manager;
  int fd;
  off_t offset;
  unsigned char* buffer;
};

void InitSource(j_decompress_ptr) {}

// The file ending before the end-of-image marker is a photo cut short, whatever the data
// before it looks like.
boolean FillInput(j_decompress_ptr info) {
  Source* source = reinterpret_cast<Source*>(info->src);
  ssize_t got;
  do
    got = ::pread(source->fd, source->buffer, kReadBlock, source->offset);
  while (got < 0 && errno == EINTR);
  if (got < 0)
    FailWith(reinterpret_cast<j_common_ptr>(info), std::strerror(errno));
  if (got == 0)
    FailWith(reinterpret_cast<j_common_ptr>(info), kCutShort);
  source->offset += got;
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

// Called by libjpeg as it reads the data: a scan beyond the limit ends the decode before its
// pass over every block.
struct Progress {
  jpeg_progress_mgr manager;
  int maxScans;
  char reason[64];
};

void CheckProgress(j_common_ptr info) {
  const Progress* progress = reinterpret_cast<const Progress*>(info->progress);
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > progress->maxScans)
    FailWith(info, progress->reason);
}

// Whether every coefficient of a progressive JPEG reached its full precision: a file that
// ends after a whole scan, with an end marker put after it, leaves some short.
bool CoefficientsComplete(const jpeg_decompress_struct* info) {
  if (!info->progressive_mode || info->coef_bits == nullptr)
    return true;
  for (int c = 0; c < info->num_components; ++c) {
    for (int k = 0; k < DCTSIZE2; ++k) {
      if (info->coef_bits[c][k] != 0)
        return false;
    }
  }
  return true;
}

// Only plain data crosses the setjmp: nothing here has a destructor for longjmp to skip.
// Scaled by `num` / `denom`; with `sink` the rows go to it as they are decoded and `out` keeps
// only the size, else `out->pixels` is sized before any row is read and keeps them all.
bool Decode(jpeg_decompress_struct* info, JpegErrors* errors, int num, int denom, ScaledJpeg* out,
            JpegRowSink* sink) {
  if (setjmp(errors->back) != 0)
    return false;
  jpeg_read_header(info, TRUE);
  switch (info->num_components) {
    case 1:
      info->out_color_space = JCS_GRAYSCALE;
      break;
    case 3:
      info->out_color_space = JCS_RGB;
      break;
    case 4:
      info->out_color_space = JCS_CMYK;
      break;
    default:
      FailWith(reinterpret_cast<j_common_ptr>(info), "a JPEG of an unusual number of components");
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
    out->bytes = keptRow * static_cast<size_t>(out->height);
    out->pixels.reset(new (std::nothrow) unsigned char[out->bytes]);
    if (out->pixels == nullptr)
      FailWith(reinterpret_cast<j_common_ptr>(info), std::strerror(ENOMEM));
  }
  // A progressive JPEG is read whole here, before the first row comes out.
  jpeg_start_decompress(info);
  if (!CoefficientsComplete(info))
    FailWith(reinterpret_cast<j_common_ptr>(info), kCutShort);
  if (sink != nullptr)
    sink->Begin(out->width, out->height, bands);
  // Photoshop, and libvips after it, store CMYK inverted.
  const bool invert = bands == 4 && info->saw_Adobe_marker;
  // One row, from libjpeg's own pool: freed with the decompressor, also after a failure.
  JSAMPARRAY rows = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                               info->output_width * info->output_components, 1);
  while (info->output_scanline < info->output_height) {
    const JDIMENSION y = info->output_scanline;
    if (jpeg_read_scanlines(info, rows, 1) != 1)
      return false;
    if (y >= static_cast<JDIMENSION>(out->height))
      continue;
    unsigned char* row = rows[0];
    if (invert) {
      for (size_t i = 0; i < keptRow; ++i)
        row[i] = static_cast<unsigned char>(255 - row[i]);
    }
    if (sink != nullptr)
      sink->Row(row);
    else
      std::memcpy(out->pixels.get() + keptRow * y, row, keptRow);
  }
  jpeg_finish_decompress(info);
  return true;
}

// Decodes the JPEG open on `fd` within `limits`, as Decode does.
Result<ScaledJpeg> DecodeJpeg(int fd, int num, int denom, JpegRowSink* sink,
                              const JpegDecodeLimits& limits) {
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBlock]);
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = ErrorExit;
  errors.manager.emit_message = EmitMessage;
  jpeg_create_decompress(&info);
  if (limits.maxLibraryBytes > 0)
    info.mem->max_memory_to_use = static_cast<long>(limits.maxLibraryBytes);
  Progress progress{};
  progress.manager.progress_monitor = CheckProgress;
  progress.maxScans = limits.maxScans;
  std::snprintf(progress.reason, sizeof progress.reason, "it has more than %d scans",
                limits.maxScans);
  info.progress = &progress.manager;
  Source source{};
  source.manager.init_source = InitSource;
  source.manager.fill_input_buffer = FillInput;
  source.manager.skip_input_data = SkipInput;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermSource;
  source.fd = fd;
  source.buffer = buffer.get();
  info.src = &source.manager;
  ScaledJpeg out;
  const bool decoded = Decode(&info, &errors, num, denom, &out, sink);
  jpeg_destroy_decompress(&info);
  if (!decoded)
    return Fail(errors.message[0] != '\0' ? errors.message : "the image could not be decoded");
  return out;
}

}  // namespace

Result<ScaledJpeg> DecodeScaledJpeg(int fd, int scale, const JpegDecodeLimits& limits) {
  return DecodeJpeg(fd, 1, scale, nullptr, limits);
}

Status DecodeJpegRows(int fd, int eighths, JpegRowSink& sink, const JpegDecodeLimits& limits) {
  Result<ScaledJpeg> size = DecodeJpeg(fd, eighths, 8, &sink, limits);
  if (!size)
    return std::move(size).failure();
  return Ok();
}

}  // namespace orv
