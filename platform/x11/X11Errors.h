// Catching X protocol errors around a few calls.
#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace show {

// While alive, X errors on the display are recorded instead of ending the
// program. Failed() syncs with the server and tells whether one came.
class TX11ErrorTrap {
 public:
  explicit TX11ErrorTrap(Display* display);
  ~TX11ErrorTrap();
  TX11ErrorTrap(const TX11ErrorTrap&) = delete;
  TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;
  bool Failed();

 private:
  Display* display_;
  int (*previous_)(Display*, void*);
};

// "cannot open display ..." with the name DISPLAY gives.
std::string NoDisplayMessage();

}  // namespace show
