#include "engine/core/PrefStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// Writes and store swaps so far (main thread only, as the store is).
std::uint64_t gPrefChanges = 0;
}  // namespace
namespace {

constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)";
constexpr const char* kInMemory = ":memory:";
// How long a write waits for another program (e.g. the sqlite3 tool) that
// holds the write lock before it gives up with an error line. Short, because
// the main thread waits.
constexpr int kBusyTimeoutMs = 50;

constexpr std::string_view kKindInt = "int";
constexpr std::string_view kKindFloat = "float";
constexpr std::string_view kKindString = "string";

// Why an open attempt failed. Only a file that SQLite calls damaged, or one
// whose tables are not ours, is moved aside; a file that is locked,
// read-only, unreadable for lack of permission, or on a full disk is healthy
// as far as we know and is left exactly as it is.
enum class OpenStatus { Ok, Damaged, Unavailable, Failed };

OpenStatus StatusOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
      return OpenStatus::Ok;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return OpenStatus::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
      return OpenStatus::Unavailable;
    default:
      return OpenStatus::Failed;
  }
}

// An empty view may have a null data pointer, which SQLite would bind as NULL
// rather than as empty text.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  static const char kEmpty[] = "";
  return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : kEmpty, text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (!text) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

// Resets a kept statement when a call leaves, so it holds no read lock and
// no pointer to the caller's key.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

}  // namespace

struct PrefStore::Impl {
  sqlite3* db = nullptr;
  bool persistent = false;
  std::string where;  // for messages
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    for (sqlite3_stmt* s : {get, put, has, remove, removeAll}) sqlite3_finalize(s);
    // Closing the last connection checkpoints the WAL into the main file.
    sqlite3_close(db);
  }

  std::string Error() const { return db ? sqlite3_errmsg(db) : "no database"; }

  // Runs a statement that returns at most rows we don't need.
  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  int Prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  }

  // Full scan of the file's structure; a garbage or truncated file fails here
  // rather than at the first read in the middle of a game.
  int QuickCheck(std::string& problem) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      std::string_view first = ColumnText(stmt, 0);
      if (first != "ok") problem = std::string(first);
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc == SQLITE_OK && !problem.empty()) rc = SQLITE_CORRUPT;
    return rc;
  }

  // Checks the table's layout: `missing` when there is none yet; a table of
  // another shape, or anything else in the file (other tables, indexes,
  // views, triggers), means the file is not ours.
  int CheckSchema(std::string& problem, bool& missing) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT type, name FROM sqlite_schema WHERE name NOT IN ('prefs', 'sqlite_autoindex_prefs_1')",
        -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
      problem = Cat("the file also holds ", ColumnText(stmt, 0), " '", LogValue(ColumnText(stmt, 1), 60),
                    "', so it is not a preference store of this game");
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW) return SQLITE_CORRUPT;
    if (rc != SQLITE_DONE) return rc;
    rc = sqlite3_prepare_v2(db,
                            "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid",
                            -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    struct Column {
      std::string_view name, type;
      int notNull, pk;
    };
    static constexpr Column kExpected[] = {
        {"key", "TEXT", 0, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 0, 0}};
    int count = 0;
    bool same = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (count < 3) {
        const Column& want = kExpected[count];
        same = same && ColumnText(stmt, 0) == want.name && ColumnText(stmt, 1) == want.type &&
               sqlite3_column_int(stmt, 2) == want.notNull && sqlite3_column_int(stmt, 3) == want.pk;
      }
      ++count;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc;
    missing = count == 0;
    if (!missing && (count != 3 || !same)) {
      problem = "the prefs table has another layout";
      return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
  }

  // Opens `path` and makes it ready for use. On failure the connection is
  // closed again and `problem` says why.
  OpenStatus Open(const std::string& path, std::string& problem) {
    persistent = path != kInMemory;
    bool missing = false;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
    }
    // Checked before anything is written, so a damaged file is moved aside
    // exactly as it was found.
    if (rc == SQLITE_OK) rc = QuickCheck(problem);
    if (rc == SQLITE_OK) rc = CheckSchema(problem, missing);
    // WAL with synchronous=NORMAL: a commit is in the WAL file (OS cache)
    // when the call returns, so it survives the process being killed, and a
    // write costs no fsync. A read-only file keeps its journal mode.
    if (rc == SQLITE_OK && persistent && !sqlite3_db_readonly(db, "main"))
      rc = Exec("PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK && persistent) rc = Exec("PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK && missing) rc = Exec(kCreateTable);
    if (rc == SQLITE_OK) rc = Prepare("SELECT kind, value FROM prefs WHERE key = ?1", &get);
    if (rc == SQLITE_OK)
      rc = Prepare("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", &put);
    if (rc == SQLITE_OK) rc = Prepare("SELECT 1 FROM prefs WHERE key = ?1", &has);
    if (rc == SQLITE_OK) rc = Prepare("DELETE FROM prefs WHERE key = ?1", &remove);
    if (rc == SQLITE_OK) rc = Prepare("DELETE FROM prefs", &removeAll);
    if (rc == SQLITE_OK && persistent && sqlite3_db_readonly(db, "main"))
      Log::Warning(Cat("Preference store ", path, " is read-only; changes will not be kept"));
    if (rc == SQLITE_OK) return OpenStatus::Ok;
    if (problem.empty()) problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    for (sqlite3_stmt** s : {&get, &put, &has, &remove, &removeAll}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
    return StatusOf(rc);
  }

  // Runs the bound write statement; false (with an error line) when it fails.
  bool Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    Log::Error(Cat("Preference store ", where, ": cannot ", what, " \"", key, "\": ", Error()));
    return false;
  }

  // Finds `key`; true with `get` on its row when present. The caller resets.
  bool Find(std::string_view key) const {
    if (!get) return false;
    BindText(get, 1, key);
    int rc = sqlite3_step(get);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
      Log::Error(Cat("Preference store ", where, ": cannot read \"", key, "\": ", Error()));
    return false;
  }

  void Put(std::string_view key, std::string_view kind, auto bindValue) {
    if (!put) return;
    StatementUse use(put);
    BindText(put, 1, key);
    BindText(put, 2, kind);
    bindValue(put);
    Write(put, "save", key);
  }
};

