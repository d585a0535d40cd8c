#pragma once
// Diagnostic log: info, warning and error lines go to a log file in the data
// folder; warnings and errors also go to stderr (info lines too when quiet
// mode is switched off). Game code never throws; it logs and falls back.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Opens (appends to) a log file; lines are flushed as they are written.
  // Returns false, with an error line on stderr, when the file can't be opened.
  static bool OpenFile(const std::string& path);
  static void CloseFile();

  // Quiet mode (the default) keeps info lines off stderr, so a player's
  // terminal shows only what needs attention; they still reach the file and
  // the listeners. Off: every line goes to stderr too.
  static void SetQuiet(bool quiet);

  // Number of error lines written since start (the content checker uses it).
  static int ErrorCount();

  // Listeners see every line; they return an id for removal. Used by tests and
  // by the content checker to collect error lines.
  using Listener = std::function<void(LogLevel, std::string_view)>;
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
};

// Collects the lines written while it lives. Handy in tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& Lines() const { return lines_; }
  int Count(LogLevel level) const;
  // True when some line of that level contains the text.
  bool Has(LogLevel level, std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<Line> lines_;
};

// Longest line the log writes (longer lines are cut, saying how much was
// left out), and the default length of one quoted value inside a line.
inline constexpr std::size_t kMaxLogLineBytes = 4096;
inline constexpr std::size_t kMaxLoggedValueBytes = 120;

// `value` for a log line: at most `maxBytes` of it (never ending inside a
// UTF-8 sequence), then "...(+N bytes)". Content and player files can hold
// values of any length; a line quotes them through this.
std::string LogValue(std::string_view value, std::size_t maxBytes = kMaxLoggedValueBytes);

// Builds a message from pieces with operator<<: Cat("a ", 1, " b").
template <typename... Args>
std::string Cat(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

}  // namespace engine
