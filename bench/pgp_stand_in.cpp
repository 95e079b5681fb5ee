// The PGP of the Sign benchmark: takes PGP's -sa command line and makes its output file
// a hard link to the file it was given, so that what is timed is Wendax's own work. A
// small static program, so that its own start (no shell, no dynamic loader) takes as
// little as a child process can; it writes nothing to the terminal.
// Usage: pgp_stand_in [-flags...] INPUT [-o OUTPUT] [-u USER]
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  const char* in = nullptr;
  const char* out = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "-o") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (std::strcmp(a, "-u") == 0 && i + 1 < argc) {
      ++i;
    } else if (a[0] == '-' || a[0] == '+') {
      // other flags and +settings take no value
    } else if (!in) {
      in = a;
    }
  }
  if (!in || !out) return 2;
  // As ln -f: an output left from an earlier turn is replaced.
  if (unlink(out) != 0 && access(out, F_OK) == 0) return 1;
  return link(in, out) == 0 ? 0 : 1;
}
