#pragma once
// Appends JSON records to a file, one per line, from a worker thread: the
// caller pays for serialising the record and a queue push, the worker for
// the write. (The record is serialised by the caller on purpose: handing the
// worker one string instead of a tree of allocations keeps the two threads
// off each other's allocator locks, which halved the caller's cost.)
//
// Each line goes out with one write() of the whole line on a file opened
// with O_APPEND: a process killed at any moment leaves whole lines only, and
// two writers of the same file never interleave inside a line. A write that
// the disk cuts short is taken back (the file is truncated to where the line
// began), so a full disk does not leave half a line either.
//
// A file that cannot be opened or written (disk full, read-only folder) gives
// one error line for the life of the writer, not one per record; the records
// that could not be written are counted and dropped, and later records try
// again. At most kMaxQueued records wait; beyond that new ones are dropped
// (with one warning). Destroying the writer writes what is queued first.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::services {

class JsonLinesWriter {
 public:
  static constexpr std::size_t kMaxQueued = 10000;

  // `what` names the file in log lines ("analytics").
  JsonLinesWriter(std::string path, std::string what);
  ~JsonLinesWriter();
  JsonLinesWriter(const JsonLinesWriter&) = delete;
  JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

  // Any thread. Invalid UTF-8 in a text is replaced, not refused.
  void Append(const nlohmann::ordered_json& record);
  // Waits until every record appended so far is written or dropped.
  void Flush();

  const std::string& Path() const { return path_; }
  // Records written, and records lost (write failures, full queue).
  std::size_t Written() const;
  std::size_t Dropped() const;

 private:
  void Run();
  bool WriteLine(const std::string& line);  // worker only
  void DropPartialLine();                   // worker only, right after opening

  std::string path_;
  std::string what_;
  int fd_ = -1;                   // worker only
  bool reportedFailure_ = false;  // worker only
  bool reportedFull_ = false;     // guarded by mutex_

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<std::string> queue_;  // whole lines, with their newline
  std::size_t busy_ = 0;            // records taken by the worker, not yet done
  std::size_t written_ = 0, dropped_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace engine::services
