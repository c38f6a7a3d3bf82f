// One owner for a libjpeg decompressor or compressor, with our error
// manager. libjpeg reports errors through error_exit, which must not return:
// ours jumps back (longjmp) to the one place that called into the library,
// in Guard. The code run there calls only the library and plain loops and
// keeps nothing with a destructor on its frames, so the jump skips no
// clean-up; the C++ exception is thrown after the jump, outside the
// library's frames. The library object is destroyed on every path.
#pragma once

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <string>
#include <type_traits>

#include "platform/SysUtils.h"

namespace show {

// A library error: what() is "JPEG error #N" with the library's message
// code; Text() is the library's own sentence for it.
class EJpegLibrary : public EJPEG {
 public:
  EJpegLibrary(int code, const std::string& text);
  int Code() const { return code_; }
  const std::string& Text() const { return text_; }

 private:
  int code_;
  std::string text_;
};

// "JPEG error #N" for a code.
EJpegLibrary JpegError(int code);

struct TJpegErrorMgr {
  jpeg_error_mgr Pub;
  jmp_buf Jump;
};

// The error_exit of every owner: jumps back into Guard. Callbacks that end
// a decode (a progress monitor) set msg_code and call it too.
extern "C" void JpegErrorExit(j_common_ptr cinfo);

void JpegCreate(jpeg_decompress_struct& info);
void JpegCreate(jpeg_compress_struct& info);
void JpegDestroy(jpeg_decompress_struct& info);
void JpegDestroy(jpeg_compress_struct& info);
// Sets our error manager, silent for warnings and traces.
void JpegUseErrors(j_common_ptr info, TJpegErrorMgr& err);

template <class TInfo>
class TJpegOwner {
 public:
  TJpegOwner() {
    JpegUseErrors(reinterpret_cast<j_common_ptr>(&info_), err_);
    Guard(*this, [](TInfo& info, TJpegOwner&) { JpegCreate(info); });
  }
  ~TJpegOwner() { JpegDestroy(info_); }
  TJpegOwner(const TJpegOwner&) = delete;
  TJpegOwner& operator=(const TJpegOwner&) = delete;

  TInfo& Info() { return info_; }

  // Runs fn(Info(), arg), which may call the library; a library error
  // comes out as EJpegLibrary. fn is a plain function or a lambda without
  // captures: what it works on comes through arg.
  template <class T>
  void Guard(T& arg, std::type_identity_t<void (*)(TInfo&, T&)> fn) {
    TCall<T> call{fn, &arg};
    if (!Run(&Call<T>, &call)) {
      char text[JMSG_LENGTH_MAX] = {};
      err_.Pub.format_message(reinterpret_cast<j_common_ptr>(&info_), text);
      throw EJpegLibrary(err_.Pub.msg_code, text);
    }
  }

 private:
  template <class T>
  struct TCall {
    void (*Fn)(TInfo&, T&);
    T* Arg;
  };
  template <class T>
  static void Call(TInfo& info, void* call) {
    auto* c = static_cast<TCall<T>*>(call);
    c->Fn(info, *c->Arg);
  }
  bool Run(void (*fn)(TInfo&, void*), void* arg) {
    if (setjmp(err_.Jump)) return false;
    fn(info_, arg);
    return true;
  }

  TInfo info_{};
  TJpegErrorMgr err_{};
};

using TJpegDecompressor = TJpegOwner<jpeg_decompress_struct>;
using TJpegCompressor = TJpegOwner<jpeg_compress_struct>;

}  // namespace show
