/*
 * Turns list flags into a grid of runs, and the JSON text of finished runs into CSV lines and
 * summary statistics. A run's output passes through a parser that keeps the source text of decimal
 * numbers, is flattened to dotted field names, and is stored as text in its row. The CSV prints
 * that text unchanged, while the summary parses it again wherever it needs a number. Rows with an
 * error stay in both outputs but are kept out of the statistics. The order of the rows is kept
 * throughout, because the outliers refer to CSV lines by position.
 */
#include "game/run/BalanceTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <utility>

#include "game/run/RunCoins.h"

namespace {

// ---- Lists -------------------------------------------------------------------

std::vector<std::string> SplitCommas(const std::string& text) {
  // Returns at least one part and keeps empty ones: "1,,3" gives "1", "" and "3", and an empty
  // text gives one empty part. The list parsers can thus reject a stray comma instead of
  // overlooking it.
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// The whole text has to be the number, so "12a", " 12" and values beyond the range of int all
// fail. After a failure out may already have been changed ("12a" leaves 12 in it), so callers must
// not use it then.
bool ParseInt(const std::string& text, int& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

// ---- JSON with the input's own number text -------------------------------------

struct RawValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  std::string text;                                     // scalars
  // A vector and not a map, so members keep the order of the input.
  std::vector<std::pair<std::string, RawValue>> items;  // members (arrays: empty names)
};

// Builds a RawValue tree from the parser's events; numbers keep their text.
class RawBuilder {
 public:
  using Json = engine::Json;

  // The method names and signatures down to parse_error are the ones nlohmann's sax_parse calls,
  // so they cannot be renamed freely. Returning false from one of them ends the parse.
  bool null() { return Add({RawValue::Kind::Null, "", {}}); }
  bool boolean(bool v) { return Add({RawValue::Kind::Bool, v ? "true" : "false", {}}); }
  bool number_integer(Json::number_integer_t v) {
    return Add({RawValue::Kind::Number, std::to_string(v), {}});
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    return Add({RawValue::Kind::Number, std::to_string(v), {}});
  }
  // Takes the number as it was written and ignores the parsed double, so 0.10 stays "0.10" in the
  // CSV.
  bool number_float(Json::number_float_t, const Json::string_t& text) {
    return Add({RawValue::Kind::Number, text, {}});
  }
  bool string(Json::string_t& v) { return Add({RawValue::Kind::String, v, {}}); }
  // JSON text has no binary values; the method exists because the parser's interface asks for it.
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(RawValue::Kind::Object); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(RawValue::Kind::Array); }
  bool end_array() { return Close(); }
  // The parser reports a member's name before its value, so the name waits here until Add or Open
  // takes it.
  bool key(Json::string_t& k) {
    pendingKey_ = k;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    error_ = "at byte " + std::to_string(position) + ": " + e.what();
    return false;
  }

  RawValue& Root() { return root_; }
  const std::string& Error() const { return error_; }

 private:
  // Puts a finished value into the innermost open container, or makes it the root when none is
  // open. Array elements get an empty name, whatever pendingKey_ holds.
  bool Add(RawValue v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return true;
    }
    RawValue& top = open_.back().second;
    top.items.emplace_back(top.kind == RawValue::Kind::Object ? std::move(pendingKey_) : std::string(),
                           std::move(v));
    return true;
  }
  bool Open(RawValue::Kind kind) {
    RawValue v;
    v.kind = kind;
    // The container's own name is put away with it, because the names of its members will
    // overwrite pendingKey_ before it closes.
    open_.emplace_back(std::move(pendingKey_), std::move(v));
    return true;
  }
  // Takes the container off the stack, restores its name and adds it to its parent like any other
  // value. For {"a":{"b":1}} the inner object is opened under "a", receives b, and on closing goes
  // into the outer object as "a"; the outer one then becomes the root.
  bool Close() {
    auto [k, v] = std::move(open_.back());
    open_.pop_back();
    pendingKey_ = std::move(k);
    return Add(std::move(v));
  }

  std::vector<std::pair<std::string, RawValue>> open_;  // containers being filled, with their names
  std::string pendingKey_;
  RawValue root_;
  std::string error_;
};

