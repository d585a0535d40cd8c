// The balance command's parts: the end panel's coin formula, the grid flags,
// the runs' JSON flattened into CSV, the summary, and the worker processes
// (crashes, hangs, floods, stops).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/run/BalanceTable.h"
#include "game/run/BalanceWorkers.h"
#include "game/run/RunCoins.h"

namespace {

// Checks the balance tooling piece by piece: the coin formula, the grid flags and their order, a
// run's JSON flattened into fields, the CSV table and summary made from such rows, and the pool of
// child processes. The plain functions get small tables with results worked out by hand. Row
// builds its rows through FlattenJsonObject, so the CSV and summary cases depend on that step too.
// The process cases start real shell commands through RunChildren and judge what its callback
// delivers, so they need /bin/sh and take real time.
TEST(RunCoins, PaysTheEndPanelsCoinsForAScore) {
  struct Case {
    int score;
    bool best;
    int coins;
  };
  // A coin is paid per full 35 points, and a best adds one per full 100. When that total passes
  // 500 it is replaced by score / 400 + 500, which gives the same with or without a best. A
  // negative score pays by its size, so -70 gives 2.
  for (const Case& c : {
           Case{34, false, 0},                     // below one coin
           Case{35, false, 1},                     // the first coin
           Case{10000, true, 385},                 // 285 + 100 for the best
           Case{20000, true, 550},                 // 571 + 200 > 500: 20000 / 400 + 500
           Case{20000, false, 550},                // 571 > 500 without a best too
           Case{17534, false, 500},                // 500 is not above 500: kept
           Case{17535, false, 543},                // 501: the flat rate takes over (a jump)
           Case{349, true, 12},                    // 9 + trunc(3.49)
           Case{0, true, 0}, Case{-70, false, 2},  // magnitudes
       }) {
    EXPECT_EQ(RunCoins(c.score, c.best), c.coins) << c.score << (c.best ? " best" : "");
  }
}

TEST(BalanceFlags, IdAndForceListsParseOrSayWhatIsWrong) {
  struct IdCase {
    const char* text;
    std::vector<int> ids;  // empty: refused
  };
  // Ranges include both ends, and a repeated id keeps its first place: "2,2,1-3" gives 2, 1, 3.
  // Reversed, open-ended and huge ranges are refused whole. An empty expected list stands for a
  // refusal, so no accepted text may expect one.
  for (const IdCase& c : {IdCase{"1,3,7-9", {1, 3, 7, 8, 9}}, IdCase{"2,2,1-3", {2, 1, 3}}, IdCase{"0", {0}},
                          IdCase{"", {}}, IdCase{"a", {}}, IdCase{"3-1", {}}, IdCase{"1,,2", {}},
                          IdCase{"1-", {}}, IdCase{"1.5", {}}, IdCase{"0-999999999", {}}}) {
    std::vector<int> ids;
    std::string error;
    const bool ok = ParseIdList(c.text, ids, error);
    EXPECT_EQ(ok, !c.ids.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(ids, c.ids) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
  struct ForceCase {
    const char* text;
    std::vector<std::string> forces;  // empty: refused
  };
  // Forces stay text but are brought to their shortest form, so 1.0 becomes "1" and 1.00 after 1
  // is dropped as a duplicate. Values outside 0..1 and text that is not fully a number are
  // refused.
  for (const ForceCase& c :
       {ForceCase{"0.2,0.6,1.0", {"0.2", "0.6", "1"}}, ForceCase{"0,1,1.00", {"0", "1"}},
        ForceCase{"0.25", {"0.25"}}, ForceCase{"1.5", {}}, ForceCase{"-0.1", {}}, ForceCase{"nan", {}},
        ForceCase{"abc", {}}, ForceCase{"", {}}, ForceCase{"0.5x", {}}}) {
    std::vector<std::string> forces;
    std::string error;
    const bool ok = ParseForceList(c.text, forces, error);
    EXPECT_EQ(ok, !c.forces.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(forces, c.forces) << c.text;
    }
  }
}

TEST(BalanceFlags, TheGridRunsMapsThenVehiclesCharactersForcesAndSeeds) {
  // 2 maps * 2 vehicles * 1 character * 2 forces * 3 seeds = 24 runs. Seeds change fastest,
  // counting up from 10, so the force changes at index 3, the vehicle at 6 and the map at 12. Maps
  // keep the order given, 4 before 2.
  auto grid = MakeBalanceGrid({4, 2}, {0, 7}, {1}, {"0.2", "1"}, 3, 10);
  ASSERT_EQ(grid.size(), 24u);
  EXPECT_EQ(grid[0].map, 4);
  EXPECT_EQ(grid[0].seed, 10u);
  EXPECT_EQ(grid[2].seed, 12u);
  EXPECT_EQ(grid[3].force, "1");
  EXPECT_EQ(grid[6].vehicle, 7);
  EXPECT_EQ(grid[12].map, 2);
}

TEST(BalanceJson, FlatteningKeepsTheNumbersTextNestsNamesAndJoinsLists) {
  FlatRecord f;
  std::string error;
  ASSERT_TRUE(FlattenJsonObject(R"({"score": 12, "t": 1.50, "big": 1e3, "neg": -0.0, "ok": true,
        "none": null, "name": "a,b", "scores": {"Air": 3, "deep": {"x": 0.1}},
        "torn": ["spine2", "hand_l"], "mixed": [1, 2.50, {"k": [1]}], "empty": []})",
                                f, error))
      << error;
  // Numbers keep the spelling of the input, such as 1.50 and 1e3, so they cannot have gone through
  // a double and back. Nested names are joined with dots and list items with semicolons; an object
  // inside a list is written as compact JSON. Null and an empty list both become empty text.
  const FlatRecord expected = {{"score", "12"},
                               {"t", "1.50"},
                               {"big", "1e3"},
                               {"neg", "-0.0"},
                               {"ok", "true"},
                               {"none", ""},
                               {"name", "a,b"},
                               {"scores.Air", "3"},
                               {"scores.deep.x", "0.1"},
                               {"torn", "spine2;hand_l"},
                               {"mixed", "1;2.50;{\"k\":[1]}"},
                               {"empty", ""}};
  EXPECT_EQ(f, expected);

  // Nothing but one complete object is accepted: a list, a bare number, cut-off input or text
  // after the closing brace fails with a message.
  for (const char* bad : {"", "not json", "[1, 2]", "3", R"({"a": 1} trailing)", R"({"a": )"}) {
    EXPECT_FALSE(FlattenJsonObject(bad, f, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// Character 1 and pose 0 are the same in every row. Empty json leaves the fields empty, as for a
// run that failed before it reported.
BalanceRow Row(int map, int vehicle, const std::string& force, int seed, const std::string& json,
               const std::string& error = "") {
  BalanceRow r;
  r.run = {map, vehicle, 1, 0, force, static_cast<std::uint64_t>(seed)};
  if (!json.empty()) {
    std::string e;
    EXPECT_TRUE(FlattenJsonObject(json, r.fields, e)) << e;
  }
  r.error = error;
  return r;
}

TEST(BalanceCsv, ColumnsAreTheInputsEveryFieldSortedThenCoinsAndError) {
  const std::vector<BalanceRow> rows = {
      Row(1, 0, "0.2", 1, R"({"score": 700, "ended": true, "z": "say \"hi\", then\ngo"})"),
      Row(1, 5, "1", 2, R"({"score": 35, "a": 1, "map": 99})"),
      Row(2, 0, "1", 1, "", "crashed (signal 11, SIGSEGV)"),
      Row(2, 5, "1", 2, R"({"ended": false})"),
  };
  // The fields are the sorted union over all rows. The second row's own "map" collides with the
  // input column and is therefore listed as "json.map", leaving the input intact.
  const std::vector<std::string> columns = {"map",  "vehicle",   "character",      "pose",     "force",
                                            "seed", "a",         "ended",          "json.map", "score",
                                            "z",    "coins_run", "coins_best_run", "error"};
  EXPECT_EQ(BalanceColumns(rows), columns);
  const std::string csv = BalanceCsv(rows);
  // A field that a row lacks stays empty. Score 700 gives 700 / 35 = 20 coins, or 27 as a best;
  // rows without a score get no coins rather than 0. Text holding a comma, quote or line break is
  // quoted with inner quotes doubled, so the first record spans two lines.
  const std::string expected =
      "map,vehicle,character,pose,force,seed,a,ended,json.map,score,z,coins_run,coins_best_run,error\n"
      "1,0,1,0,0.2,1,,true,,700,\"say \"\"hi\"\", then\ngo\",20,27,\n"
      "1,5,1,0,1,2,1,,99,35,,1,1,\n"
      "2,0,1,0,1,1,,,,,,,,\"crashed (signal 11, SIGSEGV)\"\n"
      "2,5,1,0,1,2,,false,,,,,,\n";
  EXPECT_EQ(csv, expected);
}

TEST(BalanceSummary, QuantilesInterpolateBetweenRanks) {
  // No values means no result, not 0.
  EXPECT_FALSE(Quantile({}, 0.5));
  EXPECT_DOUBLE_EQ(*Quantile({7}, 0.9), 7);
  EXPECT_DOUBLE_EQ(*Quantile({1, 2, 3, 4}, 0.5), 2.5);
  // The rank is 0.1 * (4 - 1) = 0.3, so the result lies 0.3 of the way from 1 to 2.
  EXPECT_DOUBLE_EQ(*Quantile({1, 2, 3, 4}, 0.1), 1.3);
  EXPECT_DOUBLE_EQ(*Quantile({1, 2, 3, 4}, 1), 4);
}

TEST(BalanceSummary, GroupsAndOutliersNameEachReason) {
  std::vector<BalanceRow> rows;
  // Map 1: ten ordinary runs; map 2: the odd ones.
  for (int s = 1; s <= 10; ++s)
    rows.push_back(
        Row(1, 0, "1", s,
            R"({"ended": true, "end_time": 7.5, "sunk": 0.2, "score": )" + std::to_string(s * 100) + "}"));
  // The 99.9th percentile is taken over the twelve scores of both maps: rank 0.999 * 11 = 10.989
  // lies between 1000 and 90000, at about 89021. So 90000 stands out, while the 1000 on map 1 does
  // not.
  rows.push_back(Row(2, 3, "0.2", 1, R"({"ended": false, "end_time": 60, "score": 90000})"));
  rows.push_back(Row(2, 3, "0.2", 2, R"({"ended": true, "end_time": 8, "sunk": 3.4, "score": 400})"));
  rows.push_back(Row(2, 3, "0.2", 3, "", "killed after 120 s (wall-clock limit)"));
  BalanceNames names;
  names.maps = {{1, "Hill Road"}, {2, "Stairway"}};
  const engine::Json s = BalanceSummary(rows, names);

  ASSERT_EQ(s["per_map"].size(), 2u);
  const engine::Json& hill = s["per_map"][0];
  EXPECT_EQ(hill["map"], 1);
  EXPECT_EQ(hill["name"], "Hill Road");
  EXPECT_EQ(hill["count"], 10);
  EXPECT_EQ(hill["ended_share"], 1.0);
  EXPECT_EQ(hill["score_median"], 550.0);
  // Rank 0.1 * 9 = 0.9 falls between 100 and 200, giving 190.
  EXPECT_EQ(hill["score_p10"], 190.0);
  EXPECT_EQ(hill["median_end_time"], 7.5);
  EXPECT_EQ(hill["median_coins"], 15.5);  // the coins of 500 and 600: 14 and 17
  const engine::Json& stair = s["per_map"][1];
  EXPECT_EQ(stair["count"], 3);
  EXPECT_EQ(stair["errors"], 1);
  // The failed run counts as a row and an error but not here: one of the two runs that reported
  // did end.
  EXPECT_EQ(stair["ended_share"], 0.5);
  ASSERT_EQ(s["per_vehicle"].size(), 2u);
  // Vehicle 3 has no entry in the names, which gives null and not an error.
  EXPECT_TRUE(s["per_vehicle"][1]["name"].is_null());
  ASSERT_EQ(s["per_force"].size(), 2u);
  // The force comes out as a number although rows carry it as text. 0.2 is second, as in the rows,
  // so the groups are not sorted upward by value.
  EXPECT_EQ(s["per_force"][1]["force"], 0.2);

  ASSERT_EQ(s["outliers"].size(), 3u);
  const engine::Json& huge = s["outliers"][0];
  // Rows are numbered from 1; the ten ordinary runs come first.
  EXPECT_EQ(huge["row"], 11);
  EXPECT_EQ(huge["reasons"],
            engine::Json::array({"did not end", "longer than 30 s", "score above the 99.9th percentile"}));
  EXPECT_EQ(s["outliers"][1]["reasons"], engine::Json::array({"body below the floor"}));
  EXPECT_EQ(s["outliers"][1]["sunk"], 3.4);
  EXPECT_EQ(s["outliers"][2]["reasons"],
            engine::Json::array({"failed: killed after 120 s (wall-clock limit)"}));
}

// ---- Worker processes ----------------------------------------------------------

std::vector<std::string> Sh(const std::string& script) { return {"/bin/sh", "-c", script}; }

// Outcomes are stored by command index, while order records the indices as the children finish.
struct Collected {
  std::vector<ChildOutcome> outcomes;
  std::vector<std::size_t> order;
};

Collected RunAll(const std::vector<std::vector<std::string>>& commands, ChildPoolOptions options) {
  Collected c;
  // Sized up front because the callback writes by index, in whatever order the children end.
  c.outcomes.resize(commands.size());
  RunChildren(commands, options, [&](std::size_t i, ChildOutcome&& o) {
    c.outcomes[i] = std::move(o);
    c.order.push_back(i);
  });
  return c;
}

TEST(BalanceWorkers, EachWayAChildEndsBecomesAnOutcomeAndALine) {
  ChildPoolOptions options;
  // One job per command, so all eight run side by side and the slow ones do not add up.
  options.jobs = 8;
  options.timeoutSeconds = 1;
  options.maxOutput = 4096;
  const std::vector<std::vector<std::string>> commands = {
      Sh("echo '{\"score\": 1}'"),
      Sh("echo starting >&2; echo 'tumblewreck simulate: --map 99: no such map' >&2; exit 2"),
      Sh("kill -SEGV $$"),
      Sh("exec sleep 30"),
      Sh("yes"),
      {"/nonexistent/tumblewreck", "simulate"},
      Sh("sleep 3 & echo left-behind"),                  // a process that keeps the pipes open
      Sh("yes warning | head -c 50000 >&2; echo done"),  // many warnings are no failure
  };
  Collected c = RunAll(commands, options);
  ASSERT_EQ(c.order.size(), commands.size());

  EXPECT_EQ(c.outcomes[0].kind, ChildOutcome::Kind::Exited);
  EXPECT_EQ(c.outcomes[0].out, "{\"score\": 1}\n");
  EXPECT_EQ(DescribeFailure(c.outcomes[0], 1), "");
  // The message is the last line of the error output; the earlier "starting" is left out.
  EXPECT_EQ(DescribeFailure(c.outcomes[1], 1), "exit status 2: tumblewreck simulate: --map 99: no such map");
  EXPECT_EQ(DescribeFailure(c.outcomes[2], 1), "crashed (signal 11, SIGSEGV)");
  EXPECT_EQ(c.outcomes[3].kind, ChildOutcome::Kind::TimedOut);
  EXPECT_EQ(DescribeFailure(c.outcomes[3], 1), "killed after 1 s (wall-clock limit)");
  // The child would sleep for 30 s, so a short time shows that the limit ended it.
  EXPECT_LT(c.outcomes[3].seconds, 10);
  EXPECT_EQ(c.outcomes[4].kind, ChildOutcome::Kind::TooMuchOutput);
  // Output may pass the limit by up to 16384 bytes before the child is stopped.
  EXPECT_LE(c.outcomes[4].out.size(), 4096u + 16384u);
  EXPECT_EQ(c.outcomes[5].kind, ChildOutcome::Kind::SpawnFailed);
  EXPECT_NE(DescribeFailure(c.outcomes[5], 1).find("No such file"), std::string::npos)
      << DescribeFailure(c.outcomes[5], 1);
  EXPECT_EQ(c.outcomes[6].kind, ChildOutcome::Kind::Exited);
  // The shell's own output is kept even though the background sleep still holds the pipe after the
  // shell exits.
  EXPECT_EQ(c.outcomes[6].out, "left-behind\n");
  EXPECT_LT(c.outcomes[6].seconds, 2.5);  // not held until the left-behind process ends
  EXPECT_EQ(c.outcomes[7].kind, ChildOutcome::Kind::Exited);
  EXPECT_EQ(c.outcomes[7].out, "done\n");
  // Error output is trimmed to its last 4096 bytes instead of failing the child. "warning" with
  // its line break is 8 bytes and 50000 is a multiple of 8, so the tail ends on a whole line.
  EXPECT_LE(c.outcomes[7].err.size(), 4096u);
  EXPECT_EQ(c.outcomes[7].err.substr(c.outcomes[7].err.size() - 8), "warning\n");
}

// The process id keeps test programs running at the same time apart. Any leftover file is removed,
// because one case appends to it and the other tests that it does not exist.
std::filesystem::path ScratchFile(const std::string& tag) {
  auto p = std::filesystem::temp_directory_path() / ("tw-balance-" + tag + "-" + std::to_string(getpid()));
  std::filesystem::remove(p);
  return p;
}

TEST(BalanceWorkers, NeverMoreChildrenAtATimeThanJobs) {
  const auto log = ScratchFile("jobs");
  std::vector<std::vector<std::string>> commands;
  for (int i = 0; i < 6; ++i)
    commands.push_back(Sh("echo + >> " + log.string() + "; sleep 0.1; echo - >> " + log.string()));
  ChildPoolOptions options;
  options.jobs = 2;
  Collected c = RunAll(commands, options);
  ASSERT_EQ(c.order.size(), 6u);
  std::ifstream in(log);
  std::string line;
  int running = 0, most = 0, starts = 0;
  while (std::getline(in, line)) {
    // Replays the log as a running count: "+" marks a child's start and "-" its end.
    running += line == "+" ? 1 : -1;
    starts += line == "+";
    most = std::max(most, running);
  }
  std::filesystem::remove(log);
  EXPECT_EQ(starts, 6);
  // Exactly 2 shows both that the limit held and that the second slot was really used.
  EXPECT_EQ(most, 2);
}

TEST(BalanceWorkers, AStopKillsTheRunningChildrenAndStartsNoMore) {
  volatile std::sig_atomic_t stop = 0;
  const auto marker = ScratchFile("stop");
  // The first child ends at once while the two sleepers hold the other slots, so the stop arrives
  // with children still running. The touch commands wait behind them and would leave the marker if
  // started.
  std::vector<std::vector<std::string>> commands = {Sh("true"), Sh("exec sleep 30"), Sh("exec sleep 30")};
  for (int i = 0; i < 3; ++i) commands.push_back(Sh("touch " + marker.string()));
  ChildPoolOptions options;
  options.jobs = 3;
  options.stop = &stop;
  std::vector<std::size_t> done;
  const auto start = std::chrono::steady_clock::now();
  // False means the run was cut short.
  const bool all = RunChildren(commands, options, [&](std::size_t i, ChildOutcome&&) {
    done.push_back(i);
    stop = SIGINT;  // as the signal handler would
  });
  EXPECT_FALSE(all);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10);  // killed
  // The killed sleepers are not reported: the callback hears of the first child alone.
  EXPECT_EQ(done, std::vector<std::size_t>{0});
  EXPECT_FALSE(std::filesystem::exists(marker));  // nothing after the stop started
}

}  // namespace
