#include "engine/core/TempDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Folders to remove when a termination signal arrives. Plain arrays, written
// under a mutex and read by the handler without one (it only reads whole,
// published entries).
constexpr int kSlots = 8;
constexpr int kPathBytes = 512;
char gPaths[kSlots][kPathBytes];
volatile sig_atomic_t gUsed[kSlots];
std::mutex gMutex;
struct sigaction gPrevious[3];
constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
bool gInstalled = false;

// Removes the tree under the open folder `dir` with async-signal-safe calls
// only (no allocation, no locks). Depth is bounded: these folders hold a store,
// a log and a cache folder or two.
void RemoveTreeAt(int dir, int depth) {
  if (depth > 8) return;
  alignas(8) char buffer[4096];
  while (true) {
    long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long offset = 0; offset < n;) {
      struct Entry {
        unsigned long long ino;
        long long off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      auto* e = reinterpret_cast<Entry*>(buffer + offset);
      offset += e->reclen;
      if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0) continue;
      if (::unlinkat(dir, e->name, 0) == 0) continue;
      int child = ::openat(dir, e->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) continue;
      RemoveTreeAt(child, depth + 1);
      ::close(child);
      ::unlinkat(dir, e->name, AT_REMOVEDIR);
    }
  }
}

void RemoveTree(const char* path) {
  int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  RemoveTreeAt(dir, 0);
  ::close(dir);
  ::rmdir(path);
}

void OnTerminate(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (gUsed[i]) RemoveTree(gPaths[i]);
  // End the way the signal would have ended the process.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void InstallHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  for (int i = 0; i < 3; ++i) {
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    // A process that ignores the signal (nohup) keeps ignoring it.
    sigaction(kSignals[i], nullptr, &gPrevious[i]);
    if (gPrevious[i].sa_handler == SIG_IGN) continue;
    sigaction(kSignals[i], &action, nullptr);
  }
}

}  // namespace

TempDir::TempDir(std::string_view tag) {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec || base.empty()) base = "/tmp";
  std::string pattern = base + "/tumblewreck-" + std::string(tag) + "-XXXXXX";
  if (pattern.size() >= kPathBytes) {
    Log::Error(Cat("Temporary folder: the path under ", base, " is too long"));
    return;
  }
  // mkdtemp makes the folder with mode 0700 and a name nobody can guess.
  if (!::mkdtemp(pattern.data())) {
    Log::Error(Cat("Temporary folder: cannot make one under ", base, ": ", std::strerror(errno)));
    return;
  }
  path_ = pattern;
  std::lock_guard lock(gMutex);
  InstallHandlers();
  for (int i = 0; i < kSlots; ++i) {
    if (gUsed[i]) continue;
    std::memcpy(gPaths[i], path_.c_str(), path_.size() + 1);
    slot_ = i;
    gUsed[i] = 1;
    break;
  }
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  {
    std::lock_guard lock(gMutex);
    if (slot_ >= 0) gUsed[slot_] = 0;
  }
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace engine
