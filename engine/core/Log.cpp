/*
 * Keeps one process-wide log state and fans each line out to stderr, the open log file and the
 * listeners. Write does its counting and printing under the state's mutex, then calls copies of
 * the listeners once the mutex is free. LogCapture is such a listener, registered in its
 * constructor and removed in its destructor, and answers queries from the lines it stored.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
  // Guards all the fields below; the Log functions hold it whenever they touch them.
  std::mutex mutex;
  FILE* file = nullptr;
  bool quiet = true;  // the terminal gets warnings and errors; info lines go to the file
  int errors = 0;
  int nextId = 1;
  std::vector<std::pair<int, Log::Listener>> listeners;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace

std::string LogValue(std::string_view value, std::size_t maxBytes) {
  if (value.size() <= maxBytes) return std::string(value);
  // With maxBytes 4 and "abcé" (5 bytes, the last two being é), value[4] is a continuation byte,
  // so cut drops to 3 and the result is "abc...(+2 bytes)".
  std::size_t cut = maxBytes;
  // Back up to the start of a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  return Cat(value.substr(0, cut), "...(+", value.size() - cut, " bytes)");
}

void Log::Write(LogLevel level, std::string_view full) {
  std::string cutText;
  std::string_view text = full;
  if (full.size() > kMaxLogLineBytes) {
    // The "...(+N bytes)" note comes on top of the limit, so a cut line can end up slightly longer
    // than it.
    cutText = LogValue(full, kMaxLogLineBytes);
    text = cutText;
  }
  auto& s = State();
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(s.mutex);
    if (level == LogLevel::Error) ++s.errors;
    if (!s.quiet || level != LogLevel::Info) {
      std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
      std::fprintf(s.file, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
      std::fflush(s.file);
    }
    // The mutex is not recursive: calling listeners while holding it would deadlock one that logs
    // or adds or removes a listener.
    listeners.reserve(s.listeners.size());
    for (auto& [id, l] : s.listeners) listeners.push_back(l);
  }
  for (auto& l : listeners) l(level, text);
}

bool Log::OpenFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed first, so a failed open leaves no log file at all.
  if (s.file) std::fclose(s.file);
  s.file = std::fopen(path.c_str(), "a");
  if (!s.file) {
    // Printed directly because Log::Error would lock the mutex already held here; ErrorCount does
    // not include this line.
    std::fprintf(stderr, "[error] Cannot open log file %s\n", path.c_str());
    return false;
  }
  return true;
}

void Log::CloseFile() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetQuiet(bool quiet) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.quiet = quiet;
}

int Log::ErrorCount() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.errors;
}

int Log::AddListener(Listener listener) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.listeners, [id](const auto& p) { return p.first == id; });
}

LogCapture::LogCapture() {
  id_ = Log::AddListener([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { Log::RemoveListener(id_); }

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& l : lines_) n += l.level == level;
  return n;
}

bool LogCapture::Has(LogLevel level, std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