// Writes a value back as JSON without spaces. Numbers go out with their stored text, while strings
// and names pass through dump, which adds the quotes and escapes.
std::string CompactJson(const RawValue& v) {
  switch (v.kind) {
    case RawValue::Kind::Null:
      return "null";
    case RawValue::Kind::Bool:
    case RawValue::Kind::Number:
      return v.text;
    case RawValue::Kind::String:
      return engine::Json(v.text).dump();
    case RawValue::Kind::Array:
    case RawValue::Kind::Object: {
      const bool object = v.kind == RawValue::Kind::Object;
      std::string s = object ? "{" : "[";
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (i) s += ',';
        if (object) s += engine::Json(v.items[i].first).dump() + ':';
        s += CompactJson(v.items[i].second);
      }
      return s + (object ? "}" : "]");
    }
  }
  return "";
}

// The text of one CSV cell before quoting. Null becomes empty and array elements are joined with
// semicolons, strings among them without quotes: [1,"a",[2,3]] gives 1;a;[2,3].
std::string FieldText(const RawValue& v) {
  switch (v.kind) {
    case RawValue::Kind::Null:
      return "";
    case RawValue::Kind::Array: {
      std::string s;
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        const RawValue& e = v.items[i].second;
        if (i) s += ';';
        s += e.kind == RawValue::Kind::String ? e.text : CompactJson(e);
      }
      return s;
    }
    case RawValue::Kind::Object:
      return CompactJson(v);
    default:
      return v.text;
  }
}

// Nested objects become dotted names: {"a":{"b":1}} is stored as a.b = 1. An empty object leaves
// no field at all, and of two equal names the later one wins.
void FlattenInto(const RawValue& object, const std::string& prefix, FlatRecord& out) {
  for (const auto& [key, value] : object.items) {
    std::string name = prefix.empty() ? key : prefix + "." + key;
    if (value.kind == RawValue::Kind::Object)
      FlattenInto(value, name, out);
    else
      out[name] = FieldText(value);
  }
}

// ---- CSV ---------------------------------------------------------------------

const char* const kInputColumns[] = {"map", "vehicle", "character", "pose", "force", "seed"};
// These close each line. BalanceCsv fills its cells by position, so the order here and in
// kInputColumns must match the order in which it adds them.
const char* const kOwnColumns[] = {"coins_run", "coins_best_run", "error"};

bool IsReservedColumn(const std::string& name) {
  for (const char* c : kInputColumns)
    if (name == c) return true;
  for (const char* c : kOwnColumns)
    if (name == c) return true;
  return false;
}

// A field of the output that shares a name with one of the report's own columns gets a prefix, so
// "seed" becomes "json.seed" and cannot replace the grid's value. The header and the cells must
// both go through this function to agree.
std::string ColumnOfField(const std::string& field) {
  return IsReservedColumn(field) ? "json." + field : field;
}

// Quotes only when a comma, a quote or a line break makes it necessary, and doubles the quotes
// inside: a"b is written as "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string s = "\"";
  for (char c : text) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + '"';
}

// ---- Summary -------------------------------------------------------------------

double ForceValue(const std::string& force) {
  // The grid keeps forces as text that ParseForceList has already checked; the summary wants them
  // as JSON numbers.
  double v = 0;
  std::from_chars(force.data(), force.data() + force.size(), v);
  return v;
}

double Round4(double v) { return std::round(v * 1e4) / 1e4; }

// Null marks a statistic without data, which a 0 would hide. Other values are rounded to four
// decimals, so 0.123456 becomes 0.1235.
engine::Json OrNull(const std::optional<double>& v) { return v ? engine::Json(Round4(*v)) : engine::Json(); }

// Three answers: ended, not ended, and unknown when the field is missing or holds anything else.
// Unknown rows must not count as runs that failed to end.
std::optional<bool> Ended(const BalanceRow& row) {
  auto it = row.fields.find("ended");
  if (it == row.fields.end()) return std::nullopt;
  if (it->second == "true") return true;
  if (it->second == "false") return false;
  return std::nullopt;
}

// Accepts whole numbers only; a score written as 12.5 counts as missing.
std::optional<int> Score(const BalanceRow& row) {
  auto it = row.fields.find("score");
  int score = 0;
  if (it == row.fields.end() || !ParseInt(it->second, score)) return std::nullopt;
  return score;
}

