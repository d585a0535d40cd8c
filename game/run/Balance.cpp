// The balance command: plays a grid of runs (maps x vehicles x characters x
// forces x seeds), each in its own worker process, and writes one CSV row per
// run and a summary. See the README's "Balance report".
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "game/core/CommandLine.h"
#include "game/run/BalanceTable.h"
#include "game/run/BalanceWorkers.h"
#include "game/run/ScratchDataDir.h"
#include "game/run/SimulateRun.h"

namespace {

// The handler stores to this, and RunBalance reads it through pool.stop and again for the exit
// status. It is a volatile sig_atomic_t because that is the type the language lets a signal
// handler write; 0 means no signal came.
volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int signal) { gStopSignal = signal; }

// SIGINT, SIGTERM and SIGHUP stop the grid while this lives: the running
// children are killed and what finished is written out.
class StopSignals {
 public:
  StopSignals() {
    // Forgets a signal caught by an earlier instance, which would otherwise be taken for one sent
    // to this grid.
    gStopSignal = 0;
    // The empty braces leave sa_flags at 0, so SA_RESTART is off: a blocking system call that a
    // signal interrupts may return with EINTR instead of going on sleeping.
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &old_[i]);
  }
  ~StopSignals() {
    // Puts back the handlers saved by the constructor, so a signal that comes after the grid acts
    // as it did before it.
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }
  // A copy would put the old handlers back a second time, the first time while the other object
  // still counts on its own.
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[3]{};
};

// Status 2 stands for bad arguments; callers pass 1 when the arguments were fine but the work
// could not be done.
int Fail(const std::string& message, int status = 2) {
  std::fprintf(stderr, "tumblewreck balance: %s\n", message.c_str());
  return status;
}

std::string Duration(double seconds) {
  // Progress passes NAN while no rate is known yet, and llround has no defined result for it.
  if (!std::isfinite(seconds) || seconds < 0) return "?";
  long long s = std::llround(seconds);
  char buffer[32];
  // Rounding comes first, so 59.6 s shows as 1:00 and not 0:60. From an hour on the hours are
  // split off: 3725 s gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so 1:02:05.
  if (s >= 3600)
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", s / 60, s % 60);
  return buffer;
}

