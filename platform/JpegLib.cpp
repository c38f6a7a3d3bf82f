/*
 * Builds the library's error exception and wires the error manager: error_exit longjmps to the
 * Jump buffer that TJpegOwner's Run set, and output_message does nothing, so warnings and traces
 * print nothing. The create and destroy wrappers let the owner template pick the decompress or
 * compress call by overload.
 */
#include "platform/JpegLib.h"

namespace show {

EJpegLibrary::EJpegLibrary(int code, const std::string& text)
    : EJPEG([code] {
        char what[64];
        std::snprintf(what, sizeof what, SJPEGError, code);
        return std::string(what);
      }()),
      code_(code),
      text_(text) {}

EJpegLibrary JpegError(int code) { return EJpegLibrary(code, {}); }

// The cast holds because Pub is TJpegErrorMgr's first member and JpegUseErrors points info->err at
// it; Jump must be set in a frame still live.
extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<TJpegErrorMgr*>(cinfo->err)->Jump, 1);
}

namespace {
// Warnings (corrupt data the library works round) and traces are not shown.
extern "C" void JpegOutputMessage(j_common_ptr) {}
}  // namespace

void JpegUseErrors(j_common_ptr info, TJpegErrorMgr& err) {
  info->err = jpeg_std_error(&err.Pub);
  err.Pub.error_exit = JpegErrorExit;
  err.Pub.output_message = JpegOutputMessage;
}

void JpegCreate(jpeg_decompress_struct& info) { jpeg_create_decompress(&info); }
void JpegCreate(jpeg_compress_struct& info) { jpeg_create_compress(&info); }
void JpegDestroy(jpeg_decompress_struct& info) { jpeg_destroy_decompress(&info); }
void JpegDestroy(jpeg_compress_struct& info) { jpeg_destroy_compress(&info); }

}  // namespace show