std::vector<double> Sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Failed rows add to count and errors and to nothing else. The other figures each use the rows
// that have the field in question, so their samples can differ in size. With five rows, one of
// them failed, and three of the other four ended, ended_share is 3 / 4 = 0.75.
engine::Json GroupStats(const std::vector<const BalanceRow*>& rows) {
  int errors = 0, ended = 0, judged = 0;
  std::vector<double> scores, endTimes, coins, coinsBest;
  for (const BalanceRow* r : rows) {
    if (!r->error.empty()) {
      ++errors;
      continue;
    }
    if (auto e = Ended(*r)) {
      ++judged;
      ended += *e;
    }
    if (auto s = Score(*r)) {
      scores.push_back(*s);
      // The coins are worked out for each run and the median is taken afterwards, rather than
      // converting the median score. The two flag values match the columns coins_run and
      // coins_best_run.
      coins.push_back(RunCoins(*s, false));
      coinsBest.push_back(RunCoins(*s, true));
    }
    if (auto t = RowNumber(*r, "end_time")) endTimes.push_back(*t);
  }
  // Quantile needs ascending input, and sorting once serves the three score figures below.
  scores = Sorted(std::move(scores));
  engine::Json j = engine::Json::object();
  j["count"] = rows.size();
  j["errors"] = errors;
  j["ended_share"] = judged ? engine::Json(Round4(static_cast<double>(ended) / judged)) : engine::Json();
  j["score_median"] = OrNull(Quantile(scores, 0.5));
  j["score_p10"] = OrNull(Quantile(scores, 0.1));
  j["score_p90"] = OrNull(Quantile(scores, 0.9));
  j["median_end_time"] = OrNull(Quantile(Sorted(endTimes), 0.5));
  j["median_coins"] = OrNull(Quantile(Sorted(coins), 0.5));
  j["median_coins_best"] = OrNull(Quantile(Sorted(coinsBest), 0.5));
  return j;
}

// Rows grouped by a key, groups in the order their first row appears.
template <typename Key, typename KeyOf>
std::vector<std::pair<Key, std::vector<const BalanceRow*>>> GroupBy(const std::vector<BalanceRow>& rows,
                                                                    KeyOf keyOf) {
  std::vector<std::pair<Key, std::vector<const BalanceRow*>>> groups;
  // Maps a key to the position of its group, since the map's own order would be by key and not by
  // first appearance. Positions stay right when groups grows, where pointers to its elements would
  // not.
  std::map<Key, std::size_t> index;
  for (const BalanceRow& r : rows) {
    Key k = keyOf(r);
    auto [it, fresh] = index.emplace(k, groups.size());
    if (fresh) groups.emplace_back(k, std::vector<const BalanceRow*>{});
    // The groups point into rows, so the caller's vector must stay unchanged while they are in
    // use.
    groups[it->second].second.push_back(&r);
  }
  return groups;
}

// The member pointer selects which ID of the run to group by, so maps, vehicles and characters
// share this code. An ID without an entry in names gets a null name.
engine::Json PerId(const std::vector<BalanceRow>& rows, const char* name, int BalanceRun::*field,
                   const std::map<int, std::string>& names) {
  engine::Json list = engine::Json::array();
  for (auto& [id, group] : GroupBy<int>(rows, [&](const BalanceRow& r) { return r.run.*field; })) {
    engine::Json j = GroupStats(group);
    j[name] = id;
    auto it = names.find(id);
    j["name"] = it == names.end() ? engine::Json() : engine::Json(it->second);
    list.push_back(std::move(j));
  }
  return list;
}

}  // namespace

bool ParseIdList(const std::string& text, std::vector<int>& out, std::string& error) {
  out.clear();
  std::set<int> seen;
  for (const std::string& part : SplitCommas(text)) {
    int first = 0, last = 0;
    // In "-5--2" the search from position 1 finds the dash at 2, giving -5 and -2, while a plain
    // "-5" has none and is read as a single ID.
    auto dash = part.find('-', 1);  // a leading '-' is a sign, not a range
    // For a single ID the comma expression copies first to last and yields true, so the loop below
    // treats it as a range of one.
    bool ok = dash == std::string::npos
                  ? ParseInt(part, first) && (last = first, true)
                  : ParseInt(part.substr(0, dash), first) && ParseInt(part.substr(dash + 1), last);
    // The length is taken in long long because the difference of two ints can overflow. The limit
    // keeps a mistyped range from filling the memory.
    if (!ok || last < first || static_cast<long long>(last) - first > 100000) {
      error = "'" + part + "' is not a whole number or a range like 3-7";
      return false;
    }
    // An ID named twice keeps its first place: "3,1-3" gives 3, 1, 2.
    for (int id = first; id <= last; ++id)
      if (seen.insert(id).second) out.push_back(id);
  }
  return true;
}

