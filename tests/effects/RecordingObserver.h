// A canvas observer that keeps every drawing operation (kind and the
// rectangle asked for), and can run a hook after a chosen operation: tests
// use it to raise an exception or to request an abort between two steps.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "platform/Graphics.h"

namespace show::test {

struct TDrawOp {
  TDrawKind Kind;
  TRect Rect;
  bool operator==(const TDrawOp&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TDrawOp& op) {
  static const char* const kNames[] = {"Fill", "PatternFill", "Copy", "Stretch", "Text"};
  return os << kNames[static_cast<int>(op.Kind)] << "(" << op.Rect.Left << ", " << op.Rect.Top << ", "
            << op.Rect.Right << ", " << op.Rect.Bottom << ")";
}

class TRecordingObserver : public TCanvasObserver {
 public:
  std::vector<TDrawOp> Ops;
  // Called with the 1-based number of each operation once it is recorded.
  std::function<void(size_t)> After;

  void Drawn(TDrawKind kind, const TRect& rect) override {
    Ops.push_back({kind, rect});
    if (After) After(Ops.size());
  }
};

}  // namespace show::test
