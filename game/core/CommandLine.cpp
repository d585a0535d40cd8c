/*
 * Keeps the list of registered commands and turns argv into a CommandArgs for one of them.
 * Commands enter the list through RegisterCommand, mostly before main starts; ParseCommandLine
 * then uses the chosen entry's flag lists to decide what it accepts. Parsing only fills in the
 * result, and RunCommandLine acts on it: help first, then errors, then the command's own function.
 */
#include "game/core/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "engine/core/Log.h"

namespace {

// A static inside the function is built on first use. Registrations run during static
// initialisation, whose order between source files is not fixed, so a global vector might not
// exist yet.
std::vector<CommandInfo>& CommandList() {
  static std::vector<CommandInfo> list;
  return list;
}

// With duplicate names the first registered wins. The pointer goes into the vector, so a later
// RegisterCommand may invalidate it.
const CommandInfo* FindCommand(const std::string& name) {
  for (auto& c : CommandList())
    if (c.name == name) return &c;
  return nullptr;
}

// Requires the whole text to be a number: for "12x" from_chars stops at the x, so p differs from e
// and the result is false, though `out` already holds 12.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e && !text.empty();
}

struct GeneralFlag {
  const char* name;
  const char* arg;
  const char* help;
};

// Read by HelpText only; a new general flag also needs its own branch in ParseCommandLine.
const GeneralFlag kGeneralFlags[] = {
    {"--help", "", "list every command and flag"},
    {"--headless", "", "no window, no audio device; fixed 1/60 s frames"},
    {"--frames", "N", "run N frames, then exit 0"},
    {"--seed", "S", "seed of the random numbers (same seed, same run)"},
    {"--data-dir", "D", "keep the player's data in folder D"},
    {"--content-dir", "D", "read the game's content from folder D"},
    {"--screenshot", "FILE", "write a PNG of the last frame to FILE"},
    {"--width", "W", "window width in pixels (default 1280)"},
    {"--height", "H", "window height in pixels (default 720)"},
    {"--fullscreen", "", "start in full screen"},
};

}  // namespace

bool CommandArgs::Has(const std::string& name) const {
  return values.count(name) || std::find(switches.begin(), switches.end(), name) != switches.end();
}

// The constant result lets TW_REGISTER_COMMAND initialise a variable with it, which is what makes
// the call run at program start.
bool RegisterCommand(CommandInfo info) {
  CommandList().push_back(std::move(info));
  return true;
}

const std::vector<CommandInfo>& Commands() { return CommandList(); }

