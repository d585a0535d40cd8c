/*
 * Writes, reads, renames and removes files while refusing or replacing a symbolic link at the end
 * of the path, not following it. Both writers go through WriteTemp, which fills a temporary file
 * beside the target, syncs it, renames it into place and then syncs the folder. A reader of the
 * target therefore never meets half-written content. Failures come back as false or nullopt, and
 * the optional error string receives a reason that is mostly taken from errno.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace engine::files {
namespace {

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

// Call this right after the failing call, before another one can change errno.
std::string Reason() { return std::strerror(errno); }

std::string FolderOf(const std::string& path) {
  std::string dir = fs::path(path).parent_path().string();
  // A bare name such as "save.dat" has no parent part, so the current folder stands in for it.
  return dir.empty() ? "." : dir;
}

// A name nobody can guess ahead of the call: process id, a counter and
// random bits.
std::string TempName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  // One generator per thread, so drawing from it needs no lock; the atomic counter keeps names
  // apart between threads.
  static thread_local std::mt19937_64 rng{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%d.%u.%016llx.tmp", static_cast<int>(getpid()), counter++,
                static_cast<unsigned long long>(rng()));
  fs::path p(path);
  // The temporary file stays in the target's folder because rename() cannot cross file systems.
  // "a/b.txt" becomes "a/.b.txt" plus the suffix.
  return (p.parent_path() / ("." + p.filename().string() + suffix)).string();
}

// write() may accept only part of the data, so the loop continues from what is done and repeats a
// call that a signal interrupted.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno; this gives the caller's Reason() something to report.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set of forbidden characters; without it the view
  // would end before it.
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsSymlink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRegularNoFollow(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Syncing a folder makes the names in it durable, which syncing a file's content does not promise.
bool SyncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

static bool RenameNoReplaceRaw(const std::string& from, const std::string& to);

static bool WriteTemp(const std::string& path, std::string_view data, bool replace, std::string* error) {
  std::string tmp;
  int fd = -1;
  // Only a name collision is worth another try; any other error ends the loop at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = TempName(path);
    // O_EXCL makes the call fail if the name exists, so an existing file or link is never opened
    // here.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetError(error, Reason());
    return false;
  }
  // The content must be on disk before the rename, or a crash could leave the new name on
  // incomplete data.
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  // Saved now because the close() and unlink() that follow may overwrite errno.
  std::string reason = ok ? "" : Reason();
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = Reason();
  }
  // rename() replaces a link at `path` itself; it never writes through it.
  if (ok && (replace ? ::rename(tmp.c_str(), path.c_str()) != 0 : !RenameNoReplaceRaw(tmp, path))) {
    ok = false;
    reason = errno == EEXIST ? "it exists already" : Reason();
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    SetError(error, reason);
    return false;
  }
  // Without this the rename may still be lost on power failure.
  if (!SyncFolder(FolderOf(path))) {
    // The rename has already happened, so this failure leaves the new content at `path`; only its
    // durability is in doubt.
    SetError(error, "cannot sync the folder: " + Reason());
    return false;
  }
  return true;
}

bool WriteAtomic(const std::string& path, std::string_view data, std::string* error) {
  return WriteTemp(path, data, true, error);
}

bool WriteNew(const std::string& path, std::string_view data, std::string* error) {
  return WriteTemp(path, data, false, error);
}

std::optional<std::string> ReadNoFollow(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, errno == ELOOP ? "it is a symbolic link" : Reason());
    return std::nullopt;
  }
  struct stat st;
  // Checks the opened descriptor and not the path, so the answer concerns the very file that is
  // read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetError(error, "not a regular file");
    return std::nullopt;
  }
  std::string out;
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetError(error, Reason());
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// RENAME_NOREPLACE makes "the target must not exist" part of the rename
// itself, so no file can appear at `to` between a check and the rename.
bool RenameNoReplaceRaw(const std::string& from, const std::string& to) {
  constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kNoReplace) == 0) return true;
  // These two codes mean that the flag or the call is not supported; any other error, EEXIST
  // included, is a real refusal.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: link + unlink gives the same promise.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  // link() fails when `to` exists, which keeps the promise; until this unlink the file has both
  // names.
  return ::unlink(from.c_str()) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error) {
  if (IsSymlink(from) || IsSymlink(to)) {
    SetError(error, "a symbolic link is refused");
    return false;
  }
  if (!RenameNoReplaceRaw(from, to)) {
    SetError(error, errno == EEXIST ? "the new name exists already" : Reason());
    return false;
  }
  // The result is ignored: the rename is done, and it counts as a success even if the sync fails.
  SyncFolder(FolderOf(to));
  return true;
}

bool RemoveNoFollow(const std::string& path, std::string* error) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    // A file that is already gone counts as removed, so repeating the call is harmless.
    if (errno == ENOENT) return true;
    SetError(error, Reason());
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    SetError(error, "a symbolic link is refused");
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    SetError(error, Reason());
    return false;
  }
  return true;
}

}  // namespace engine::files
