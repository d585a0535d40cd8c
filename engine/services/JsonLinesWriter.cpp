#include "engine/services/JsonLinesWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace engine::services {

JsonLinesWriter::JsonLinesWriter(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {
  worker_ = std::thread([this] { Run(); });
}

JsonLinesWriter::~JsonLinesWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
  if (fd_ >= 0) close(fd_);
}

void JsonLinesWriter::Append(const nlohmann::ordered_json& record) {
  std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line.push_back('\n');
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxQueued) {
      ++dropped_;
      if (!reportedFull_) {
        reportedFull_ = true;
        Log::Warning(Cat("The ", what_, " file ", path_, " falls behind; records are being dropped"));
      }
      return;
    }
    // The worker only sleeps on an empty queue: one wake-up per batch.
    wake = queue_.empty() && busy_ == 0;
    queue_.push_back(std::move(line));
  }
  if (wake) wake_.notify_one();
}

void JsonLinesWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

std::size_t JsonLinesWriter::Written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

std::size_t JsonLinesWriter::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

bool JsonLinesWriter::WriteLine(const std::string& line) {
  auto fail = [&](const char* doing, int error) {
    if (!reportedFailure_) {
      reportedFailure_ = true;
      Log::Error(Cat("Cannot ", doing, " the ", what_, " file ", path_, ": ", std::strerror(error),
                     "; its records are not kept (the game goes on)"));
    }
    return false;
  };
  if (fd_ < 0) {
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail("open", errno);
    DropPartialLine();
  }
  ssize_t n = 0;
  do {
    n = write(fd_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(line.size())) return true;
  const int error = n < 0 ? errno : ENOSPC;
  if (n > 0) {
    // Take the partial line back: the file ended where it began.
    struct stat st {};
    if (fstat(fd_, &st) == 0 && st.st_size >= n && ftruncate(fd_, st.st_size - n) != 0) {
      // Nothing more can be done; the next reader skips one bad line.
    }
  }
  // A descriptor that failed may be stale (file removed, folder remounted):
  // open again next time.
  close(fd_);
  fd_ = -1;
  return fail("write", error);
}

void JsonLinesWriter::DropPartialLine() {
  // A process killed inside write() can leave the start of a line: Linux
  // stops a write at a page boundary once a fatal signal is pending. The
  // next writer cuts the file back to its last newline before appending.
  struct stat st {};
  if (fstat(fd_, &st) != 0 || st.st_size == 0) return;
  off_t end = st.st_size;
  char block[4096];
  while (end > 0) {
    const off_t from = end > static_cast<off_t>(sizeof block) ? end - static_cast<off_t>(sizeof block) : 0;
    const ssize_t n = pread(fd_, block, static_cast<std::size_t>(end - from), from);
    if (n != end - from) return;  // unreadable: leave the file as it is
    for (ssize_t i = n; i > 0; --i) {
      if (block[i - 1] != '\n') continue;
      const off_t keep = from + i;
      if (keep == st.st_size) return;  // ends with a whole line
      if (ftruncate(fd_, keep) == 0)
        Log::Warning(Cat("The ", what_, " file ", path_, " ended inside a line (an earlier stop cut it); ",
                         st.st_size - keep, " bytes dropped"));
      return;
    }
    end = from;
  }
  if (ftruncate(fd_, 0) == 0)
    Log::Warning(
        Cat("The ", what_, " file ", path_, " held no whole line (an earlier stop cut it); emptied"));
}

void JsonLinesWriter::Run() {
  std::vector<std::string> batch;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty() && stopping_) break;
      batch.swap(queue_);  // O(1): the caller never waits long for the lock
      busy_ = batch.size();
    }
    std::size_t ok = 0, lost = 0;
    for (auto& line : batch) (WriteLine(line) ? ok : lost) += 1;
    batch.clear();
    {
      std::lock_guard lock(mutex_);
      written_ += ok;
      dropped_ += lost;
      busy_ = 0;
    }
    idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace engine::services
