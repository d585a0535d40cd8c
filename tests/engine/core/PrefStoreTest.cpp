/*
 * Drives the preference store through real SQLite files and checks what ends up in memory, on disk
 * and in the log. Each fixture test gets its own folder; it opens a store there, writes, closes it
 * by ending a scope or dropping the pointer, and then looks again through a new store or a plain
 * SQLite connection. Situations that would harm the test process, such as a kill, a changed user
 * or a file size limit, run in a forked child that reports by exit code. Damaged or foreign files
 * must be moved aside, while healthy files that can't be used right now must stay byte for byte as
 * they were. The last tests cover the process-wide store and its change count, which are shared
 * state and so are reset with InstallPrefs(nullptr).
 */
#include "engine/core/PrefStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

// Reads the file through its own connection, as the sqlite3 tool would.
Rows Query(const std::string& path, const std::string& sql) {
  // Failures are reported without stopping the test, and the rows read so far, possibly none, are
  // returned.
  Rows rows;
  sqlite3* db = nullptr;
  // Leaving out the create flag makes a missing file an error here instead of silently becoming a
  // new empty database.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
    // SQLite usually hands back a handle even when opening fails. It holds the error text, so it
    // is closed after the message is read.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto& row = rows.emplace_back();
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // SQLite converts each value to text, so the integer 250 reads as "250" and the real 1 as
        // "1.0". The pointer doesn't outlive the next step, hence the copy into a string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        row.push_back(text ? text : "NULL");
      }
    }
  }
  // The statement has to go before the connection, because sqlite3_close refuses to close while
  // statements are open. After a failed prepare stmt is null, which finalize accepts.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// A second connection that holds the database, like another program would.
class OtherConnection {
 public:
  // Unlike Query, this creates the file when it is missing, which lets tests build foreign
  // databases from nothing.
  explicit OtherConnection(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
  }
  ~OtherConnection() { sqlite3_close(db_); }
  // A copy would close the same handle twice.
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;
  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
    sqlite3_free(error);
  }

 private:
  sqlite3* db_ = nullptr;
};

// Runs `body` in a forked child; its exit code, or minus the signal that
// ended it. The child opens its own stores: SQLite connections must not be
// carried across fork().
int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  // _exit skips the exit handlers and stdio buffers inherited from the test runner. Objects local
  // to body are still destroyed when it returns, so its stores close normally. Failed expectations
  // in the child wouldn't reach the parent, so bodies return codes instead.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that returns 2 gives 2, and one ended by SIGKILL (9) gives -9, so the two outcomes
  // can't be confused.
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// A file that can't be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& data) {
  // The temporary stream is closed at the end of the statement, so the bytes are in the file when
  // the function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