// to_chars without a precision gives the shortest text that reads back as the same double, so a
// worker gets exactly the limit parsed here. std::to_string, the fallback, would cut it to six
// decimals.
std::string ShortDecimal(double v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

// Runs done, runs per second and time left: a bar redrawn in place on a
// terminal, a plain line every 10 s otherwise.
class Progress {
 public:
  // lastLine_ begins at the start time, so without a terminal the first line comes only after 10
  // s. The terminal test looks at descriptor 2 because the progress goes to stderr.
  Progress(std::size_t total, double start)
      : total_(total), start_(start), tty_(isatty(2) == 1), lastLine_(start) {}

  void Show(std::size_t done, std::size_t failed, double now, bool final) {
    // The final call passes both limits, so the closing state is drawn however recent the last one
    // was.
    if (!tty_ && !final && now - lastLine_ < 10) return;
    if (tty_ && !final && now - lastLine_ < 0.2) return;
    lastLine_ = now;
    const double elapsed = now - start_;
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    // With 50 of 200 runs done in 25 s the rate is 2 runs/s and 150 / 2 = 75 s are left, shown as
    // 1:15. Before the first run is done the rate is 0, and NAN makes Duration print "?" instead
    // of dividing by zero.
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : NAN;
    char text[256];
    std::snprintf(text, sizeof text, "%zu/%zu runs  %.1f runs/s  %s left%s", done, total_, rate,
                  Duration(left).c_str(), failed ? ("  " + std::to_string(failed) + " failed").c_str() : "");
    if (tty_) {
      const int width = 30;
      // Multiplying before dividing keeps the integer fraction: 30 * 50 / 200 gives 7 of 30 marks.
      // An empty grid shows a full bar and avoids the division by zero.
      const int filled = total_ ? static_cast<int>(width * done / total_) : width;
      std::string bar(static_cast<std::size_t>(filled), '#');
      bar.resize(width, '-');
      // The carriage return goes back to the start of the line and the escape sequence erases to
      // its end, so a shorter text leaves nothing of a longer one. The line break comes only with
      // the last draw, which leaves the bar standing.
      std::fprintf(stderr, "\rbalance [%s] %s\x1b[K%s", bar.c_str(), text, final ? "\n" : "");
    } else if (!final) {
      // Without a terminal the final call prints nothing, since RunBalance writes a closing line
      // of its own.
      std::fprintf(stderr, "balance: %s\n", text);
    }
    std::fflush(stderr);
  }

 private:
  std::size_t total_;
  double start_;
  bool tty_;
  double lastLine_;
};

// The steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// differences between two calls mean anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// IDs and names of a catalog ("Data/Map", key of the name); empty when it
// cannot be read.
std::vector<std::pair<int, std::string>> CatalogItems(const std::string& path, const char* nameKey) {
  std::vector<std::pair<int, std::string>> items;
  std::optional<engine::Json> json = engine::resources::LoadJson(path);
  if (!json || !json->is_array()) return items;
  for (const engine::Json& record : *json) {
    // A record without a whole-number ID is skipped, while one whose name is missing or not text
    // keeps its ID with an empty name.
    if (!record.is_object() || !record.contains("ID") || !record["ID"].is_number_integer()) continue;
    const engine::Json& name = record.contains(nameKey) ? record[nameKey] : engine::Json();
    items.emplace_back(record["ID"].get<int>(), name.is_string() ? name.get<std::string>() : "");
  }
  return items;
}

// Reads an ID list flag, or takes every catalog ID; each ID must be in the catalog.
bool IdFlag(const CommandArgs& args, const char* flag, const char* what,
            const std::vector<std::pair<int, std::string>>& catalog, const std::vector<int>& defaults,
            std::vector<int>& out, std::string& error) {
  auto it = args.values.find(flag);
  if (it == args.values.end()) {
    // Defaults are taken as they are; the catalog lookup below is for IDs given in the flag.
    out = defaults;
    return true;
  }
  if (!ParseIdList(it->second, out, error)) {
    error = std::string("--") + flag + ": " + error;
    return false;
  }
  for (int id : out) {
    bool found = false;
    for (auto& item : catalog) found |= item.first == id;
    if (!found) {
      error = std::string("--") + flag + ": no " + what + " " + std::to_string(id) + " in the catalog";
      return false;
    }
  }
  if (out.empty()) error = std::string("--") + flag + " needs at least one ID";
  return !out.empty();
}

// On Linux /proc/self/exe names the running binary whatever the working directory or the way it
// was called, so the workers are the same program as this one. The path from the command line is
// only the fallback.
std::string ExecutablePath(const CommandArgs& args) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
  return std::filesystem::absolute(args.options.executablePath, ec).string();
}

// Turns what a worker left behind into a row. A failure of the process itself is settled first and
// its output is then not parsed, so a row with an error carries no fields.
BalanceRow RowOf(const BalanceRun& run, ChildOutcome&& outcome, double timeoutSeconds) {
  BalanceRow row;
  row.run = run;
  row.error = DescribeFailure(outcome, timeoutSeconds);
  if (!row.error.empty()) return row;
  std::string error;
  if (!FlattenJsonObject(outcome.out, row.fields, error)) {
    row.fields.clear();
    row.error = "bad output: " + error;
  }
  return row;
}

// Writes a file of the report; on failure says so and keeps the text in the
// temporary folder instead, so a long grid is never lost.
bool WriteReportFile(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = engine::paths::Join(dir, name);
  if (engine::resources::WriteFileAtomic(path, text)) return true;
  std::error_code ec;
  // The process ID keeps two grids from overwriting each other's rescued files, and the name keeps
  // the CSV and the summary apart.
  const std::string rescue = (std::filesystem::temp_directory_path(ec) /
                              ("tumblewreck-balance-" + std::to_string(getpid()) + "-" + name))
                                 .string();
  const bool saved = engine::resources::WriteFileAtomic(rescue, text);
  std::fprintf(stderr, "tumblewreck balance: cannot write %s (%s)%s\n", path.c_str(), std::strerror(errno),
               saved ? ("; kept it as " + rescue).c_str() : "");
  // A rescued file still counts as a failure, so the exit status shows that the asked-for folder
  // lacks it.
  return false;
}

