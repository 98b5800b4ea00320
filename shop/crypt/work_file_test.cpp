/*
 * Tests of the work files in a scratch directory: the name chosen and its mode, text-mode line
 * ends, zeroing before removal, the three refusals, and cleanup at exit and on a signal. Cases
 * that end a process or count live files run through run_in_child, so one case's live files and
 * exit handler do not reach the next.
 */
#include "shop/crypt/work_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <csignal>

#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// value() throws when no file was made, which fails the calling test.
WorkFile made_work_file(const std::string& work_dir, bool text) {
  return create_work_file(work_dir, text).file.value();
}

// Asks for a work file as a run does, writing a refusal where the run's
// answer goes.
void work_file_or_answer(const std::string& work_dir) {
  // The refusal is empty when a file was made, and also for the ninth file, whose message goes to
  // standard error instead.
  std::fputs(create_work_file(work_dir, false).refusal.c_str(), stdout);
}

TEST(WorkFile, LowestFreeNameCreatedForTheOwnerOnly) {
  ScratchDir dir;
  std::string work_dir = dir.path() + "/";
  // $00 holds a file that no run made and $01 is a symbolic link; both must be left alone, so the
  // lowest free name is $02.
  write_file(dir.file("pgptemp.$00"), "someone else's");
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("pgptemp.$01").c_str()), 0);

  WorkFile file = made_work_file(work_dir, false);
  EXPECT_EQ(file.name, work_dir + "pgptemp.$02");
  struct stat info {};
  ASSERT_EQ(stat(file.name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_FALSE(file_exists(dir.file("target")));  // the link was not followed
  EXPECT_EQ(read_file(dir.file("pgptemp.$00")), "someone else's");
  std::fclose(file.file);
  remove_work_file(file.name);
  EXPECT_FALSE(file_exists(file.name));
}

TEST(WorkFile, TextModeWritesCarriageReturns) {
  ScratchDir dir;
  WorkFile file = made_work_file(dir.path() + "/", true);
  // The text-mode stream is expected to store each "\n" as "\r\n".
  std::fputs("a\nb\n", file.file);
  std::fclose(file.file);
  EXPECT_EQ(read_file(file.name), "a\r\nb\r\n");
  remove_work_file(file.name);
}

// The bytes are overwritten before the name goes: a second link to the file
// shows what is left of its contents.
TEST(WorkFile, ContentsAreOverwrittenBeforeRemoval) {
  ScratchDir dir;
  WorkFile file = made_work_file(dir.path() + "/", false);
  std::fputs("card 4111 1111 1111 1111", file.file);
  std::fclose(file.file);
  // The hard link shares the file's bytes, so after the name is removed it must show all 24 bytes
  // as zeros.
  ASSERT_EQ(link(file.name.c_str(), dir.file("witness").c_str()), 0);
  remove_work_file(file.name);
  EXPECT_FALSE(file_exists(file.name));
  EXPECT_EQ(read_file(dir.file("witness")), std::string(24, '\0'));
}

TEST(WorkFile, RefusalsTellWhy) {
  ScratchDir dir;
  std::string work_dir = dir.path() + "/";
  struct Case {
    const char* name;
    std::function<void()> body;
    std::string out, err;
  } cases[] = {
      {"a ninth work file",
       [&] {
         // Eight files reach kMaxWorkFiles; the ninth call gets no file, an empty refusal and the
         // message on standard error.
         for (int i = 0; i < 9; ++i) work_file_or_answer(work_dir);
       },
       "", "Out of temporary files\n"},
      {"all names taken",
       [&] {
         for (int i = 0; i < 100; ++i) {
           char name[16];
           std::snprintf(name, sizeof name, "pgptemp.$%02d", i);
           // A plain file under every name from $00 to $99, none claimed by a run, so all 100
           // names are skipped.
           write_file(dir.file(name), "");
         }
         work_file_or_answer(work_dir);
       },
       "tempfile: cannot find unique name\r\n", ""},
      {"no such directory", [&] { work_file_or_answer(work_dir + "missing/"); },
       "Cannot create temporary file '" + work_dir + "missing/pgptemp.$00'\r\n", ""},
  };
  for (const Case& c : cases) {
    ProcessResult result = run_in_child(c.body, dir.path());
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    // Clears every name so that each case starts from an empty directory.
    for (int i = 0; i < 100; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "pgptemp.$%02d", i);
      std::remove(dir.file(name).c_str());
    }
  }
}

TEST(WorkFile, ProcessEndRemovesWhatIsLeft) {
  ScratchDir dir;
  ProcessResult result = run_in_child(
      [&] {
        WorkFile a = made_work_file(dir.path() + "/", true);
        std::fputs("order text", a.file);
        std::fflush(a.file);
        // The second file is made and left, so exit must remove both $00 and $01, the first while
        // its stream is still open.
        create_work_file(dir.path() + "/", false);
        std::exit(0);
      },
      dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(file_exists(dir.file("pgptemp.$00")));
  EXPECT_FALSE(file_exists(dir.file("pgptemp.$01")));
}

// A signal ends the run as the web server sees it, by that signal; the name
// is gone and a second link shows that the text was overwritten.
TEST(WorkFile, EndingSignalRemovesAndOverwrites) {
  ScratchDir dir;
  ProcessResult result = run_in_child(
      [&] {
        WorkFile file = made_work_file(dir.path() + "/", false);
        std::fputs("card 4111 1111 1111 1111", file.file);
        std::fflush(file.file);
        // Exit status 1 tells a failed link apart from the expected death by SIGTERM.
        if (link(file.name.c_str(), dir.file("witness").c_str()) != 0) std::exit(1);
        raise(SIGTERM);
      },
      dir.path());
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_FALSE(file_exists(dir.file("pgptemp.$00")));
  EXPECT_EQ(read_file(dir.file("witness")), std::string(24, '\0'));
}

}  // namespace

}  // namespace shop
