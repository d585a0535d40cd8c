#pragma once
// Analytics on this machine: every event and user property becomes one JSON
// line in a file (analytics.jsonl in the data folder), readable with jq or
// any JSON tool:
//
//   {"time":"2026-03-07T18:05:09.123Z","type":"event","name":"start_level",
//    "params":[{"name":"level","type":"int","value":5}],"user_id":"9f3c..."}
//   {"time":"...","type":"user_property","name":"level_reach","value":"1","user_id":null}
//
// Parameters keep their order and their type ("int", "double", "string").
// The caller's cost is building the record and a queue push; the file is
// written by JsonLinesWriter's worker (whole lines, one error line per launch
// when the file cannot be written).
#include <string>

#include "engine/services/Analytics.h"
#include "engine/services/JsonLinesWriter.h"

namespace engine::services {

class LocalAnalytics final : public AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit LocalAnalytics(std::string path);

  void LogEvent(std::string_view name, std::vector<AnalyticsParam> params = {}) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void SetUserId(std::string_view id) override;
  void SetCollectionEnabled(bool enabled) override { enabled_ = enabled; }

  // Waits until what was logged so far is in the file (tests, shutdown).
  void Flush() { writer_.Flush(); }
  JsonLinesWriter& Writer() { return writer_; }

 private:
  nlohmann::ordered_json Record(const char* type, std::string_view name) const;

  JsonLinesWriter writer_;
  std::string userId_;
  bool hasUserId_ = false;
  bool enabled_ = true;
};

}  // namespace engine::services