namespace {

std::string MovedAsideName(const std::string& path) {
  std::string base = Cat(path, ".broken-", static_cast<long long>(std::time(nullptr)));
  std::string name = base;
  std::error_code ec;
  for (int n = 1; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) name = Cat(base, ".", n);
  return name;
}

// Renames a damaged store (and the WAL or journal that belongs to it, which
// would otherwise be replayed into the fresh file). Empty when that fails.
std::string MoveAside(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  std::string target = MovedAsideName(path);
  fs::rename(path, target, ec);
  if (ec) return {};
  for (const char* suffix : {"-wal", "-journal"}) {
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  }
  fs::remove(path + "-shm", ec);
  return target;
}

std::unique_ptr<PrefStore::Impl> OpenInMemory() {
  auto impl = std::make_unique<PrefStore::Impl>();
  impl->where = "(memory)";
  std::string problem;
  if (impl->Open(kInMemory, problem) != OpenStatus::Ok)
    Log::Error(Cat("Preference store: cannot create an in-memory store: ", problem));
  impl->persistent = false;
  return impl;
}

}  // namespace

PrefStore::PrefStore(std::unique_ptr<Impl> impl, std::string path)
    : impl_(std::move(impl)), path_(std::move(path)) {}

PrefStore::~PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::InMemory() {
  return std::unique_ptr<PrefStore>(new PrefStore(OpenInMemory(), ""));
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::string& path) {
  auto wrap = [&](std::unique_ptr<Impl> impl) {
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl), path));
  };
  if (std::string dir = fs::path(path).parent_path().string(); !dir.empty()) paths::MakeDirs(dir);

  auto impl = std::make_unique<Impl>();
  impl->where = path;
  std::string problem;
  OpenStatus status = impl->Open(path, problem);
  if (status == OpenStatus::Ok) return wrap(std::move(impl));

  if (status == OpenStatus::Unavailable) {
    Log::Error(Cat("Preference store ", path, " is locked or read-only (", problem,
                   "); preferences are kept in memory only this time"));
    return wrap(OpenInMemory());
  }

  if (status != OpenStatus::Damaged) {
    // Permission, a full disk, an I/O error: the file may well hold the
    // player's progress. Leave it for the next launch.
    Log::Error(Cat("Preference store ", path, " cannot be opened (", problem,
                   "); the file is left as it is and preferences are kept in memory only this time"));
    return wrap(OpenInMemory());
  }

  std::string movedTo = MoveAside(path);
  if (movedTo.empty()) {
    Log::Error(Cat("Preference store ", path, " cannot be opened (", problem,
                   "); preferences are kept in memory only this time"));
    return wrap(OpenInMemory());
  }
  Log::Error(Cat("Preference store ", path, " is damaged (", problem, "); moved it to ", movedTo,
                 " and started a fresh store"));

  problem.clear();
  if (impl->Open(path, problem) == OpenStatus::Ok) return wrap(std::move(impl));
  Log::Error(Cat("Preference store ", path, ": cannot create a fresh store (", problem,
                 "); preferences are kept in memory only this time"));
  return wrap(OpenInMemory());
}

