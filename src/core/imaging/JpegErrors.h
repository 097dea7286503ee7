// How libjpeg's errors come back to ORV's decoder and encoder: libjpeg ends a failed call by
// jumping back to where the call was made, with the reason in words.
#pragma once

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace orv {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's error_exit: keeps libjpeg's own reason and jumps back.
[[noreturn]] inline void JumpBackWithReason(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->back, 1);
}

}  // namespace orv
