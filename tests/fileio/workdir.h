// A fresh temporary directory made current for one test, with the console
// captured and every unit dropped before and after.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "fileio/fileio.h"

// Each test runs in its own directory under the system temp path, named with a random number and
// the test name, and made current so relative names such as fort.15 land there. SetUp clears every
// unit and routes console output into console and console input from typed. TearDown clears the
// units again before going back and removing the directory.
class WorkDir : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("velkor_fileio_" + std::to_string(std::random_device{}()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    fileio::resetUnits();
    platform::resetHooks();
    platform::hooks().consoleOut = [this](const std::string& line) { console.push_back(line); };
    // Returns false once typed is used up, which the console read takes as the end of input.
    platform::hooks().consoleIn = [this](std::string& line) {
      if (typed.empty()) return false;
      line = typed.front();
      typed.erase(typed.begin());
      return true;
    };
  }
  void TearDown() override {
    fileio::resetUnits();
    platform::resetHooks();
    std::filesystem::current_path(start_);
    std::filesystem::remove_all(dir_);
  }

  // Binary mode, so CR LF line ends are compared byte for byte.
  static std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void spit(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  std::vector<std::string> console;  // lines written on the console
  std::vector<std::string> typed;    // lines the console read returns

 private:
  std::filesystem::path start_, dir_;
};
