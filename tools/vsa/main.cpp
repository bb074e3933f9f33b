// vsa: the archive tool.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help")) {
    std::puts("usage: vsa list ARCHIVE | extract ARCHIVE DIR | pack --layout A|B DIR ARCHIVE");
    return argc < 2 ? 2 : 0;
  }
  std::fprintf(stderr, "vsa: unknown command '%s'\n", argv[1]);
  return 2;
}
