/*
 * Runs a list of command lines as child processes from a single poll loop, with a cap on how many
 * are alive at once. Each pass of RunChildren checks the stop flag, starts children through Spawn
 * while slots are free, drains pipes that are ready, then reaps children that ended and kills
 * those past the time limit. A Running record holds a child's pipes, collected text and kill
 * reason until Finish turns it into the ChildOutcome given to onDone. DescribeFailure stands apart
 * from the loop and words such an outcome for a person.
 */
#include "game/run/BalanceWorkers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// Seconds on the steady clock, so setting the system time cannot trigger or delay a timeout; only
// differences between two calls mean anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Running {
  std::size_t index = 0;
  pid_t pid = -1;
  int fd[2] = {-1, -1};  // stdout, stderr
  std::string text[2];
  double start = 0;
  // Once true, `status` is valid and the pid is no longer ours: the system may give the number to
  // another process.
  bool reaped = false;
  int status = 0;
  bool killed = false;
  ChildOutcome::Kind killKind = ChildOutcome::Kind::TimedOut;
};

// Leaves -1 behind, the mark for a closed stream that Drain and the poll list test, so a second
// call does nothing.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The child leads its own process group (so a terminal's Ctrl-C reaches only
// us, and we stop the children); a kill reaches whatever it started too.
void KillChild(pid_t pid) {
  // A negative pid addresses the whole group; the plain pid is the fallback when the group cannot
  // be signalled.
  if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
}

bool Spawn(const std::vector<std::string>& argv, Running& r, std::string& error) {
  if (argv.empty()) {
    error = "empty command";
    return false;
  }
  // `exec` carries no output: it tells the parent whether execv worked. Being close-on-exec, its
  // write end vanishes on success, and on failure the child sends errno through it.
  int out[2], err[2], exec[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(out[0]), close(out[1]);
    return false;
  }
  if (pipe2(exec, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    return false;
  }
  // Built before fork because allocating memory is not async-signal-safe. The pointers refer to
  // the strings in `argv`, which outlive the call.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; a changed parent
    // pid reveals that case.
    if (getppid() != parent) _exit(127);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // Ignored signals and the signal mask survive exec, so both are reset or the program would
    // inherit ours.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    // The copies made by dup2 lack the close-on-exec flag, so 1 and 2 stay open in the new program
    // while the original pipe ends close.
    dup2(out[1], 1);
    dup2(err[1], 2);
    execv(args[0], args.data());
    int e = errno;
    [[maybe_unused]] ssize_t n = write(exec[1], &e, sizeof e);
    _exit(127);
  }
  // The parent must drop its write ends: otherwise the read from `exec` below would never see the
  // end of the stream, nor would Drain.
  close(out[1]), close(err[1]), close(exec[1]);
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(out[0]), close(err[0]), close(exec[0]);
    return false;
  }
  setpgid(pid, pid);  // also from this side, so a kill right away finds the group
  int childErrno = 0;
  ssize_t n;
  do n = read(exec[0], &childErrno, sizeof childErrno);
  while (n < 0 && errno == EINTR);
  close(exec[0]);
  // A full int means execv failed. The child is exiting by itself, so it is reaped here and never
  // enters the pool.
  if (n == sizeof childErrno) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(out[0]), close(err[0]);
    error = argv[0] + ": " + std::strerror(childErrno);
    return false;
  }
  r.pid = pid;
  r.fd[0] = out[0];
  r.fd[1] = err[0];
  // Lets Drain empty a pipe and return, where a blocking read would stall the whole pool on one
  // quiet child.
  for (int fd : r.fd) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return true;
}

