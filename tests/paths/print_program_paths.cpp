// Prints the program folder and the data folder as the client computes
// them, one a line, for the path tests.
#include <cstdio>

#include "platform/paths.h"

int main() {
  std::printf("%s\n%s\n", vorlan::ProgramDir().c_str(), vorlan::DataDir().c_str());
  return 0;
}