// Settles the flags, the catalogs and the output folder before the first worker starts, so that a
// mistake shows at once and not after a long grid. Whatever finished is written even when a signal
// stopped the grid. The result is 2 for bad arguments, 1 for failed work and 128 plus the signal
// number after a stop.
int RunBalance(const CommandArgs& args) {
  // ---- The grid ----
  if (!args.values.count("out")) return Fail("--out DIR is needed: the folder for runs.csv and summary.json");
  const std::string outDir = args.values.at("out");
  if (!args.options.contentDir.empty()) {
    // The given folder comes first; of the default roots only those with "generated" in their path
    // are kept behind it.
    std::vector<std::string> roots{args.options.contentDir};
    for (auto& r : engine::paths::DefaultContentRoots(args.options.executablePath))
      if (r != args.options.contentDir && r.find("generated") != std::string::npos) roots.push_back(r);
    engine::paths::SetContentRoots(roots);
  } else {
    engine::paths::SetContentRoots(engine::paths::DefaultContentRoots(args.options.executablePath));
  }
  const auto mapCatalog = CatalogItems("Data/Map", "LevelName");
  const auto vehicleCatalog = CatalogItems("Data/VehicleShop", "NameVehicle");
  const auto characterCatalog = CatalogItems("Data/StickShop", "NameDoll");
  if (mapCatalog.empty() || vehicleCatalog.empty() || characterCatalog.empty())
    return Fail(
        "the map, vehicle and character catalogs (Data/Map, Data/VehicleShop, Data/StickShop) could not "
        "be read; check the content folder",
        1);
  std::vector<int> allMaps, allVehicles;
  for (auto& item : mapCatalog) allMaps.push_back(item.first);
  for (auto& item : vehicleCatalog) allVehicles.push_back(item.first);

  std::string error;
  std::vector<int> maps, vehicles, characters;
  std::vector<std::string> forces;
  if (!IdFlag(args, "maps", "map", mapCatalog, allMaps, maps, error) ||
      !IdFlag(args, "vehicles", "vehicle", vehicleCatalog, allVehicles, vehicles, error) ||
      !IdFlag(args, "characters", "character", characterCatalog, {1}, characters, error))
    return Fail(error);
  if (!ParseForceList(args.values.count("forces") ? args.values.at("forces") : "0.2,0.6,1.0", forces, error))
    return Fail("--forces: " + error);
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of one job.
  int seeds = 20, jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  double maxSeconds = 60, timeout = 120;
  if (auto it = args.values.find("seeds");
      it != args.values.end() && (!ParseFlagValue(it->second, seeds) || seeds < 1 || seeds > 100000))
    return Fail("--seeds needs a number of seeds from 1 to 100000, got '" + it->second + "'");
  if (auto it = args.values.find("jobs");
      it != args.values.end() && (!ParseFlagValue(it->second, jobs) || jobs < 1 || jobs > 512))
    return Fail("--jobs needs a number of worker processes from 1 to 512, got '" + it->second + "'");
  if (auto it = args.values.find("max-seconds"); it != args.values.end()) {
    // The value is tried in an otherwise default request, so CheckSimulateRequest sets the limits
    // and they are not repeated here.
    SimulateRequest probe;
    if (!ParseFlagValue(it->second, probe.maxSeconds) || !CheckSimulateRequest(probe).empty())
      return Fail("--max-seconds needs a number of game seconds above 0, got '" + it->second + "'");
    maxSeconds = probe.maxSeconds;
  }
  // Written as !(timeout > 0) so that NaN, for which each comparison is false, is turned down as
  // well.
  if (auto it = args.values.find("timeout");
      it != args.values.end() && (!ParseFlagValue(it->second, timeout) || !(timeout > 0) || timeout > 86400))
    return Fail("--timeout needs a number of wall-clock seconds above 0, got '" + it->second + "'");
  const std::uint64_t firstSeed = args.options.seedGiven ? args.options.seed : 1;
  const std::vector<BalanceRun> grid = MakeBalanceGrid(maps, vehicles, characters, forces, seeds, firstSeed);

  // ---- Where it goes ----
  if (!engine::paths::MakeDirs(outDir)) return Fail("cannot create the folder " + outDir, 1);
  // A small trial file shows now whether the folder can be written, instead of after the last run.
  const std::string probe = engine::paths::Join(outDir, ".balance-write-check");
  if (!engine::resources::WriteFileAtomic(probe, "ok\n"))
    return Fail("cannot write into " + outDir + " (" + std::strerror(errno) + ")", 1);
  std::error_code ignored;
  std::filesystem::remove(probe, ignored);

  // ---- The runs ----
  ScratchDataDir scratch("balance");
  const std::string exe = ExecutablePath(args);
  // grid, commands, runDirs and rows share one index: entry i of each belongs to the same run. The
  // callback below relies on it.
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> runDirs;  // each run's private data folder, removed once it is read
  runDirs.reserve(grid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const BalanceRun& r = grid[i];
    // The force goes over as the grid's own text and the time limit as its shortest exact text, so
    // the worker's input matches what the report records. The last element also enters the run's
    // folder in runDirs, where the callback finds it for removal.
    std::vector<std::string> c = {
        exe,
        "simulate",
        "--map",
        std::to_string(r.map),
        "--vehicle",
        std::to_string(r.vehicle),
        "--character",
        std::to_string(r.character),
        "--pose",
        std::to_string(r.pose),
        "--force",
        r.force,
        "--seed",
        std::to_string(r.seed),
        "--max-seconds",
        ShortDecimal(maxSeconds),
        "--data-dir",
        runDirs.emplace_back(engine::paths::Join(scratch.Path(), std::to_string(i)))};
    // The content roots set above hold for this process only, so each worker has to be told the
    // folder again.
    if (!args.options.contentDir.empty()) c.insert(c.end(), {"--content-dir", args.options.contentDir});
    commands.push_back(std::move(c));
  }

  // An empty entry is a run that never reported back, which is different from a run that failed:
  // that one has a row with an error.
  std::vector<std::optional<BalanceRow>> rows(grid.size());
  std::size_t failed = 0;
  const double start = Now();
  Progress progress(grid.size(), start);
  std::fprintf(stderr,
               "balance: %zu runs (%zu maps, %zu vehicles, %zu characters, %zu forces, %d seeds), %d jobs\n",
               grid.size(), maps.size(), vehicles.size(), characters.size(), forces.size(), seeds, jobs);
  std::size_t doneCount = 0;
  bool complete = false;
  {
    // The handlers last only for this block. By the time the files are written they are gone
    // again.
    StopSignals signals;
    ChildPoolOptions pool;
    pool.jobs = jobs;
    pool.timeoutSeconds = timeout;
    pool.stop = &gStopSignal;
    pool.onTick = [&](std::size_t done) { progress.Show(done, failed, Now(), false); };
    // Storing by index keeps the rows in grid order whatever order the runs finish in. Both
    // callbacks hold references to locals declared outside the block, so these live as long as the
    // pool needs them.
    complete = RunChildren(commands, pool, [&](std::size_t i, ChildOutcome&& outcome) {
      rows[i] = RowOf(grid[i], std::move(outcome), timeout);
      failed += !rows[i]->error.empty();
      ++doneCount;
      std::error_code ec;
      // Removing each folder as soon as its row is made keeps the disk use from growing with the
      // grid. The error code makes a failed removal harmless instead of throwing out of the
      // callback.
      std::filesystem::remove_all(runDirs[i], ec);  // the run's own data folder, nothing else
    });
  }
  const double wall = Now() - start;
  progress.Show(doneCount, failed, Now(), true);

  // ---- The files ----
  std::vector<BalanceRow> finished;
  // Leaves out the runs that never finished and keeps the rest in grid order. The rows are moved
  // out, so the entries of the old vector must not be read after this.
  for (auto& r : rows)
    if (r) finished.push_back(std::move(*r));
  BalanceNames names;
  for (auto& [id, name] : mapCatalog) names.maps[id] = name;
  for (auto& [id, name] : vehicleCatalog) names.vehicles[id] = name;
  for (auto& [id, name] : characterCatalog) names.characters[id] = name;
  engine::Json summary = BalanceSummary(finished, names);
  summary["complete"] = complete;
  summary["runs_total"] = grid.size();
  summary["runs_done"] = finished.size();
  summary["runs_failed"] = failed;
  summary["grid"] = {{"maps", maps},     {"vehicles", vehicles},     {"characters", characters},
                     {"forces", forces}, {"seeds", seeds},           {"first_seed", firstSeed},
                     {"pose", 0},        {"max_seconds", maxSeconds}};
  // Times and rates are rounded to two decimals, so 12.346 becomes 12.35; the test avoids a
  // division by zero.
  summary["timing"] = {{"jobs", jobs},
                       {"wall_seconds", std::round(wall * 100) / 100},
                       {"runs_per_second", wall > 0 ? std::round(finished.size() / wall * 100) / 100 : 0.0}};
  // Each write has its own statement, so a failed CSV does not keep the summary from being
  // written.
  const bool wroteCsv = WriteReportFile(outDir, "runs.csv", BalanceCsv(finished));
  const bool wroteSummary = WriteReportFile(outDir, "summary.json", summary.dump(2) + "\n");

  std::fprintf(stderr, "balance: %zu of %zu runs in %s (%.1f runs/s, %d jobs), %zu failed; %s %s\n",
               finished.size(), grid.size(), Duration(wall).c_str(),
               wall > 0 ? static_cast<double>(finished.size()) / wall : 0.0, jobs, failed,
               wroteCsv && wroteSummary ? "wrote" : "could not write all of", outDir.c_str());
  if (!complete) {
    std::fprintf(stderr, "balance: stopped by signal %d; the files hold the %zu runs that finished\n",
                 static_cast<int>(gStopSignal), finished.size());
    // The shell's convention for a process ended by a signal: SIGINT is 2, so it gives 130.
    return 128 + static_cast<int>(gStopSignal);
  }
  if (!wroteCsv || !wroteSummary) return 1;
  // Single failures leave the status at 0 and are found in the error column; only a grid without
  // one good run counts as failed.
  if (!grid.empty() && failed == grid.size()) return Fail("every run failed; see the error column", 1);
  return 0;
}

}  // namespace

// The names in the second list are the ones RunBalance looks up in args.values, so a new flag has
// to be added in both places. The seed and the content folder come through args.options instead.
TW_REGISTER_COMMAND(
    kBalanceCommand,
    CommandInfo{
        "balance",
        "play a grid of runs in worker processes; write runs.csv and summary.json for the balance report",
        {"--out DIR            folder for runs.csv and summary.json (needed)",
         "--maps LIST          map IDs, e.g. 1,3,5-7 (default: every map of the catalog)",
         "--vehicles LIST      vehicle IDs, 0 for none (default: every vehicle, 0 included)",
         "--characters LIST    character IDs (default 1)",
         "--forces LIST        force bar values, 0..1 (default 0.2,0.6,1.0)",
         "--seeds N            seeds per cell, from --seed S on (default 20, from 1)",
         "--jobs N             worker processes at a time (default: every core)",
         "--max-seconds T      game seconds before a run gives up (default 60)",
         "--timeout S          wall-clock seconds before a worker is killed (default 120)"},
        {"out", "maps", "vehicles", "characters", "forces", "seeds", "jobs", "max-seconds", "timeout"},
        {},
        RunBalance})