// Reads what the stream has now; closes it at its end.
void Drain(Running& r, int which, std::size_t maxOutput) {
  char buffer[16384];
  while (r.fd[which] >= 0) {
    ssize_t n = read(r.fd[which], buffer, sizeof buffer);
    if (n > 0) {
      std::string& text = r.text[which];
      // A chunk is added whole, so the text can pass the limit by just under one buffer. Once
      // stdout is at the limit, later data is read and dropped.
      if (text.size() < maxOutput) text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() < maxOutput) continue;
      if (which == 1) {
        // Warnings: only the last ones matter, and they are no reason to stop.
        text.erase(0, text.size() - maxOutput / 2);
      } else if (!r.killed) {
        KillChild(r.pid);
        r.killed = true;
        r.killKind = ChildOutcome::Kind::TooMuchOutput;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    CloseFd(r.fd[which]);  // end of the stream, or an error
  }
}

ChildOutcome Finish(Running& r, double now) {
  ChildOutcome o;
  o.out = std::move(r.text[0]);
  o.err = std::move(r.text[1]);
  o.seconds = now - r.start;
  // Tested first because our own SIGKILL would otherwise show up as a crash with signal 9.
  if (r.killed) {
    o.kind = r.killKind;
  } else if (WIFSIGNALED(r.status)) {
    o.kind = ChildOutcome::Kind::Signaled;
    o.code = WTERMSIG(r.status);
  } else {
    o.kind = ChildOutcome::Kind::Exited;
    o.code = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
  }
  return o;
}

// The last line that isn't blank, cut to 300 characters plus "...": "a\nb\n\n" gives "b".
std::string LastLine(const std::string& text) {
  const std::string::size_type end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  const std::string::size_type newline = text.rfind('\n', end);
  const std::string::size_type start = newline == std::string::npos ? 0 : newline + 1;
  const std::size_t length = end + 1 - start;
  std::string line(text, start, std::min<std::size_t>(length, 300));
  if (length > 300) line += "...";
  return line;
}

std::string ShortNumber(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

std::string DescribeFailure(const ChildOutcome& o, double timeoutSeconds) {
  switch (o.kind) {
    case ChildOutcome::Kind::Exited: {
      if (o.code == 0) return "";
      std::string line = LastLine(o.err);
      return "exit status " + std::to_string(o.code) + (line.empty() ? "" : ": " + line);
    }
    case ChildOutcome::Kind::Signaled: {
      // Null for a number without a known abbreviation, in which case only the number is shown.
      const char* abbrev = sigabbrev_np(o.code);
      return "crashed (signal " + std::to_string(o.code) + (abbrev ? std::string(", SIG") + abbrev : "") +
             ")";
    }
    case ChildOutcome::Kind::TimedOut:
      return "killed after " + ShortNumber(timeoutSeconds) + " s (wall-clock limit)";
    case ChildOutcome::Kind::TooMuchOutput:
      return "killed: it wrote too much output";
    case ChildOutcome::Kind::SpawnFailed:
      return "could not start: " + o.err;
  }
  return "unknown failure";
}

bool RunChildren(const std::vector<std::vector<std::string>>& commands, const ChildPoolOptions& options,
                 const std::function<void(std::size_t, ChildOutcome&&)>& onDone) {
  const std::size_t jobs = options.jobs < 1 ? 1 : static_cast<std::size_t>(options.jobs);
  std::vector<Running> running;
  std::size_t next = 0, done = 0;
  double lastTick = 0;
  auto tick = [&](bool force) {
    double now = Now();
    if (options.onTick && (force || now - lastTick >= 0.1)) {
      lastTick = now;
      options.onTick(done);
    }
  };
  while (next < commands.size() || !running.empty()) {
    if (options.stop && *options.stop) {
      // All are killed before the first wait, so they die side by side. None of them is reported
      // to onDone.
      for (Running& r : running)
        if (!r.reaped) KillChild(r.pid);
      for (Running& r : running) {
        CloseFd(r.fd[0]), CloseFd(r.fd[1]);
        while (!r.reaped && waitpid(r.pid, &r.status, 0) < 0 && errno == EINTR) {
        }
      }
      return false;
    }
    while (running.size() < jobs && next < commands.size()) {
      const std::size_t i = next++;
      if (options.beforeStart) options.beforeStart(i);
      Running r;
      std::string error;
      r.start = Now();
      // A failed start is reported at once and takes no slot, so the loop goes on to the next
      // command.
      if (!Spawn(commands[i], r, error)) {
        ChildOutcome o;
        o.kind = ChildOutcome::Kind::SpawnFailed;
        o.err = error;
        onDone(i, std::move(o));
        ++done;
        tick(true);
        continue;
      }
      r.index = i;
      running.push_back(std::move(r));
    }

    std::vector<pollfd> fds;
    // Parallel to `fds`: which child and stream each entry belongs to. The indexes hold because
    // `running` does not change until the draining is done.
    std::vector<std::pair<std::size_t, int>> owners;
    for (std::size_t k = 0; k < running.size(); ++k)
      for (int w = 0; w < 2; ++w)
        if (running[k].fd[w] >= 0) {
          fds.push_back({running[k].fd[w], POLLIN, 0});
          owners.emplace_back(k, w);
        }
    // Children whose streams are closed but who have not exited yet are
    // looked at again soon; otherwise poll wakes on output or an exit.
    const int waitMs = fds.size() < 2 * running.size() ? 5 : 100;
    // A signal makes poll return -1, which skips the draining and soon brings the loop back to the
    // stop check. A hang-up also sets revents, and Drain then closes that stream.
    if (poll(fds.data(), fds.size(), waitMs) > 0)
      for (std::size_t f = 0; f < fds.size(); ++f)
        if (fds[f].revents) Drain(running[owners[f].first], owners[f].second, options.maxOutput);

    const double now = Now();
    for (std::size_t k = 0; k < running.size();) {
      Running& r = running[k];
      if (!r.reaped && waitpid(r.pid, &r.status, WNOHANG) == r.pid) r.reaped = true;
      // The kill only marks the child; it stays in the list until waitpid reports its end, usually
      // on a later pass.
      if (!r.reaped && !r.killed && now - r.start > options.timeoutSeconds) {
        KillChild(r.pid);
        r.killed = true;
        r.killKind = ChildOutcome::Kind::TimedOut;
      }
      if (!r.reaped) {
        ++k;
        continue;
      }
      // What it wrote before it exited is still in the pipes; a process it
      // left behind may hold them open, so read what is there and close.
      for (int w = 0; w < 2; ++w) {
        Drain(r, w, options.maxOutput);
        CloseFd(r.fd[w]);
      }
      // Index and outcome are taken out before the erase, which invalidates `r`. The next child
      // moves into slot k, so k is not advanced.
      const std::size_t index = r.index;
      ChildOutcome o = Finish(r, now);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      onDone(index, std::move(o));
      ++done;
      tick(true);
    }
    tick(false);
  }
  // Says only that every command was dealt with; failed ones are told apart by their outcomes.
  return true;
}
