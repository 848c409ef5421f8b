#include "tools/bench/report.h"

#include <cstdarg>
#include <cstdio>

namespace bench {

// Flushed at once, so that the figures measured so far survive a part that crashes later.
void Row(const std::string& figure, const std::string& value, const std::string& how) {
  std::printf("ROW\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), how.c_str());
  std::fflush(stdout);
}

void Note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fprintf(stderr, "bench: ");
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  va_end(args);
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string MiB(double kib) { return kib < 0 ? "n/a" : Fixed(kib / 1024, 1) + " MiB"; }

}  // namespace bench
