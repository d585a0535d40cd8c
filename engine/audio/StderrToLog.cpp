/*
 * Points the process's stderr descriptor at a temporary file while the object lives, then puts it
 * back and logs the captured lines with the prefix. If the redirection can't be set up, saved_ is
 * -1 and nothing is replayed.
 */
#include "engine/audio/StderrToLog.h"

#include <utility>

#include "engine/core/Log.h"

#if __has_include(<unistd.h>)
#include <unistd.h>
#define TW_CAN_REDIRECT_STDERR 1
#endif

namespace engine {

StderrToLog::StderrToLog(std::string prefix) : prefix_(std::move(prefix)) {
#ifdef TW_CAN_REDIRECT_STDERR
  std::fflush(stderr);
  scratch_ = std::tmpfile();
  if (!scratch_) return;
  saved_ = dup(STDERR_FILENO);
  if (saved_ >= 0 && dup2(fileno(scratch_), STDERR_FILENO) < 0) Restore();
#endif
}

void StderrToLog::Restore() {
#ifdef TW_CAN_REDIRECT_STDERR
  // Text still buffered must reach the temporary file before the descriptor is switched back.
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  saved_ = -1;
#endif
}

StderrToLog::~StderrToLog() {
  if (!scratch_) return;
  const bool redirected = saved_ >= 0;
  Restore();
  if (redirected) {
    std::rewind(scratch_);
    char buffer[512];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, scratch_)) {
      line += buffer;
      // A 1000-character line comes as 511 characters, then the rest.
      if (line.back() != '\n') continue;  // a long line arrives in pieces
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (!line.empty()) Log::Info(prefix_ + line);
      line.clear();
    }
    if (!line.empty()) Log::Info(prefix_ + line);
  }
  std::fclose(scratch_);
}

}  // namespace engine
