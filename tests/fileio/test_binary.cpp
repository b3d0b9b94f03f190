// Direct-access records and framed sequential binary records.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "tests/fileio/workdir.h"

using fileio::Access;
using fileio::ERREXIT;
using fileio::IoStat;
using fileio::Status;

namespace {

constexpr int U = 9;
constexpr int NGL = 3;
constexpr int L = 4 * NGL;

using Rec = std::array<float, NGL>;

class Binary : public WorkDir {
 protected:
  static void openDirect(Status st, int recl = L) {
    fileio::open(U, "u2.unf", st, Access::DIRECT, fileio::Form::DEFAULT, recl);
  }
  static Rec rec(int n) { return {float(n), float(n) + 0.5f, -float(n)}; }
  static Rec readRec(int n) {
    Rec r;
    r.fill(99.0f);
    EXPECT_EQ(fileio::dread(U, n, r.data(), sizeof r), IoStat::OK) << n;
    return r;
  }
  static void writeRec(int n) {
    const Rec r = rec(n);
    fileio::dwrite(U, n, r.data(), sizeof r);
  }
};

TEST_F(Binary, RecordBeyondTheLastIsAnError) {
  constexpr int NN = 10;
  openDirect(Status::NEW);
  for (int n = 1; n <= NN; ++n) writeRec(n);
  Rec r{};
  EXPECT_EQ(fileio::dread(U, NN + 1, r.data(), sizeof r, ERREXIT), IoStat::ERR);
  EXPECT_EQ(readRec(NN), rec(NN));
  EXPECT_THROW(fileio::dread(U, NN + 1, r.data(), sizeof r), fileio::ProgramEnd);
  EXPECT_FALSE(fileio::connected(U));
}

TEST_F(Binary, SkippedRecordsReadAsZeros) {
  openDirect(Status::NEW);
  writeRec(1);
  writeRec(5);
  EXPECT_EQ(readRec(3), (Rec{0.0f, 0.0f, 0.0f}));
  fileio::close(U);
  EXPECT_EQ(slurp("u2.unf").size(), 5u * L);
  openDirect(Status::OLD);  // an existing file keeps its records
  EXPECT_EQ(readRec(3), (Rec{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(readRec(5), rec(5));
  EXPECT_EQ(fileio::dread(U, 6, nullptr, 0, ERREXIT), IoStat::ERR);
  writeRec(8);  // past the end on disk: records 6 and 7 between
  EXPECT_EQ(readRec(7), (Rec{0.0f, 0.0f, 0.0f}));
  fileio::close(U);
  const std::string bytes = slurp("u2.unf");
  ASSERT_EQ(bytes.size(), 8u * L);
  EXPECT_EQ(bytes.substr(5 * L, 2 * L), std::string(2 * L, '\0'));
  EXPECT_EQ(bytes.substr(2 * L, 2 * L), std::string(2 * L, '\0'));
}

TEST_F(Binary, ShortWriteIsZeroFilledAndLaidOutByRecordNumber) {
  openDirect(Status::NEW, 8);
  const std::int32_t a = 0x01020304, b = -1;
  fileio::dwrite(U, 2, &a, 4);
  fileio::dwrite(U, 1, &b, 4);
  fileio::flushAll();
  const std::string want("\xff\xff\xff\xff\0\0\0\0\x04\x03\x02\x01\0\0\0\0", 16);
  EXPECT_EQ(slurp("u2.unf"), want);
  std::int32_t back[2] = {7, 7};
  EXPECT_EQ(fileio::dread(U, 2, back, 8), IoStat::OK);
  EXPECT_EQ(back[0], a);
  EXPECT_EQ(back[1], 0);
}

// Far more records than the cache holds: every one survives eviction, reads
// back in any order and is on disk after the close.
TEST_F(Binary, ManyRecordsThroughTheCache) {
  constexpr int N = 400000;  // 4.8 MB
  openDirect(Status::NEW);
  for (int n = 1; n <= N; n += 2) writeRec(n);
  for (int n = N; n >= 2; n -= 2) writeRec(n);
  for (int n = 1; n <= N; n += 7919) ASSERT_EQ(readRec(n), rec(n));
  fileio::close(U);
  const std::string bytes = slurp("u2.unf");
  ASSERT_EQ(bytes.size(), std::size_t(N) * L);
  for (int n = 1; n <= N; n += 997) {
    Rec r;
    std::memcpy(r.data(), bytes.data() + std::size_t(n - 1) * L, L);
    ASSERT_EQ(r, rec(n)) << n;
  }
}

// The pages of a closed file serve the next one: what the first file held
// never shows through in the second.
TEST_F(Binary, PagesOfAClosedFileLeaveNothingInTheNext) {
  constexpr int N = 20000;  // 240 kB: several pages
  openDirect(Status::NEW);
  for (int n = 1; n <= N; ++n) writeRec(n);
  fileio::close(U);
  fileio::open(U, "other.unf", Status::NEW, Access::DIRECT, fileio::Form::DEFAULT, L);
  writeRec(N);
  EXPECT_EQ(readRec(N / 2), (Rec{0.0f, 0.0f, 0.0f}));
  fileio::close(U);
  const std::string bytes = slurp("other.unf");
  ASSERT_EQ(bytes.size(), std::size_t(N) * L);
  EXPECT_EQ(bytes.substr(0, std::size_t(N - 1) * L), std::string(std::size_t(N - 1) * L, '\0'));
}

// A run of records moved in one transfer is the records one by one, both
// ways, across the cache's pages; a run that reaches beyond the end of the
// file names the first record that the file does not hold.
TEST_F(Binary, RunsOfRecordsAreTheSingleRecords) {
  constexpr int N = 12000;  // 144 kB: a run over three pages
  openDirect(Status::NEW);
  std::vector<Rec> run(N);
  for (int n = 1; n <= N; ++n) run[n - 1] = rec(n);
  fileio::dwriteRecords(U, 2, N - 1, run.data() + 1, L);
  writeRec(1);
  for (int n = 1; n <= N; n += 1009) ASSERT_EQ(readRec(n), rec(n)) << n;
  EXPECT_EQ(readRec(N), rec(N));
  std::vector<Rec> back(N);
  fileio::dreadRecords(U, 1, N, back.data(), L);
  EXPECT_EQ(back, run);
  fileio::close(U);
  const std::string bytes = slurp("u2.unf");
  ASSERT_EQ(bytes.size(), std::size_t(N) * L);
  EXPECT_EQ(std::memcmp(bytes.data(), run.data(), bytes.size()), 0);

  openDirect(Status::OLD);
  EXPECT_THROW(fileio::dreadRecords(U, N - 1, 4, back.data(), L), fileio::ProgramEnd);
  ASSERT_FALSE(console.empty());
  EXPECT_NE(console.back().find("record " + std::to_string(N + 1) + " lies beyond"), std::string::npos)
      << console.back();
  openDirect(Status::OLD);
  EXPECT_THROW(fileio::dwriteRecords(U, 1, 1, back.data(), L / 2), fileio::ProgramEnd);  // not whole records
}

TEST_F(Binary, SequentialRecordsAreFramedByTheirLength) {
  spit("nei.unf", std::string(100, 'x'));  // cut after the last record written
  fileio::open(11, "nei.unf", Status::UNKNOWN, Access::SEQUENTIAL, fileio::Form::UNFORMATTED);
  const std::int32_t one = 7;
  const float three[3] = {1.0f, -2.0f, 0.5f};
  fileio::bwrite(11, &one, sizeof one);
  fileio::bwrite(11, three, sizeof three);
  fileio::close(11);
  std::string want("\x04\0\0\0\x07\0\0\0\x04\0\0\0\x0c\0\0\0", 16);
  want.append(reinterpret_cast<const char*>(three), sizeof three);
  want.append("\x0c\0\0\0", 4);
  EXPECT_EQ(slurp("nei.unf"), want);
}

TEST_F(Binary, MisusedUnitsEndTheRun) {
  Rec r{};
  EXPECT_THROW(fileio::dread(U, 1, r.data(), sizeof r), fileio::ProgramEnd);  // no connection
  openDirect(Status::NEW);
  EXPECT_THROW(fileio::dwrite(U, 0, r.data(), sizeof r), fileio::ProgramEnd);
  openDirect(Status::OLD);
  EXPECT_THROW(fileio::dwrite(U, 1, r.data(), L + 1), fileio::ProgramEnd);
}

}  // namespace
