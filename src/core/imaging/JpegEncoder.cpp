/*
 * Compresses pixel rows into a JPEG that grows in a string. Begin sets libjpeg up, Row hands it
 * one scanline, and Finish ends the file and moves the string out; the flags in the shared State
 * refuse calls out of that order. A libjpeg error jumps back into the call in progress, which
 * marks the encoder failed, so that later rows and Finish are refused.
 */
#include "core/imaging/JpegEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "core/imaging/JpegErrors.h"

namespace orv {

namespace {

// Drops warnings and traces, which libjpeg's default handler can print to stderr.
void EmitMessage(j_common_ptr, int) {}

// The file grows in a string, doubled each time it fills.
struct Destination {
  // Must stay the first member: info->dest points at it, and the callbacks cast that pointer back
  // to Destination.
  jpeg_destination_mgr manager;
  std::string* bytes;
};

// Run after each growth, since resizing may move the string and leave libjpeg's pointer dangling.
void Point(Destination* destination, size_t used) {
  std::string& bytes = *destination->bytes;
  destination->manager.next_output_byte = reinterpret_cast<JOCTET*>(bytes.data() + used);
  destination->manager.free_in_buffer = bytes.size() - used;
}

void InitDestination(j_compress_ptr info) {
  Destination* destination = reinterpret_cast<Destination*>(info->dest);
  destination->bytes->resize(size_t{16} << 10);
  Point(destination, 0);
}

boolean EmptyBuffer(j_compress_ptr info) {
  // libjpeg calls this with the whole buffer full, whatever free_in_buffer says.
  Destination* destination = reinterpret_cast<Destination*>(info->dest);
  const size_t used = destination->bytes->size();
  // The first time, 16384 used bytes become a 32768-byte string, with writing resumed at byte
  // 16384.
  destination->bytes->resize(used * 2);
  Point(destination, used);
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  Destination* destination = reinterpret_cast<Destination*>(info->dest);
  // Trims the unwritten tail: 32768 bytes with 10000 free leave a file of 22768.
  destination->bytes->resize(destination->bytes->size() - destination->manager.free_in_buffer);
}

}  // namespace

struct JpegRowEncoder::State {
  jpeg_compress_struct info{};
  JpegErrors errors{};
  Destination destination{};
  std::string bytes;
  bool created = false;
  bool started = false;
  bool failed = false;
};

JpegRowEncoder::JpegRowEncoder() : state_(std::make_unique<State>()) {}

JpegRowEncoder::~JpegRowEncoder() {
  // Before creation the struct is only zeroed, with nothing of libjpeg's to free.
  if (state_->created)
    jpeg_destroy_compress(&state_->info);
}

// Only plain data crosses the setjmp of each call: nothing in the libjpeg calls between has a
// destructor for longjmp to skip.
Status JpegRowEncoder::Begin(int width, int height, int bands, int quality) {
  State& s = *state_;
  // `created` is not cleared by Finish, so one encoder makes one file.
  if (s.created || width < 1 || height < 1 || (bands != 1 && bands != 3))
    return Fail("the image could not be encoded");
  s.info.err = jpeg_std_error(&s.errors.manager);
  s.errors.manager.error_exit = JumpBackWithReason;
  s.errors.manager.emit_message = EmitMessage;
  // Set before the create call, which can itself fail; Row and Finish set their own, as a jump
  // target dies with the function that set it.
  if (setjmp(s.errors.back) != 0) {
    s.failed = true;
    return Fail(std::string("the image could not be encoded: ") + s.errors.message);
  }
  jpeg_create_compress(&s.info);
  s.created = true;
  s.destination.manager.init_destination = InitDestination;
  s.destination.manager.empty_output_buffer = EmptyBuffer;
  s.destination.manager.term_destination = TermDestination;
  s.destination.bytes = &s.bytes;
  s.info.dest = &s.destination.manager;
  s.info.image_width = static_cast<JDIMENSION>(width);
  s.info.image_height = static_cast<JDIMENSION>(height);
  s.info.input_components = bands;
  s.info.in_color_space = bands == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Derives its defaults from the input colour space, so that comes first; it also resets the
  // tables and sampling, so those changes come after.
  jpeg_set_defaults(&s.info);
  jpeg_set_quality(&s.info, std::clamp(quality, 1, 100), TRUE);
  // No JFIF marker: the image carries nothing beside its pixels.
  s.info.write_JFIF_header = FALSE;
  if (bands == 3 && quality >= 90) {
    for (int c = 0; c < 3; ++c)
      s.info.comp_info[c].h_samp_factor = s.info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&s.info, TRUE);
  s.started = true;
  return Ok();
}

Status JpegRowEncoder::Row(const unsigned char* row) {
  State& s = *state_;
  // A row beyond the height is refused here, before libjpeg sees it.
  if (!s.started || s.failed || s.info.next_scanline >= s.info.image_height)
    return Fail("the image could not be encoded");
  if (setjmp(s.errors.back) != 0) {
    s.failed = true;
    return Fail(std::string("the image could not be encoded: ") + s.errors.message);
  }
  JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
  jpeg_write_scanlines(&s.info, rows, 1);
  return Ok();
}

Result<std::string> JpegRowEncoder::Finish() {
  State& s = *state_;
  // Too few rows are refused as well, so no partly filled image is finished.
  if (!s.started || s.failed || s.info.next_scanline != s.info.image_height)
    return Fail("the image could not be encoded");
  if (setjmp(s.errors.back) != 0) {
    s.failed = true;
    return Fail(std::string("the image could not be encoded: ") + s.errors.message);
  }
  // Flushes the last data and calls TermDestination, so the string has its final length before it
  // is moved out.
  jpeg_finish_compress(&s.info);
  s.started = false;
  return std::move(s.bytes);
}

}  // namespace orv
