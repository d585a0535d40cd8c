#pragma once
// Child processes for the balance command: each command line runs in its own
// process (its own process group, killed when this process dies), at most
// `jobs` at a time, with its stdout and stderr collected and a wall-clock
// limit. A child that crashes, hangs or floods its output is killed and
// reported, never waited for without end. POSIX only.
#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct ChildOutcome {
  enum class Kind {
    Exited,         // ran to its end; `code` is the exit status
    Signaled,       // killed by signal `code` (a crash)
    TimedOut,       // ran past the wall-clock limit and was killed
    TooMuchOutput,  // wrote more than the output limit to stdout and was killed
    SpawnFailed,    // could not be started; `err` says why
  };
  Kind kind = Kind::Exited;
  int code = 0;
  std::string out;     // what it wrote to stdout
  std::string err;     // what it wrote to stderr
  double seconds = 0;  // wall-clock time it ran
};

// One line for a person: "" for a clean exit with status 0, else what went
// wrong ("exit status 2: <first stderr line>", "crashed (signal 11, SIGSEGV)",
// "killed after 120 s (wall-clock limit)", ...).
std::string DescribeFailure(const ChildOutcome& outcome, double timeoutSeconds);

struct ChildPoolOptions {
  int jobs = 1;                     // children at a time, >= 1
  double timeoutSeconds = 120;      // wall-clock limit per child
  std::size_t maxOutput = 1 << 20;  // bytes per stream before the child is killed
  // Set from a signal handler to stop: running children are killed and the
  // pool returns false. Null: never stops early.
  const volatile std::sig_atomic_t* stop = nullptr;
  // Called about every 0.1 s and after each child, with the children finished so far.
  std::function<void(std::size_t done)> onTick;
  // Called just before the child of that index starts.
  std::function<void(std::size_t index)> beforeStart;
};

// Runs every command (argv[0] is the program's path), calling `onDone` with
// each one's index and outcome as it ends (in the order they end). True when
// all ran; false when stopped (the ones not yet reported never ran to an end).
bool RunChildren(const std::vector<std::vector<std::string>>& commands, const ChildPoolOptions& options,
                 const std::function<void(std::size_t index, ChildOutcome&& outcome)>& onDone);
