// Prints the name of the converter's path that hwkref takes on this
// processor, then the names of all paths the processor has, narrowest first.
// It is linked with the same selection code as the program, which has no
// options to say so itself.
#include "filter/paths.h"

#include <cstdio>

int main() {
  std::printf("%s\n", hwkref::chosen_path().name);
  for (const hwkref::conversion_path *path : hwkref::all_paths())
    if (path->supported())
      std::printf("%s%s", path == hwkref::all_paths().front() ? "" : " ",
                  path->name);
  std::printf("\n");
  return 0;
}
