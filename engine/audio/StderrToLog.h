#pragma once
// While one lives, whatever is written to the process's stderr (by us or by a
// C library below us) goes to a scratch file instead of the terminal; when it
// ends, stderr is restored and each captured line is logged as an info line
// (so it lands in the log file, not on the terminal), prefixed by `prefix`.
// Meant for short calls into chatty libraries (opening the sound device).
// Where stderr cannot be redirected it does nothing. Main thread only, not
// nested.
#include <cstdio>
#include <string>

namespace engine {

class StderrToLog {
 public:
  explicit StderrToLog(std::string prefix);
  ~StderrToLog();
  StderrToLog(const StderrToLog&) = delete;
  StderrToLog& operator=(const StderrToLog&) = delete;

 private:
  void Restore();

  std::string prefix_;
  std::FILE* scratch_ = nullptr;
  int saved_ = -1;  // the terminal's stderr while redirected
};

}  // namespace engine