CommandArgs ParseCommandLine(int argc, char** argv) {
  CommandArgs a;
  a.options.executablePath = argc > 0 ? argv[0] : "";
  int i = 1;
  // Only the first argument can name a command; a later word without dashes ends as an unknown
  // flag unless a flag takes it as its value.
  if (i < argc && argv[i][0] != '-') {
    a.command = argv[i++];
    if (!FindCommand(a.command)) {
      a.error = "unknown command '" + a.command + "'";
      return a;
    }
  }
  const CommandInfo* cmd = a.command.empty() ? nullptr : FindCommand(a.command);
  // Moves `i` onto the value, and the loop's own ++i then steps past it. The next argument is
  // taken even if it starts with a dash, so "--frames -1" gets as far as that flag's check.
  auto needValue = [&](const std::string& flag, std::string& out) {
    if (i + 1 >= argc) {
      a.error = flag + " needs a value";
      return false;
    }
    out = argv[++i];
    return true;
  };
  // Stops at the first error, so "--help --bogus" still sets help, while "--bogus --help" never
  // reaches it.
  for (; i < argc && a.error.empty(); ++i) {
    std::string f = argv[i];
    std::string v;
    if (f == "--help" || f == "-h") {
      a.help = true;
    } else if (f == "--headless") {
      a.options.headless = true;
    } else if (f == "--fullscreen") {
      a.options.fullscreen = true;
    } else if (f == "--frames") {
      if (needValue(f, v) && (!ParseNumber(v, a.options.frames) || a.options.frames < 0))
        a.error = "--frames needs a whole number of frames, got '" + v + "'";
    } else if (f == "--seed") {
      if (needValue(f, v)) {
        if (!ParseNumber(v, a.options.seed))
          a.error = "--seed needs a non-negative whole number, got '" + v + "'";
        else
          a.options.seedGiven = true;
      }
    } else if (f == "--data-dir") {
      if (needValue(f, v)) a.options.dataDir = v;
    } else if (f == "--content-dir") {
      if (needValue(f, v)) a.options.contentDir = v;
    } else if (f == "--screenshot") {
      if (needValue(f, v)) a.options.screenshot = v;
    } else if (f == "--width" || f == "--height") {
      int n = 0;
      if (needValue(f, v) && (!ParseNumber(v, n) || n < 64 || n > 16384))
        a.error = f + " needs a size in pixels between 64 and 16384, got '" + v + "'";
      else
        (f == "--width" ? a.options.width : a.options.height) = n;
    } else if (cmd && f.rfind("--", 0) == 0 &&
               std::find(cmd->valueFlags.begin(), cmd->valueFlags.end(), f.substr(2)) !=
                   cmd->valueFlags.end()) {
      // General flags are matched earlier, so a command cannot redefine one such as --width. If a
      // flag is repeated, its last value stays.
      if (needValue(f, v)) a.values[f.substr(2)] = v;
    } else if (cmd && f.rfind("--", 0) == 0 &&
               std::find(cmd->switchFlags.begin(), cmd->switchFlags.end(), f.substr(2)) !=
                   cmd->switchFlags.end()) {
      a.switches.push_back(f.substr(2));
    } else if (!cmd && f.rfind("--", 0) == 0 && FindCommand("")) {
      // Flags of the game itself (the command with the empty name).
      const CommandInfo* game = FindCommand("");
      std::string name = f.substr(2);
      if (std::find(game->valueFlags.begin(), game->valueFlags.end(), name) != game->valueFlags.end()) {
        if (needValue(f, v)) a.values[name] = v;
      } else if (std::find(game->switchFlags.begin(), game->switchFlags.end(), name) !=
                 game->switchFlags.end()) {
        a.switches.push_back(name);
      } else {
        a.error = "unknown flag '" + f + "'";
      }
    } else {
      // Game flags are accepted only without a command: "check-content --demo" ends here, and the
      // message names the command.
      a.error = "unknown flag '" + f + "'" + (a.command.empty() ? "" : " for " + a.command);
    }
  }
  return a;
}

std::string HelpText() {
  std::ostringstream out;
  out << "Tumblewreck: launch a stick figure on a vehicle, send it tumbling through hazards.\n\n"
      << "Usage: tumblewreck [COMMAND] [FLAGS]\n\nCommands:\n";
  // Sorts a copy, so the registered order and pointers from FindCommand stay intact. The game's
  // empty name comes first.
  auto list = CommandList();
  std::sort(list.begin(), list.end(), [](auto& x, auto& y) { return x.name < y.name; });
  for (auto& c : list) {
    out << "  " << (c.name.empty() ? "(none)" : c.name);
    // Pads the name to 16 columns: "check-content" has 13 characters and gets 3 spaces. The empty
    // name is printed as "(none)", so it counts as 6 and gets 10.
    out << std::string(c.name.size() < 16 ? 16 - std::max<size_t>(c.name.size(), 6) : 1, ' ') << c.summary
        << "\n";
    for (auto& f : c.flags) out << "      " << f << "\n";
  }
  out << "\nGeneral flags:\n";
  for (auto& f : kGeneralFlags) {
    std::string left = std::string(f.name) + (f.arg[0] ? std::string(" ") + f.arg : "");
    out << "  " << left << std::string(left.size() < 20 ? 20 - left.size() : 1, ' ') << f.help << "\n";
  }
  return out.str();
}

int RunCommandLine(int argc, char** argv) {
  CommandArgs args = ParseCommandLine(argc, argv);
  // Help comes before the error check, so a line that asked for help before its mistake still
  // prints it and returns 0.
  if (args.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (!args.error.empty()) {
    std::fprintf(stderr, "tumblewreck: %s\nRun 'tumblewreck --help' for the commands and flags.\n",
                 args.error.c_str());
    return 2;
  }
  // Without a command the name is empty, which finds the game's entry if one is registered.
  const CommandInfo* cmd = FindCommand(args.command);
  if (!cmd || !cmd->run) {
    std::fprintf(stderr, "tumblewreck: nothing to run for '%s'\n", args.command.c_str());
    return 2;
  }
  return cmd->run(args);
}
