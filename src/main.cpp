#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("wendax: the main program is not built yet");
  return 0;
}
