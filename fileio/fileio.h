// The unit-addressed file layer. Every file, the console included, is reached
// by a unit number: text read in free format, text written in free format or
// through a Format, direct-access binary records, framed sequential binary
// records. Failures that have no exit end the run through ProgramEnd.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/text.h"

namespace fileio {

constexpr int CON = -1;  // the console: always there, never opened or closed
// The console for a message that ends the run: each line also reaches
// standard error (the console's open "$" record is shared).
constexpr int CONERR = -2;
// The console for a prompt that waits for the user: each line also reaches
// standard error when standard output is not a terminal, like the questions.
constexpr int CONASK = -3;

// Thrown to end the program; caught only by the entry, which returns `status`.
// Every unit has been closed when it is thrown.
struct ProgramEnd {
  int status;
};

enum class Status { OLD, NEW, UNKNOWN };
enum class Access { SEQUENTIAL, DIRECT, APPEND };
enum class Form { DEFAULT, FORMATTED, UNFORMATTED };

// Result of an operation with exits.
enum class IoStat { OK, ERR, END };
// Which exits a read takes (a bit set); without one a failure ends the run.
enum Exits : int { NOEXIT = 0, ERREXIT = 1, ENDEXIT = 2 };

// ---- Connections ------------------------------------------------------------
// With `errExit` a failed open returns false and leaves the unit unconnected;
// without it the run ends with the layer's error message. `recl` is the record
// length in bytes of a direct-access file.
bool open(int unit, std::string_view file, Status status, Access access = Access::SEQUENTIAL,
          Form form = Form::DEFAULT, int recl = 0, bool errExit = false);
// An existing text file opened for reading only, as "old", sequential and
// formatted: the program never writes to it, so a pipe or a device reads to
// its end. A write to the unit ends the run.
bool openRead(int unit, std::string_view file, bool errExit = false);
void close(int unit);  // nothing when the unit has no connection
void closeAll();       // ends open "$" records, flushes, closes every unit
void flush(int unit);  // writes buffered data to the file
void flushAll();
bool exists(std::string_view file);
bool connected(int unit);
std::string fileOf(int unit);  // the connected file name, "" when none

// Writes `message` (when not empty) as one console line, on standard error
// too when `status` is not 0, closes every unit and ends the program with
// `status`.
[[noreturn]] void stop(std::string_view message, int status = 1);
// The layer's error message (what, unit, file) on the console, then the end
// of the run with a non-zero status.
[[noreturn]] void fail(std::string_view what, int unit);

// ---- Free-format reading ----------------------------------------------------
struct InItem {
  enum class Kind { INT, REAL, LOGICAL, TEXT };
  Kind kind;
  void* p;
  std::size_t len;    // text length
  std::size_t count;  // consecutive values of an array
  InItem(int& v) : kind(Kind::INT), p(&v), len(0), count(1) {}
  InItem(float& v) : kind(Kind::REAL), p(&v), len(0), count(1) {}
  InItem(bool& v) : kind(Kind::LOGICAL), p(&v), len(0), count(1) {}
  InItem(std::span<int> v) : kind(Kind::INT), p(v.data()), len(0), count(v.size()) {}
  InItem(std::span<float> v) : kind(Kind::REAL), p(v.data()), len(0), count(v.size()) {}
  template <std::size_t N>
  InItem(FText<N>& t) : kind(Kind::TEXT), p(t.data()), len(N), count(1) {}
  InItem(char* text, std::size_t n) : kind(Kind::TEXT), p(text), len(n), count(1) {}
};
// One read statement: starts on the next line, takes values for the items in
// order. Returns OK, or ERR / END when the matching exit is given.
IoStat read(int unit, std::initializer_list<InItem> items, int exits = NOEXIT);
IoStat read(int unit, const std::vector<InItem>& items, int exits = NOEXIT);

// Formatted read "(A)": the next line into a text item (first n characters,
// blank-padded). "(A1)" and "(A80)" are the same with 1- and 80-character items.
IoStat readLine(int unit, char* text, std::size_t n, int exits = NOEXIT);
template <std::size_t N>
IoStat readLine(int unit, FText<N>& t, int exits = NOEXIT) {
  return readLine(unit, t.data(), N, exits);
}

// ---- Output items -----------------------------------------------------------
struct OutItem {
  enum class Kind { INT, REAL, TEXT, LOGICAL, INTS, REALS };
  Kind kind;
  int i = 0;
  float r = 0.0f;
  std::string_view s;
  const int* ip = nullptr;
  const float* rp = nullptr;
  std::size_t count = 1;
  OutItem(int v) : kind(Kind::INT), i(v) {}
  OutItem(float v) : kind(Kind::REAL), r(v) {}
  OutItem(bool v) : kind(Kind::LOGICAL), i(v ? 1 : 0) {}
  OutItem(std::string_view v) : kind(Kind::TEXT), s(v) {}
  OutItem(const char* v) : kind(Kind::TEXT), s(v) {}
  OutItem(const std::string& v) : kind(Kind::TEXT), s(v) {}
  template <std::size_t N>
  OutItem(const FText<N>& t) : kind(Kind::TEXT), s(t.view()) {}  // full length
  OutItem(std::span<const int> v) : kind(Kind::INTS), ip(v.data()), count(v.size()) {}
  OutItem(std::span<const float> v) : kind(Kind::REALS), rp(v.data()), count(v.size()) {}
};
using Items = std::initializer_list<OutItem>;
using ItemSpan = std::span<const OutItem>;  // a list of values built at run time
using Params = std::initializer_list<int>;

// ---- Free-format writing ----------------------------------------------------
// Integers in 12 columns, reals in 15, a blank before texts, 80-column lines.
void write(int unit, Items items);
std::vector<std::string> freeFormatLines(Items items);  // the lines it writes

// ---- Formatted writing ------------------------------------------------------
// A format in the layout notation, parsed once:
//   "(/,A20,TR10,'Date: ',I2.2,'-',I2.2,'-',I4)"
// Literals in '...' or "...", n('text'); I, Iw.m, Fw.d, Ew.d, Gw.d, 1P, A, Aw,
// nX, TRn, Tc, /, groups n(...), :, $. A run-time number is written <k> and
// takes the k-th value of the statement's Params (1-based): I<1>, TR<2>, T<1>,
// <1>(...), <2>G14.7.
class Format {
 public:
  explicit Format(std::string_view source);
  ~Format();
  Format(const Format&) = delete;
  Format& operator=(const Format&) = delete;
  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Lines produced by one statement. `continued` is the text of a record left
// open by "$" before the statement (it becomes the start of the first line);
// `open` is set when the statement ends with "$" (the last line stays open).
// `column` is the position reached in an open record: skips at its end are
// kept as a position, so they become blanks only when a later statement
// writes to their right.
struct Records {
  std::vector<std::string> lines;
  bool open = false;
  std::size_t column = 0;
};
constexpr std::size_t AT_END = static_cast<std::size_t>(-1);  // column = end of `continued`
Records formatRecords(const Format& f, Items values, Params params = {},
                      const std::string& continued = "", bool continuing = false,
                      std::size_t column = AT_END);
Records formatRecords(const Format& f, ItemSpan values, Params params = {}, const std::string& continued = "",
                      bool continuing = false, std::size_t column = AT_END);

void writef(int unit, const Format& f, Items values = {}, Params params = {});
void writef(int unit, const Format& f, ItemSpan values, Params params = {});
// Writes `line`, a record already formatted, `times` times (after ending an
// open record): the bytes of as many statements that format it.
void writeRepeated(int unit, std::string_view line, std::size_t times = 1);
// Writes into a text variable: the single record fills it, blank-padded.
std::string writes(const Format& f, Items values = {}, Params params = {});
template <std::size_t N>
void writet(FText<N>& target, const Format& f, Items values = {}, Params params = {}) {
  target = writes(f, values, params);
}

// ---- Binary records -----------------------------------------------------------
// Direct access: record `rec` (from 1) of the unit's fixed length; a shorter
// write is zero-filled; a record beyond the end of the file is an error.
void dwrite(int unit, int rec, const void* data, std::size_t n);
IoStat dread(int unit, int rec, void* data, std::size_t n, int exits = NOEXIT);
// `count` consecutive whole records of `recl` bytes, the unit's record
// length, from `rec` on in one transfer: the same bytes as that many single
// records in order. A read that reaches beyond the end of the file names
// the first record of the run that the file does not hold.
void dwriteRecords(int unit, int rec, int count, const void* data, std::size_t recl);
void dreadRecords(int unit, int rec, int count, void* data, std::size_t recl);
// Sequential binary: one record framed by its 4-byte little-endian length.
void bwrite(int unit, const void* data, std::size_t n);

// ---- Console capture (tests) ------------------------------------------------------
// Resets every connection without writing anything (for tests between runs).
void resetUnits();

}  // namespace fileio