std::vector<std::string> BrokenFiles(const fs::path& dir) {
  std::vector<std::string> found;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".broken-") != std::string::npos)
      found.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting makes the first entry predictable.
  std::sort(found.begin(), found.end());
  return found;
}

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterized test names contain slashes, which would turn the name into nested folders.
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::path(paths::DataDir()) / ("prefs-" + name);
    // Clears what an earlier run that died before TearDown may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "prefs.sqlite").string();
  }
  void TearDown() override {
    // With an error code, a failed cleanup doesn't throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(PrefStoreTest, TypedValuesRoundTripThroughTheFile) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<std::string, int>> ints = {{"zero", 0},
                                                         {"minus", -1},
                                                         {"min", std::numeric_limits<int>::min()},
                                                         {"max", std::numeric_limits<int>::max()}};
  // These are compared for exact equality later. That works even for 0.1f, because widening a
  // float to the double SQLite stores and narrowing it again loses nothing.
  const std::vector<std::pair<std::string, float>> floats = {
      {"half", 0.5f}, {"false", -1.f}, {"tiny", 1e-7f}, {"huge", std::numeric_limits<float>::max()},
      {"inf", inf},   {"-inf", -inf},  {"odd", 0.1f}};
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""},
      {"quotes", "it's \"quoted\"'); DROP TABLE prefs; --"},
      {"utf8", "Привет, 日本 — ünïcödé 🎮"},
      {"json", R"({"ID":3,"list":"1-2-3"})"},
      {"long", std::string(100000, 'x')},
      {"key with 'quote\" and ;", "value"},
      {"", "empty key"}};
  {
    // The scope closes this store, so the checks below read from the file through a new one.
    auto store = PrefStore::Open(path_);
    ASSERT_TRUE(store->IsPersistent());
    for (auto& [k, v] : ints) store->SetInt("i." + k, v);
    for (auto& [k, v] : floats) store->SetFloat("f." + k, v);
    for (auto& [k, v] : strings) store->SetString("s." + k, v);
    // SQLite stores a bound NaN as NULL, so this value needs its own path back. It is also checked
    // apart from the others, since NaN never equals itself.
    store->SetFloat("f.nan", std::numeric_limits<float>::quiet_NaN());
    // This uses the truly empty key. The empty key in the list above is stored as "s.", so the two
    // don't collide.
    store->SetString(std::string_view(), std::string_view());  // null data pointers
  }
  auto store = PrefStore::Open(path_);
  // The default of 42 is not among the stored values, so a lost key can't pass as a match.
  for (auto& [k, v] : ints) EXPECT_EQ(store->GetInt("i." + k, 42), v) << k;
  for (auto& [k, v] : floats) EXPECT_EQ(store->GetFloat("f." + k, 42.f), v) << k;
  for (auto& [k, v] : strings) EXPECT_EQ(store->GetString("s." + k, "default"), v) << k;
  EXPECT_TRUE(std::isnan(store->GetFloat("f.nan", 42.f)));
  EXPECT_EQ(store->GetString("", "default"), "");

  // Absent keys give the caller's default, or the type's zero.
  EXPECT_EQ(store->GetInt("absent", 7), 7);
  EXPECT_EQ(store->GetInt("absent"), 0);
  EXPECT_EQ(store->GetFloat("absent", 2.5f), 2.5f);
  EXPECT_EQ(store->GetFloat("absent"), 0.f);
  EXPECT_EQ(store->GetString("absent", "d"), "d");
  EXPECT_EQ(store->GetString("absent"), "");
  EXPECT_FALSE(store->HasKey("absent"));
}

TEST_F(PrefStoreTest, ReadingAnotherKindGivesTheDefault) {
  auto store = PrefStore::Open(path_);
  store->SetInt("int", 5);
  store->SetFloat("float", 5.f);
  store->SetString("string", "5");
  struct Case {
    const char* key;
    bool asInt, asFloat, asString;
  };
  // Each key holds five in its own kind, and nothing is converted: asking for the text "5" as an
  // int gives -9, the default. HasKey ignores the kind.
  for (const Case& c : {Case{"int", true, false, false}, Case{"float", false, true, false},
                        Case{"string", false, false, true}}) {
    EXPECT_EQ(store->GetInt(c.key, -9), c.asInt ? 5 : -9) << c.key;
    EXPECT_EQ(store->GetFloat(c.key, -9.f), c.asFloat ? 5.f : -9.f) << c.key;
    EXPECT_EQ(store->GetString(c.key, "-9"), c.asString ? "5" : "-9") << c.key;
    EXPECT_TRUE(store->HasKey(c.key)) << c.key;
  }
  // A new write of another kind replaces the kind too.
  store->SetString("int", "now text");
  EXPECT_EQ(store->GetInt("int", -9), -9);
  EXPECT_EQ(store->GetString("int"), "now text");
}

TEST_F(PrefStoreTest, HasDeleteAndDeleteAll) {
  // The file pass comes last, and its store closes at the end of the loop body, so the reopened
  // store below must find the 4 written after DeleteAll.
  for (bool onDisk : {false, true}) {
    SCOPED_TRACE(onDisk ? "file" : "memory");
    auto store = onDisk ? PrefStore::Open(path_) : PrefStore::InMemory();
    store->SetInt("a", 1);
    store->SetFloat("b", 2.f);
    store->SetString("c", "3");
    EXPECT_TRUE(store->HasKey("a"));
    store->DeleteKey("a");
    // Deleting a key that doesn't exist must be harmless.
    store->DeleteKey("never there");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 9), 9);
    EXPECT_TRUE(store->HasKey("b"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
    store->SetInt("a", 4);  // usable after DeleteAll
    EXPECT_EQ(store->GetInt("a"), 4);
  }
  auto reopened = PrefStore::Open(path_);
  EXPECT_EQ(reopened->GetInt("a"), 4);
  EXPECT_FALSE(reopened->HasKey("b"));
}

