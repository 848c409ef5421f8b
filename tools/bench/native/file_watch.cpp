// SPDX-License-Identifier: MIT
// Watches a station folder from the Linux side and prints, in one clock (CLOCK_MONOTONIC, ns),
// who touched ft1000file and what the stand-in journalled, so that the bench can split a push's
// latency into the wait for the next read and the handling after it:
//   <ns> open|read|closed-read|closed-write ft1000file
//   <ns> line <journal line>
// Ends when the folder goes, or when a file named "stop-watch" appears in it.
//   file_watch FOLDER OUTPUT
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

const char* FileEvent(std::uint32_t mask) {
  if (mask & IN_OPEN) return "open";
  if (mask & IN_ACCESS) return "read";
  if (mask & IN_CLOSE_NOWRITE) return "closed-read";
  if (mask & IN_CLOSE_WRITE) return "closed-write";
  return nullptr;
}

// The journal's lines added since the last call, read from where the last call ended.
class JournalTail {
 public:
  explicit JournalTail(std::string path) : path_(std::move(path)) {}
  void Print(std::FILE* out, long long ns) {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string line;
    while (std::getline(in, line)) {
      if (in.eof()) break;  // not yet complete; read again when it is
      offset_ += line.size() + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::fprintf(out, "%lld line %s\n", ns, line.c_str());
    }
  }

 private:
  std::string path_;
  std::size_t offset_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: file_watch FOLDER OUTPUT\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::FILE* out = std::fopen(argv[2], "w");
  int watch = inotify_init1(0);
  if (out == nullptr || watch < 0 ||
      inotify_add_watch(watch, folder.c_str(),
                        IN_OPEN | IN_ACCESS | IN_CLOSE | IN_MODIFY | IN_CREATE | IN_DELETE_SELF |
                            IN_MOVED_TO) < 0) {
    std::perror("file_watch");
    return 1;
  }
  std::fprintf(out, "%lld watching\n", NowNs());
  std::fflush(out);
  JournalTail journal(folder + "/journal.txt");
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(watch, buffer, sizeof buffer);
    if (got <= 0) return 1;
    const long long ns = NowNs();
    bool journal_grew = false;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & (IN_DELETE_SELF | IN_IGNORED)) return 0;
      const std::string name = event->len > 0 ? event->name : "";
      if (name == "stop-watch") return 0;
      if (name == "journal.txt" && (event->mask & IN_MODIFY)) journal_grew = true;
      const char* what = FileEvent(event->mask);
      if (name == "ft1000file" && what != nullptr)
        std::fprintf(out, "%lld %s %s\n", ns, what, name.c_str());
    }
    if (journal_grew) journal.Print(out, ns);
    std::fflush(out);
  }
}
