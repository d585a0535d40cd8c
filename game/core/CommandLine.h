#pragma once
// The executable's commands and flags. With no command the game starts; other
// commands (check-content, simulate, ...) register themselves here.
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/App.h"

struct CommandArgs {
  std::string command;                        // "" runs the game
  engine::AppOptions options;                 // general flags
  std::map<std::string, std::string> values;  // command flags: "--map 3" -> values["map"] = "3"
  std::vector<std::string> switches;          // command flags without a value ("--demo")
  bool help = false;
  std::string error;  // non-empty when the line could not be parsed

  bool Has(const std::string& name) const;
};

struct CommandInfo {
  std::string name;
  std::string summary;
  // Lines listing the command's own flags for --help ("  --map ID   map to play").
  std::vector<std::string> flags;
  // Flags that take a value, and switches, the command accepts.
  std::vector<std::string> valueFlags;
  std::vector<std::string> switchFlags;
  std::function<int(const CommandArgs&)> run;
};

// Adds a command (at static-initialisation time or before RunCommandLine).
bool RegisterCommand(CommandInfo info);
const std::vector<CommandInfo>& Commands();

// A command's flag value as a number: the whole text must parse.
template <typename T>
bool ParseFlagValue(const std::string& text, T& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

// Parses argv; unknown flags and bad numbers fill `error`.
CommandArgs ParseCommandLine(int argc, char** argv);
std::string HelpText();
// Parses, then runs the command; exit status 2 on a bad command line.
int RunCommandLine(int argc, char** argv);

// Registers a command at program start (libraries are linked whole).
#define TW_REGISTER_COMMAND(var, ...)                             \
  namespace {                                                     \
  [[maybe_unused]] const bool var = RegisterCommand(__VA_ARGS__); \
  }
