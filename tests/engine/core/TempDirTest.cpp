// A tool's private temporary folder: private, unique, and gone after the
// process ends, also when it is ended by a termination signal.
#include "engine/core/TempDir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using engine::TempDir;
namespace fs = std::filesystem;

// Both folders are made with the same tag in one process, so their names must differ by more than
// the tag. The path is copied to a string outside the block because it is checked after both
// objects are gone.
TEST(TempDir, IsPrivateUniqueAndRemovedWithItsContents) {
  std::string kept;
  {
    TempDir a("test"), b("test");
    ASSERT_FALSE(a.Path().empty());
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_NE(fs::path(a.Path()).filename().string().find("tumblewreck-test-"), std::string::npos);
    // lstat does not follow a symbolic link, so the mode tested belongs to the entry itself and
    // not to something it points to.
    struct stat st;
    ASSERT_EQ(::lstat(a.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "no other user may plant files";
    fs::create_directories(fs::path(a.Path()) / "cache/deeper");
    std::ofstream(fs::path(a.Path()) / "cache/deeper/f") << "x";
    kept = a.Path();
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(TempDir, IsRemovedWhenTheProcessIsEndedByASignal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(pipeFds[0]);
      TempDir dir("signal");
      fs::create_directories(fs::path(dir.Path()) / "cache");
      std::ofstream(fs::path(dir.Path()) / "prefs.sqlite") << "data";
      std::ofstream(fs::path(dir.Path()) / "cache/image.jpg") << "data";
      // The path is sent after the files exist, so once the parent has read the line the tree is
      // complete. The newline marks its end.
      std::string line = dir.Path() + "\n";
      if (write(pipeFds[1], line.data(), line.size()) < 0) _exit(3);
      // The child never leaves this loop, so the destructor of dir does not run by normal scope
      // exit; removal has to come from the signal.
      for (;;) pause();
    }
    // With the parent's write end closed, read returns 0 if the child dies early, and the loop
    // below ends instead of blocking.
    close(pipeFds[1]);
    std::string path;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') path += c;
    close(pipeFds[0]);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::exists(path));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "the process still ends by the signal";
    EXPECT_FALSE(fs::exists(path)) << path;
    // Clears up after a failed expectation; the error_code form does not throw if the folder is
    // already gone.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
}
