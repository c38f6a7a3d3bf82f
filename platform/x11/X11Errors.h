// Catching X protocol errors around a few calls.
#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace show {

// While alive, X errors on the display are recorded instead of ending the
// program. Failed() syncs with the server and tells whether one came. Traps
// nest: an error goes to the innermost trap alive when it arrives, so a
// helper with a trap of its own neither hides an error its caller's trap
// caught before nor passes its own on to the caller.
class TX11ErrorTrap {
 public:
  explicit TX11ErrorTrap(Display* display);
  ~TX11ErrorTrap();
  TX11ErrorTrap(const TX11ErrorTrap&) = delete;
  TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;
  bool Failed();

 private:
  friend int CountX11Error(Display*, void*);

  Display* display_;
  int (*previous_)(Display*, void*);
  TX11ErrorTrap* outer_;
  int errors_ = 0;
};

// "cannot open display ..." with the name DISPLAY gives.
std::string NoDisplayMessage();

}  // namespace show