bool ParseForceList(const std::string& text, std::vector<std::string>& out, std::string& error) {
  out.clear();
  std::set<std::string> seen;
  for (const std::string& part : SplitCommas(text)) {
    double v = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // The range test is negated as a whole so that "nan", which from_chars accepts, is rejected
    // too.
    if (part.empty() || ec != std::errc() || p != part.data() + part.size() || !(v >= 0 && v <= 1)) {
      error = "'" + part + "' is not a force bar value from 0 to 1";
      return false;
    }
    char buffer[32];
    // Writing the value again in its shortest form gives equal numbers one spelling: "0.2" and
    // "0.20" both become "0.2" and make one entry, and "1.0" is stored as "1". The grid, the CSV
    // and the grouping by force all use this text.
    auto [end, ec2] = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string canonical(buffer, ec2 == std::errc() ? end : buffer);
    if (seen.insert(canonical).second) out.push_back(canonical);
  }
  return true;
}

std::vector<BalanceRun> MakeBalanceGrid(const std::vector<int>& maps, const std::vector<int>& vehicles,
                                        const std::vector<int>& characters,
                                        const std::vector<std::string>& forces, int seeds,
                                        std::uint64_t firstSeed, int pose) {
  // The seed runs fastest, so the runs of one cell lie next to each other. Each cell uses the same
  // seeds, which lets cells be compared: with firstSeed 1 and 20 seeds they are 1 to 20
  // everywhere, and 2 maps, 3 vehicles, 1 character and 3 forces make 2 * 3 * 1 * 3 * 20 = 360
  // runs.
  std::vector<BalanceRun> grid;
  for (int map : maps)
    for (int vehicle : vehicles)
      for (int character : characters)
        for (const std::string& force : forces)
          for (int s = 0; s < seeds; ++s)
            grid.push_back({map, vehicle, character, pose, force, firstSeed + static_cast<std::uint64_t>(s)});
  return grid;
}

bool FlattenJsonObject(const std::string& text, FlatRecord& out, std::string& error) {
  out.clear();
  RawBuilder builder;
  // The parse stops at the first error, whose position and message the builder has kept. Nothing
  // reaches out unless the whole text was valid, so a failure leaves it empty.
  if (!engine::Json::sax_parse(text, &builder)) {
    error = "not JSON (" + builder.Error() + ")";
    return false;
  }
  if (builder.Root().kind != RawValue::Kind::Object) {
    error = "not a JSON object";
    return false;
  }
  FlattenInto(builder.Root(), "", out);
  return true;
}

std::vector<std::string> BalanceColumns(const std::vector<BalanceRow>& rows) {
  // The set joins the fields of all rows and sorts them, so the columns do not depend on the order
  // of the rows or on which run came first.
  std::set<std::string> fields;
  for (const BalanceRow& r : rows)
    for (const auto& [name, value] : r.fields) fields.insert(ColumnOfField(name));
  std::vector<std::string> columns(std::begin(kInputColumns), std::end(kInputColumns));
  columns.insert(columns.end(), fields.begin(), fields.end());
  columns.insert(columns.end(), std::begin(kOwnColumns), std::end(kOwnColumns));
  return columns;
}

std::string BalanceCsv(const std::vector<BalanceRow>& rows) {
  const std::vector<std::string> columns = BalanceColumns(rows);
  std::string csv;
  for (std::size_t i = 0; i < columns.size(); ++i) csv += (i ? "," : "") + CsvField(columns[i]);
  csv += '\n';
  // The field columns lie between the six inputs and this index. With four fields there are 6 + 4
  // + 3 = 13 columns, firstOwn is 10, and the loop below fills cells 6 to 9.
  const std::size_t firstOwn = columns.size() - std::size(kOwnColumns);
  for (const BalanceRow& r : rows) {
    FlatRecord byColumn;
    for (const auto& [name, value] : r.fields) byColumn[ColumnOfField(name)] = value;
    const BalanceRun& run = r.run;
    std::vector<std::string> cells = {std::to_string(run.map),
                                      std::to_string(run.vehicle),
                                      std::to_string(run.character),
                                      std::to_string(run.pose),
                                      run.force,
                                      std::to_string(run.seed)};
    for (std::size_t c = cells.size(); c < firstOwn; ++c) {
      auto it = byColumn.find(columns[c]);
      // A field this row lacks, as in a failed run, gives an empty cell, so each line has as many
      // cells as the header.
      cells.push_back(it == byColumn.end() ? "" : it->second);
    }
    std::optional<int> score = r.error.empty() ? Score(r) : std::nullopt;
    cells.push_back(score ? std::to_string(RunCoins(*score, false)) : "");
    cells.push_back(score ? std::to_string(RunCoins(*score, true)) : "");
    cells.push_back(r.error);
    for (std::size_t i = 0; i < cells.size(); ++i) csv += (i ? "," : "") + CsvField(cells[i]);
    csv += '\n';
  }
  return csv;
}