TEST_F(PrefStoreTest, FileHasTheDocumentedSchemaAndIsReadableWhileOpen) {
  auto store = PrefStore::Open(path_);
  store->SetInt("coins", 250);
  store->SetFloat("Sound", 1.f);
  store->SetString("CrossIconInfo", "{}");

  // Another connection sees every write at once, without the store closing.
  EXPECT_EQ(Query(path_, "SELECT sql FROM sqlite_schema WHERE type = 'table'"),
            (Rows{{"CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)"}}));
  // The value column has no declared type, so SQLite keeps each value in the type it was bound
  // with. Keys sort by byte, which puts capitals first: CrossIconInfo, Sound, coins.
  EXPECT_EQ(Query(path_, "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
            (Rows{{"CrossIconInfo", "string", "text", "{}"},
                  {"Sound", "float", "real", "1.0"},
                  {"coins", "int", "integer", "250"}}));
}

TEST_F(PrefStoreTest, WritesSurviveTheProcessBeingKilledRightAfter) {
  {
    // Closing this store moves its rows into the main file, so the child starts from settled
    // values that it then overwrites and deletes.
    auto store = PrefStore::Open(path_);
    store->SetInt("old", 1);
    store->SetInt("coins", 10);
  }
  int result = RunInChild([&] {
    auto store = PrefStore::Open(path_);
    store->SetInt("coins", 1234);
    store->SetFloat("Slow", -1.f);
    store->SetString("DataPlayerSpin", R"({"totalSpinFreeInDay":1})");
    store->DeleteKey("old");
    // SIGKILL can't be caught, so no destructor runs and SQLite gets no chance to fold the WAL
    // into the main file.
    raise(SIGKILL);
    return 0;
  });
  ASSERT_EQ(result, -SIGKILL);
  // The child never closed the store, so its writes are only in the WAL.
  EXPECT_TRUE(fs::exists(path_ + "-wal"));

  // Capturing starts before the reopen, so an error logged while SQLite recovers the WAL would be
  // counted.
  LogCapture log;
  auto store = PrefStore::Open(path_);
  EXPECT_EQ(store->GetInt("coins"), 1234);
  EXPECT_EQ(store->GetFloat("Slow"), -1.f);
  EXPECT_EQ(store->GetString("DataPlayerSpin"), R"({"totalSpinFreeInDay":1})");
  EXPECT_FALSE(store->HasKey("old"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// A real store with enough rows to span several pages, for corruption cases.
std::string MakeRealStoreBytes(const std::string& path) {
  {
    // The scope matters: closing the last connection copies the WAL into the main file. Read
    // earlier, the bytes could lack most of the rows.
    auto store = PrefStore::Open(path);
    // The values alone take 300 * 40 = 12000 bytes; keys, kinds and the key's index push the file
    // past the four 4096-byte blocks the caller requires.
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(40, 'v'));
  }
  std::string bytes = ReadAll(path);
  fs::remove(path);
  return bytes;
}

TEST_F(PrefStoreTest, DamagedFileIsMovedAsideAndAFreshStoreWorks) {
  const std::string real = MakeRealStoreBytes(path_);
  ASSERT_GT(real.size(), 4 * 4096u);
  std::string pageDamaged = real;
  // Overwrites bytes 4096 to 8191 and leaves the first block, with the SQLite header and the
  // schema, intact. The file therefore still looks like a database until its later pages are read.
  std::fill(pageDamaged.begin() + 4096, pageDamaged.begin() + 2 * 4096, '\xff');

  // The connection closes when the lambda returns, so the file is complete before the test takes
  // its snapshot.
  auto wrongLayout = [&] {
    OtherConnection db(path_);
    db.Exec("CREATE TABLE prefs(name TEXT, data BLOB)");
    db.Exec("INSERT INTO prefs VALUES('a', 'b')");
  };
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // The header case passes a length of 16 because the SQLite signature is 15 characters plus a
  // zero byte, which a plain literal would drop. The truncated case keeps the first 4096 bytes and
  // 100 of the next block, so the header describes more pages than exist.
  const std::vector<Case> cases = {
      {"text file", [&] { WriteAll(path_, "coins=100\nthis is not a database\n"); }},
      {"sqlite header then garbage",
       [&] { WriteAll(path_, std::string("SQLite format 3\0", 16) + std::string(5000, '\x5a')); }},
      {"damaged page", [&] { WriteAll(path_, pageDamaged); }},
      {"truncated", [&] { WriteAll(path_, real.substr(0, 4096 + 100)); }},
      {"prefs table of another layout", wrongLayout},
      // A valid database that is not ours is not adopted (and so never
      // changed): the player's other file stays whole beside the fresh one.
      {"only another table",
       [&] {
         OtherConnection(path_).Exec("CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep me')");
       }},
      {"our table and another",
       [&] {
         OtherConnection db(path_);
         db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");
         db.Exec("CREATE TABLE notes(t TEXT)");
       }},
      {"our table with a trigger",
       [&] {
         OtherConnection db(path_);
         db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");
         // The table itself has the right layout, but this trigger empties it after each insert,
         // so adopting the file would lose every value written.
         db.Exec("CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make();
    // Taken before Open, since the moved file is compared with these bytes.
    const std::string damaged = ReadAll(path_);

    LogCapture log;
    auto store = PrefStore::Open(path_);
    EXPECT_TRUE(log.Has(LogLevel::Error, path_)) << "no error line naming the file";
    EXPECT_TRUE(log.Has(LogLevel::Error, "damaged"));
    // A sorted list puts a name ahead of longer names that begin with it, so the main file comes
    // before side files moved along with it.
    auto broken = BrokenFiles(dir_);
    ASSERT_FALSE(broken.empty());
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes.
    EXPECT_TRUE(ReadAll((dir_ / broken[0]).string()) == damaged)
        << "moved-aside file must keep the old bytes";
    EXPECT_TRUE(log.Has(LogLevel::Error, broken[0]));

    ASSERT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->HasKey("a"));
    store->SetInt("coins", 5);
    // Closes the fresh store first, so the next open shows that the value reached the file.
    store.reset();
    // The first open had to log errors; the second must log none, so the damage is dealt with
    // once.
    log.Clear();
    EXPECT_EQ(PrefStore::Open(path_)->GetInt("coins"), 5);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
}

TEST_F(PrefStoreTest, EmptyFileIsAdoptedAsAFreshStore) {
  // SQLite treats a file of zero bytes as a valid empty database, so there is nothing to rescue.
  WriteAll(path_, "");
  LogCapture log;
  auto store = PrefStore::Open(path_);
  store->SetInt("coins", 3);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(BrokenFiles(dir_).empty());
  EXPECT_EQ(Query(path_, "SELECT value FROM prefs WHERE key = 'coins'"), (Rows{{"3"}}));
}

// A healthy store that can't be opened this time (no permission, a full
// disk) keeps the player's progress: the file is not touched, this launch
// runs in memory, and the next launch opens it again.
TEST_F(PrefStoreTest, HealthyFileThatCannotBeOpenedIsLeftForTheNextLaunch) {
  struct Case {
    const char* name;
    // Makes `path` unopenable; false when this machine can't (the case is
    // skipped). Returns the undo.
    std::function<bool(const fs::path& dir, std::function<void()>& undo)> block;
    bool asNobody;  // open as an unprivileged user (root ignores permissions)
  };
  const std::vector<Case> cases = {
      {"no permission",
       [](const fs::path& dir, std::function<void()>& undo) {
         fs::permissions(dir / "prefs.sqlite", fs::perms::none);
         fs::permissions(dir, fs::perms::all);  // the folder itself is open to all
         // The undo runs after this lambda has returned, so it captures the path by value.
         undo = [dir] {
           fs::permissions(dir / "prefs.sqlite", fs::perms::owner_read | fs::perms::owner_write);
           fs::permissions(dir, fs::perms::owner_all);
         };
         return true;
       },
       true},
      {"disk full",
       [](const fs::path& dir, std::function<void()>& undo) {
         // Fill the small file system the store lives on.
         std::ofstream filler(dir / "filler", std::ios::binary);
         std::string block(4096, 'f');
         // The loop stops at the first failed write. On the 256 KiB file system that comes after
         // at most 64 blocks, and the limit of 100000 is just a stop. Flushing each block makes a
         // full disk show at once instead of hiding in the stream's buffer.
         for (int i = 0; i < 100000 && filler.write(block.data(), block.size()); ++i) filler.flush();
         undo = [dir] { fs::remove(dir / "filler"); };
         return true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = dir_ / "store";
    fs::create_directories(dir);
    bool mounted = false;
    if (std::string(c.name) == "disk full") {
      // Mounting needs privileges, so without them the case is skipped instead of filling the real
      // disk.
      mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
      if (!mounted) {
        std::printf("skipped: cannot mount a small file system here\n");
        continue;
      }
    }
    const std::string path = (dir / "prefs.sqlite").string();
    // The temporary store closes at the end of the statement, so the snapshot on the next line
    // holds the value.
    PrefStore::Open(path)->SetInt("coins", 41);
    const std::string before = ReadAll(path);
    std::function<void()> undo;
    ASSERT_TRUE(c.block(dir, undo));
    int result = RunInChild([&] {
      // Changing the user can't be undone, which is one reason this runs in a child. An ordinary
      // user skips the call, because permissions already bind it. Code 100 marks a failed setup,
      // not a failed store.
      if (c.asNobody && geteuid() == 0 && setuid(65534) != 0) return 100;
      LogCapture log;
      auto store = PrefStore::Open(path);
      if (store->IsPersistent()) return 1;
      if (!log.Has(LogLevel::Error, path) || !log.Has(LogLevel::Error, "left as it is")) return 2;
      store->SetInt("coins", 5);  // the game goes on in memory
      if (store->GetInt("coins") != 5) return 3;
      return 0;
    });
    // Must come before the file is read back: without its permissions restored, an ordinary user
    // would read an empty string.
    undo();
    EXPECT_EQ(result, 0) << "1: opened, 2: no error line, 3: no memory store";
    EXPECT_TRUE(BrokenFiles(dir).empty()) << "a healthy file must not be moved aside";
    EXPECT_TRUE(ReadAll(path) == before) << "the file is untouched";
    EXPECT_EQ(PrefStore::Open(path)->GetInt("coins"), 41) << "the next launch has the progress";
    // A mounted folder can't be removed, so the file system is detached first; MNT_DETACH works
    // even if something still has it open.
    if (mounted) umount2(dir.c_str(), MNT_DETACH);
    fs::remove_all(dir);
  }
}

TEST_F(PrefStoreTest, UnopenablePathFallsBackToMemory) {
  // A regular file in the middle of the path blocks the store for root too, so this case needs no
  // change of user.
  WriteAll((dir_ / "file").string(), "a regular file, not a folder");
  const std::string path = (dir_ / "file" / "prefs.sqlite").string();
  LogCapture log;
  auto store = PrefStore::Open(path);
  EXPECT_TRUE(log.Has(LogLevel::Error, path));
  EXPECT_TRUE(log.Has(LogLevel::Error, "memory only"));
  EXPECT_FALSE(store->IsPersistent());
  // The store keeps reporting the path it was asked for, even though nothing is saved there.
  EXPECT_EQ(store->Path(), path);
  store->SetString("k", "v");
  EXPECT_EQ(store->GetString("k"), "v");
}

TEST_F(PrefStoreTest, FileLockedByAnotherProgramIsLeftAlone) {
  {
    // Building the file by hand leaves it in SQLite's default rollback journal mode. A store's own
    // file uses a WAL, where the exclusive transaction below would not keep readers out.
    OtherConnection db(path_);
    db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");
    db.Exec("INSERT INTO prefs VALUES('coins', 'int', 77)");
  }
  {
    // Rollback journal mode: an exclusive transaction keeps every reader out.
    OtherConnection holder(path_);
    holder.Exec("BEGIN EXCLUSIVE");
    LogCapture log;
    auto store = PrefStore::Open(path_);
    EXPECT_TRUE(log.Has(LogLevel::Error, path_));
    EXPECT_TRUE(log.Has(LogLevel::Error, "locked"));
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(BrokenFiles(dir_).empty()) << "a healthy file must not be moved aside";
    holder.Exec("ROLLBACK");
  }
  EXPECT_EQ(PrefStore::Open(path_)->GetInt("coins"), 77);
}

TEST_F(PrefStoreTest, FailedWritesLogAndKeepTheOldValues) {
  auto store = PrefStore::Open(path_);
  store->SetInt("coins", 1);
  store->SetString("name", "old");
  {
    OtherConnection holder(path_);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything. The store is
    // already open in WAL mode, so its reads go on while its writes are refused.
    holder.Exec("BEGIN IMMEDIATE");  // holds the write lock
    LogCapture log;
    store->SetInt("coins", 2);
    store->SetString("name", "new");
    store->DeleteKey("coins");
    store->DeleteAll();
    // One error for each of the four refused calls: two sets, one delete and DeleteAll.
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
    EXPECT_TRUE(log.Has(LogLevel::Error, "\"coins\""));
    EXPECT_TRUE(log.Has(LogLevel::Error, path_));
    // Reads still work while another program writes.
    EXPECT_EQ(store->GetInt("coins"), 1);
    EXPECT_EQ(store->GetString("name"), "old");
    holder.Exec("ROLLBACK");
  }
  store->SetInt("coins", 3);
  EXPECT_EQ(store->GetInt("coins"), 3);
}

TEST_F(PrefStoreTest, WriteOnAFullDiskLogsAndTheStoreRecovers) {
  {
    auto store = PrefStore::Open(path_);
    store->SetString("record", "old");
  }
  // A file size limit makes growing writes fail the way a full disk does.
  int result = RunInChild([&] {
    // By default, crossing the file size limit kills the process with SIGXFSZ. Ignored, the write
    // fails with an error the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    auto store = PrefStore::Open(path_);
    uintmax_t largest = 0;
    // The limit applies to each file by itself. Setting it to the largest of the three lets
    // existing bytes be rewritten, while no file can grow beyond that size.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::error_code ec;
      uintmax_t size = fs::file_size(path_ + suffix, ec);
      // A side file that doesn't exist sets the error code and is passed over.
      if (!ec) largest = std::max(largest, size);
    }
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    // The hard limit stays as it was, since an unprivileged process can raise the soft limit again
    // only up to that.
    limit.rlim_cur = largest;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    LogCapture log;
    // The long value can't fit without growing a file, so the write has to fail and the old value
    // must remain readable.
    store->SetString("record", std::string(200000, 'n'));
    if (!log.Has(LogLevel::Error, "\"record\"")) return 1;
    if (store->GetString("record") != "old") return 2;
    limit.rlim_cur = unlimited;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    store->SetString("record", "new");
    if (store->GetString("record") != "new") return 3;
    return 0;
  });
  EXPECT_EQ(result, 0) << "1: no error line, 2: failed write changed the value, 3: no recovery";
  // The child closed its store before exiting, so this also shows that the write made after the
  // failure reached the file.
  EXPECT_EQ(PrefStore::Open(path_)->GetString("record"), "new");
}

TEST_F(PrefStoreTest, ReadOnlyFileOrFolderKeepsTheGameGoing) {
  {
    auto store = PrefStore::Open(path_);
    store->SetInt("coins", 5);
  }
  const std::string before = ReadAll(path_);
  struct Case {
    const char* name;
    fs::perms folder;
    // In the child; 0 when the store behaved, else which check failed.
    std::function<int(const std::string&)> check;
  };
  const std::vector<Case> cases = {
      // The folder lets SQLite make its side files: values are read from the
      // file, writes fail with error lines.
      {"read-only file", fs::perms::all,
       [](const std::string& path) {
         LogCapture log;
         auto store = PrefStore::Open(path);
         if (!log.Has(LogLevel::Warning, "read-only")) return 1;
         if (store->GetInt("coins") != 5) return 2;
         store->SetInt("coins", 6);
         store->DeleteAll();
         // Exactly two errors: one for SetInt and one for DeleteAll. The open itself may only
         // warn, because reading works.
         if (log.Count(LogLevel::Error) != 2 || !log.Has(LogLevel::Error, "\"coins\"")) return 3;
         if (store->GetInt("coins") != 5) return 4;
         return 0;
       }},
      // Nothing can be made next to a WAL file: the store works in memory.
      {"read-only file in a read-only folder",
       fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       [](const std::string& path) {
         LogCapture log;
         auto store = PrefStore::Open(path);
         if (!log.Has(LogLevel::Error, path)) return 1;
         if (store->IsPersistent()) return 2;
         store->SetInt("coins", 6);
         if (store->GetInt("coins") != 6) return 3;
         return 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_ + "-wal");  // side files left by the previous case
    fs::remove(path_ + "-shm");
    // Set again for each case, before the folder's own permissions may take away write access.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_, c.folder);
    int result = RunInChild([&] {
      // Root writes anyway, so the child drops to an unprivileged user.
      if (geteuid() == 0 && setuid(65534) != 0) return 100;
      return c.check(path_);
    });
    // Gives the owner write access to the folder again, so the next case can remove side files and
    // TearDown can delete the folder.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(BrokenFiles(dir_).empty()) << "a healthy file must not be moved aside";
    EXPECT_TRUE(ReadAll(path_) == before);
  }
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(PrefStore::Open(path_)->GetInt("coins"), 5);
}

TEST(PrefsGlobal, StartsInMemoryAndUsesTheInstalledStore) {
  InstallPrefs(nullptr);  // back to the state before any install
  Prefs().SetInt("before", 1);
  EXPECT_EQ(Prefs().GetInt("before"), 1);
  EXPECT_FALSE(Prefs().IsPersistent());

  const std::string path = paths::Join(paths::DataDir(), "prefs-global.sqlite");
  InstallPrefs(PrefStore::Open(path));
  EXPECT_EQ(Prefs().Path(), path);
  // Installing a store replaces the old one; values set earlier in memory are not carried over.
  EXPECT_FALSE(Prefs().HasKey("before"));
  Prefs().SetInt("after", 2);
  InstallPrefs(nullptr);
  // After the reset Prefs() hands out a new in-memory store, so the key is gone there while the
  // file still holds it.
  EXPECT_FALSE(Prefs().HasKey("after"));
  EXPECT_EQ(PrefStore::Open(path)->GetInt("after"), 2);
}

// Readers that keep a value may keep it while the count stands still, so every
// way a stored value can change must move it, and reads must not.
TEST(PrefsGlobal, ChangeCountMovesOnEveryWriteAndStoreSwapButNotOnReads) {
  InstallPrefs(PrefStore::InMemory());
  Prefs().SetInt("n", 1);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool moves;
  };
  // The order matters. DeleteKey removes the "s" that SetString has just written, and the last
  // case needs the reset right before it, because a later Prefs() call finds the store already
  // made.
  const std::vector<Case> cases = {
      {"GetInt", [] { (void)Prefs().GetInt("n"); }, false},
      {"GetFloat", [] { (void)Prefs().GetFloat("n"); }, false},
      {"GetString", [] { (void)Prefs().GetString("n"); }, false},
      {"HasKey", [] { (void)Prefs().HasKey("n"); }, false},
      {"SetInt", [] { Prefs().SetInt("n", 2); }, true},
      {"SetFloat", [] { Prefs().SetFloat("f", 0.5f); }, true},
      {"SetString", [] { Prefs().SetString("s", "x"); }, true},
      {"DeleteKey", [] { Prefs().DeleteKey("s"); }, true},
      {"DeleteAll", [] { Prefs().DeleteAll(); }, true},
      {"InstallPrefs", [] { InstallPrefs(PrefStore::InMemory()); }, true},
      {"InstallPrefs(nullptr)", [] { InstallPrefs(nullptr); }, true},
      // The in-memory store made on the first use after a reset is a new store too.
      {"first Prefs() after a reset", [] { (void)Prefs(); }, true},
  };
  for (const Case& c : cases) {
    // Read without going through Prefs(), which could itself create a store and move the count
    // before the action runs.
    const std::uint64_t before = PrefChangeCount();
    c.act();
    // Tests for a difference rather than a step of one, so an action may move the count more than
    // once.
    EXPECT_EQ(PrefChangeCount() != before, c.moves) << c.what;
  }
  // Leaves no installed store behind for tests that run later in the same process.
  InstallPrefs(nullptr);
}

}  // namespace
}  // namespace engine
