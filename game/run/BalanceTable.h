#pragma once
// The table side of the balance command: the grid of runs it plays, the runs'
// JSON flattened into CSV columns, and the summary of the whole table. Pure
// functions of their inputs, so the same grid gives byte-identical files.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

// One cell of the grid: the inputs of one run.
struct BalanceRun {
  int map = 1;
  int vehicle = 0;
  int character = 1;
  int pose = 0;
  std::string force = "1";  // as passed to the run (shortest decimal text)
  std::uint64_t seed = 1;
};

// "1,3,7-9" -> {1, 3, 7, 8, 9}: whole numbers and ascending ranges, in the
// order given, duplicates dropped. False with `error` set on anything else.
bool ParseIdList(const std::string& text, std::vector<int>& out, std::string& error);
// "0.2,0.6,1" -> {"0.2", "0.6", "1"}: numbers from 0 to 1, each rewritten as
// its shortest decimal text, duplicates dropped.
bool ParseForceList(const std::string& text, std::vector<std::string>& out, std::string& error);

// Every combination, ordered by map, then vehicle, character, force, seed;
// seeds run from `firstSeed` to `firstSeed + seeds - 1`.
std::vector<BalanceRun> MakeBalanceGrid(const std::vector<int>& maps, const std::vector<int>& vehicles,
                                        const std::vector<int>& characters,
                                        const std::vector<std::string>& forces, int seeds,
                                        std::uint64_t firstSeed = 1, int pose = 0);

// A JSON object flattened to text fields: nested objects become "outer.inner"
// names, lists their elements joined with ';' (an element that is itself a
// list or object is written as compact JSON), numbers keep the exact text of
// the input, true/false stay as written, null is empty.
using FlatRecord = std::map<std::string, std::string>;
bool FlattenJsonObject(const std::string& text, FlatRecord& out, std::string& error);

// The outcome of one run: its fields, or an error (crash, hang, bad output).
struct BalanceRow {
  BalanceRun run;
  FlatRecord fields;  // empty when the run failed
  std::string error;  // empty when the run gave a result
};

// Columns: the grid's inputs (map, vehicle, character, pose, force, seed),
// then every field any row has, sorted by name, then coins_run (what the end
// panel pays for the score of an ordinary run), coins_best_run (what it pays
// when the run sets a new best) and error. A field whose name is one of those
// columns is written as "json.<name>".
std::vector<std::string> BalanceColumns(const std::vector<BalanceRow>& rows);
// The CSV text: a header line and one line per row, in the rows' order;
// fields holding a comma, quote or line break are quoted.
std::string BalanceCsv(const std::vector<BalanceRow>& rows);

// Names of the catalog items, for the summary (missing ones stay unnamed).
struct BalanceNames {
  std::map<int, std::string> maps, vehicles, characters;
};

// Numbers a run is judged by, read from its fields (nullopt when absent or not a number).
std::optional<double> RowNumber(const BalanceRow& row, const std::string& field);

// The p-quantile (0..1) of sorted values, interpolated linearly between the
// two nearest ranks; nullopt for no values.
std::optional<double> Quantile(const std::vector<double>& sorted, double p);

// Game seconds after which a run counts as long, for the outlier list.
constexpr double kLongRunSeconds = 30;
// How far a body may end below the floor the figure started on (simulate's
// "sunk", m) before the run counts as one that lost a body through it: more
// than the largest wheel or panel is thick.
constexpr double kSunkMetres = 1;

// The summary: per map, vehicle, force and character the count of runs,
// failed runs, the share that ended, the median, 10th and 90th percentile of
// the score, the median end time and the median coins, plus the outliers
// (failed runs, runs that did not end, ran longer than kLongRunSeconds,
// scored above the 99.9th percentile of all scores, or left a body more than
// kSunkMetres below the floor) with the reasons of each.
engine::Json BalanceSummary(const std::vector<BalanceRow>& rows, const BalanceNames& names);
