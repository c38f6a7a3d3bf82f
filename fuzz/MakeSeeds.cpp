// Writes the starting corpus of one fuzz target into a folder:
//   fuzz_seeds TARGET FOLDER
#include <cstdio>
#include <string>

#include "fuzz/FuzzBodies.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string dir = argv[2];
  for (const auto& [name, bytes] : show::fuzz::Seeds(argv[1])) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}
