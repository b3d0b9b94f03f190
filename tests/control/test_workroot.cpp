// The working-directory root asked for on the console when it cannot be made.
#include <gtest/gtest.h>

#include <filesystem>

#include "control/startup.h"
#include "model/model.h"
#include "tests/fileio/workdir.h"

namespace {

// The tests answer through `typed` and read the console lines back through `console`, both from
// WorkDir.
class WorkRoot : public WorkDir {};

TEST_F(WorkRoot, TypedRootAfterAFailedOne) {
  model::resetModel();
  const std::string here = std::filesystem::current_path().string();
  // The root is taken beside the Exe folder: "here/missing/deeper/Exe" gives
  // "here/missing/deeper/work", which cannot be made because its parents are missing.
  model::M().EXEDIR = here + "/missing/deeper/Exe";
  std::filesystem::create_directory("typed");
  // The empty first answer is refused with the same message and nothing after the colon; the
  // second is used, with the case name appended.
  typed = {"", here + "/typed"};
  fileio::Path dir;
  control::MKWORKDIR("shell", dir);
  const std::vector<std::string> expected = {
      " * Unable to create first \"Directory\\WORK\":" + here + "/missing/deeper/work",
      " Input another working directory (full path):",
      " * Unable to create first \"Directory\\WORK\":",
      " Input another working directory (full path):",
      " Working Directory:" + here + "/typed/shell/ (created)"};
  EXPECT_EQ(console, expected);
  EXPECT_EQ(dir.trim(), here + "/typed/shell/");
  EXPECT_TRUE(std::filesystem::is_directory("typed/shell"));
  EXPECT_EQ(slurp("work_dir.dat"), here + "/typed/shell/\r\n");
}

TEST_F(WorkRoot, RomanianExistingDirectory) {
  model::resetModel();
  model::M().LANGRO = true;
  const std::string here = std::filesystem::current_path().string();
  // "p/Exe" gives the root "p/work"; "shell" already exists there, so a single Romanian line is
  // printed.
  model::M().EXEDIR = here + "/p/Exe";
  std::filesystem::create_directories("p/work/shell");
  fileio::Path dir;
  control::MKWORKDIR("shell", dir);
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0], " Directoriul de lucru:" + here + "/p/work/shell/ (exista)");
}

}  // namespace