// Gives a value only when the whole text is a finite number; "true", an empty text and "inf" all
// count as missing.
std::optional<double> RowNumber(const BalanceRow& row, const std::string& field) {
  auto it = row.fields.find(field);
  if (it == row.fields.end()) return std::nullopt;
  double v = 0;
  const std::string& s = it->second;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Interpolates between the two nearest values and expects them in ascending order. For 10, 20, 30,
// 40 and p = 0.9 the position is 0.9 * 3 = 2.7, so the result is 30 + (40 - 30) * 0.7 = 37.
std::optional<double> Quantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return std::nullopt;
  const double pos = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
  const auto lower = static_cast<std::size_t>(std::floor(pos));
  // At p = 1, and with a single value, lower is already the last index, so upper has to stop there
  // too.
  const std::size_t upper = std::min(lower + 1, sorted.size() - 1);
  return sorted[lower] + (sorted[upper] - sorted[lower]) * (pos - static_cast<double>(lower));
}

engine::Json BalanceSummary(const std::vector<BalanceRow>& rows, const BalanceNames& names) {
  std::vector<const BalanceRow*> all;
  std::vector<double> scores;
  for (const BalanceRow& r : rows) {
    all.push_back(&r);
    if (auto s = Score(r); s && r.error.empty()) scores.push_back(*s);
  }
  // The limit for the score outliers. In a small grid it lies just under the best score: for 100
  // and 200 it is 199.9, so the run with 200 is listed.
  const std::optional<double> top = Quantile(Sorted(scores), 0.999);

  engine::Json j = engine::Json::object();
  j["overall"] = GroupStats(all);
  j["score_p999"] = OrNull(top);
  j["per_map"] = PerId(rows, "map", &BalanceRun::map, names.maps);
  j["per_vehicle"] = PerId(rows, "vehicle", &BalanceRun::vehicle, names.vehicles);
  j["per_character"] = PerId(rows, "character", &BalanceRun::character, names.characters);
  engine::Json perForce = engine::Json::array();
  for (auto& [force, group] : GroupBy<std::string>(rows, [](const BalanceRow& r) { return r.run.force; })) {
    engine::Json g = GroupStats(group);
    g["force"] = ForceValue(force);
    perForce.push_back(std::move(g));
  }
  j["per_force"] = std::move(perForce);

  engine::Json outliers = engine::Json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BalanceRow& r = rows[i];
    std::vector<std::string> reasons;
    std::optional<int> score = Score(r);
    std::optional<double> endTime = RowNumber(r, "end_time");
    // A failed run is listed with its error as the only reason; the checks below need the fields
    // of a good run.
    if (!r.error.empty()) {
      reasons.push_back("failed: " + r.error);
    } else {
      // Comparing the optional with false is true only for a known "did not end"; an unknown state
      // does not match.
      if (Ended(r) == false) reasons.push_back("did not end");
      // The text names the limit in words, so it has to be changed together with kLongRunSeconds.
      if (endTime && *endTime > kLongRunSeconds) reasons.push_back("longer than 30 s");
      if (score && top && *score > *top) reasons.push_back("score above the 99.9th percentile");
      if (auto sunk = RowNumber(r, "sunk"); sunk && *sunk > kSunkMetres)
        reasons.push_back("body below the floor");
    }
    if (reasons.empty()) continue;
    engine::Json o = engine::Json::object();
    // Right only while BalanceCsv gets the same rows in the same order.
    o["row"] = i + 1;  // data line of runs.csv (the header is line 0)
    o["map"] = r.run.map;
    o["vehicle"] = r.run.vehicle;
    o["character"] = r.run.character;
    o["pose"] = r.run.pose;
    o["force"] = ForceValue(r.run.force);
    o["seed"] = r.run.seed;
    o["score"] = score ? engine::Json(*score) : engine::Json();
    o["end_time"] = OrNull(endTime);
    o["sunk"] = OrNull(RowNumber(r, "sunk"));
    o["reasons"] = reasons;
    outliers.push_back(std::move(o));
  }
  j["outliers"] = std::move(outliers);
  return j;
}