bool PrefStore::IsPersistent() const { return impl_->persistent; }

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  if (!impl_->get) return defaultValue;
  StatementUse use(impl_->get);
  if (!impl_->Find(key) || ColumnText(impl_->get, 0) != kKindInt) return defaultValue;
  if (sqlite3_column_type(impl_->get, 1) != SQLITE_INTEGER) return defaultValue;
  sqlite3_int64 v = sqlite3_column_int64(impl_->get, 1);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(v);
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  if (!impl_->get) return defaultValue;
  StatementUse use(impl_->get);
  if (!impl_->Find(key) || ColumnText(impl_->get, 0) != kKindFloat) return defaultValue;
  switch (sqlite3_column_type(impl_->get, 1)) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:
      return static_cast<float>(sqlite3_column_double(impl_->get, 1));
    // SQLite stores a NaN as NULL.
    case SQLITE_NULL:
      return std::numeric_limits<float>::quiet_NaN();
    default:
      return defaultValue;
  }
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  if (!impl_->get) return std::string(defaultValue);
  StatementUse use(impl_->get);
  if (!impl_->Find(key) || ColumnText(impl_->get, 0) != kKindString) return std::string(defaultValue);
  if (sqlite3_column_type(impl_->get, 1) != SQLITE_TEXT) return std::string(defaultValue);
  return std::string(ColumnText(impl_->get, 1));
}

void PrefStore::SetInt(std::string_view key, int value) {
  ++gPrefChanges;
  impl_->Put(key, kKindInt, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, value); });
}

void PrefStore::SetFloat(std::string_view key, float value) {
  ++gPrefChanges;
  impl_->Put(key, kKindFloat,
             [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, static_cast<double>(value)); });
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
  ++gPrefChanges;
  impl_->Put(key, kKindString, [value](sqlite3_stmt* s) { BindText(s, 3, value); });
}

bool PrefStore::HasKey(std::string_view key) const {
  sqlite3_stmt* stmt = impl_->has;
  if (!stmt) return false;
  StatementUse use(stmt);
  BindText(stmt, 1, key);
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    Log::Error(Cat("Preference store ", impl_->where, ": cannot read \"", key, "\": ", impl_->Error()));
  return rc == SQLITE_ROW;
}

void PrefStore::DeleteKey(std::string_view key) {
  ++gPrefChanges;
  sqlite3_stmt* stmt = impl_->remove;
  if (!stmt) return;
  StatementUse use(stmt);
  BindText(stmt, 1, key);
  impl_->Write(stmt, "delete", key);
}

void PrefStore::DeleteAll() {
  ++gPrefChanges;
  sqlite3_stmt* stmt = impl_->removeAll;
  if (!stmt) return;
  StatementUse use(stmt);
  if (sqlite3_step(stmt) != SQLITE_DONE)
    Log::Error(Cat("Preference store ", impl_->where, ": cannot delete all keys: ", impl_->Error()));
}

namespace {
std::unique_ptr<PrefStore>& InstalledPrefs() {
  static std::unique_ptr<PrefStore> store;
  return store;
}
}  // namespace

PrefStore& Prefs() {
  auto& store = InstalledPrefs();
  if (!store) {
    store = PrefStore::InMemory();
    ++gPrefChanges;
  }
  return *store;
}

void InstallPrefs(std::unique_ptr<PrefStore> store) {
  ++gPrefChanges;
  InstalledPrefs() = std::move(store);
}

std::uint64_t PrefChangeCount() { return gPrefChanges; }

}  // namespace engine
