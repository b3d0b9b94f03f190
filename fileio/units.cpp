// The connection table: opening and closing units, text lines to files and
// to the console, the "$" open records, and the two ways the run ends here
// (stop and the layer's error message).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "fileio/fileio.h"
#include "fileio/unitfile.h"

namespace fileio {

namespace fs = std::filesystem;
using detail::Connection;
using detail::OpenRecord;

namespace {

constexpr std::size_t TEXT_BUFFER = 64 * 1024;
constexpr int ERROR_STATUS = 2;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

std::vector<std::unique_ptr<Connection>>& table() {
  static std::vector<std::unique_ptr<Connection>> units;
  return units;
}

// The console and its forms that copy lines to standard error share one open
// record.
bool isConsole(int unit) { return unit == CON || unit == CONERR || unit == CONASK; }

OpenRecord& consoleRecord() {
  static OpenRecord record;
  return record;
}

std::string unitName(int unit) {
  return isConsole(unit) ? std::string("the console") : "unit " + std::to_string(unit);
}

std::string errorMessage(std::string_view what, int unit, const std::string& file) {
  std::string m = " * File error on " + unitName(unit);
  if (!file.empty()) m += ", file \"" + file + "\"";
  return m + ": " + std::string(what);
}

std::string systemReason() { return std::strerror(errno); }

void writeConsoleLine(const std::string& line) { platform::consoleWrite(line); }

void endConsoleRecord() {
  OpenRecord& r = consoleRecord();
  if (!r.open) return;
  std::string text = std::move(r.text);
  r = {};
  writeConsoleLine(text);
}

// Appends bytes at the write position; returns why the file system refused
// them, "" when written. The first write after an open or a read cuts the
// file at the position.
std::string putBytes(Connection& c, const void* data, std::size_t n) {
  if (c.mode != Connection::Mode::WRITING) {
    std::fseek(c.f, 0, SEEK_CUR);  // required between reading and writing
    const long pos = std::ftell(c.f);
    std::error_code ec;
    const auto size = fs::file_size(c.path, ec);
    if (!ec && pos >= 0 && static_cast<std::uintmax_t>(pos) < size) {
      fs::resize_file(c.path, static_cast<std::uintmax_t>(pos), ec);
      if (ec) return "the file system refused the write (" + ec.message() + ")";
    }
    c.mode = Connection::Mode::WRITING;
  }
  if (std::fwrite(data, 1, n, c.f) != n) return "the file system refused the write (" + systemReason() + ")";
  return "";
}

std::string putLine(Connection& c, const std::string& line) {
  std::string why = putBytes(c, line.data(), line.size());
  return why.empty() ? putBytes(c, "\r\n", 2) : why;
}

// Ends the unit's open record, writes everything buffered and releases the
// file. Returns the error message, "" when all went well.
std::string release(int unit) {
  auto& units = table();
  if (unit < 0 || static_cast<std::size_t>(unit) >= units.size() || !units[unit]) return "";
  std::unique_ptr<Connection> c = std::move(units[unit]);
  std::string why = c->record.open ? putLine(*c, c->record.text) : "";
  if (c->cache && !c->cache->flush() && why.empty()) why = "the file system refused the write";
  if (std::fclose(c->f) != 0 && why.empty()) why = "the file system refused the write";
  return why.empty() ? why : errorMessage(why, unit, c->name);
}

// Closes every unit; returns the first error message.
std::string closeEvery() {
  endConsoleRecord();
  std::string first;
  for (std::size_t u = 0; u < table().size(); ++u) {
    std::string why = release(static_cast<int>(u));
    if (first.empty()) first = why;
  }
  return first;
}

[[noreturn]] void endWithError(const std::string& message) {
  endConsoleRecord();
  platform::consoleError(message);
  closeEvery();
  throw ProgramEnd{ERROR_STATUS};
}

std::string absolutePath(const std::string& name) {
  std::error_code ec;
  fs::path p = fs::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

// Connects the unit; returns why it could not, "" on success.
std::string connect(int unit, const std::string& name, const std::string& path, Status status,
                    Access access, Form form, int recl, bool readOnly = false) {
  if (name.empty()) return "no file name";
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  const bool there = fs::exists(st);
  if (there && fs::is_directory(st)) return "it is a folder";
  if (status == Status::OLD && !there) return "the file does not exist";
  if (status == Status::NEW && there)  // the deletion of the work files leaves read-only ones
    return (st.permissions() & fs::perms::owner_write) == fs::perms::none ? "the file already exists and is read-only"
                                                                          : "the file already exists";
  if (access == Access::DIRECT && recl <= 0) return "no record length for direct access";
  // A file opened for writing as well is held open for writing by the
  // program itself: a pipe would then never come to its end.
  std::FILE* f = readOnly ? std::fopen(path.c_str(), "rb") : std::fopen(path.c_str(), there ? "r+b" : "w+b");
  if (!f && there) f = std::fopen(path.c_str(), "rb");  // a read-only file can still be read
  if (!f) return "the file system refused the open (" + systemReason() + ")";

  auto c = std::make_unique<Connection>();
  c->name = name;
  c->path = path;
  c->access = access;
  c->readOnly = readOnly;
  c->recl = recl;
  c->f = f;
  if (access == Access::DIRECT) {
    c->formatted = false;
    std::setvbuf(f, nullptr, _IONBF, 0);  // the page cache does the buffering
    const auto size = there ? static_cast<std::int64_t>(fs::file_size(path, ec)) : 0;
    c->cache = std::make_unique<detail::PageCache>(f, ec ? 0 : size);
  } else {
    c->formatted = form != Form::UNFORMATTED;
    std::setvbuf(f, nullptr, _IOFBF, TEXT_BUFFER);
    if (access == Access::APPEND) std::fseek(f, 0, SEEK_END);
  }
  auto& units = table();
  if (static_cast<std::size_t>(unit) >= units.size()) units.resize(static_cast<std::size_t>(unit) + 1);
  units[unit] = std::move(c);
  return "";
}

// A bare name is shown with its folder: the message says where the file is.
[[noreturn]] void failOpen(int unit, const std::string& name, const std::string& path, const std::string& why) {
  const std::string shown = name.find('/') == std::string::npos ? path : name;
  endWithError(errorMessage("cannot open \"" + shown + "\": " + why, unit, ""));
}

void startReading(Connection& c) {
  if (c.mode == Connection::Mode::READING) return;
  std::fflush(c.f);
  std::fseek(c.f, 0, SEEK_CUR);
  c.mode = Connection::Mode::READING;
}

// One line of a text file without its line end; false at the end of the file.
// Reading stops once the line holds more than LINE_LIMIT characters and a
// carriage return: the caller refuses it.
bool fileLine(std::FILE* f, std::string& line) {
  line.clear();
  int ch = EOF;
  bool any = false;
  while ((ch = std::getc(f)) != EOF) {
    any = true;
    if (ch == '\n') break;
    line.push_back(static_cast<char>(ch));
    if (line.size() > detail::LINE_LIMIT + 1) break;
  }
  if (ch == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// Every text line written or read is a stop point: a stop signal ends the
// run there, the lines before it whole.
void writeLines(int unit, const std::vector<std::string>& lines, std::size_t count) {
  if (count > 0) platform::stopPoint();
  if (isConsole(unit)) {
    for (std::size_t i = 0; i < count; ++i) {
      if (unit == CON)
        writeConsoleLine(lines[i]);
      else if (unit == CONERR)
        platform::consoleError(lines[i]);
      else
        platform::consolePrompt(lines[i]);
    }
    return;
  }
  Connection& c = detail::forWriting(unit, true);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string why = putLine(c, lines[i]);
    if (!why.empty()) fail(why, unit);
  }
}

OpenRecord& recordOf(int unit) {
  return isConsole(unit) ? consoleRecord() : detail::forWriting(unit, true).record;
}

void endRecord(int unit) {
  OpenRecord& r = recordOf(unit);
  if (!r.open) return;
  std::vector<std::string> line{std::move(r.text)};
  r = {};
  writeLines(unit, line, 1);
}

}  // namespace

// ---- Inside the layer ---------------------------------------------------------

namespace detail {

Connection* find(int unit) {
  auto& units = table();
  if (unit < 0 || static_cast<std::size_t>(unit) >= units.size()) return nullptr;
  return units[unit].get();
}

Connection& forWriting(int unit, bool formatted) {
  if (unit < 0) fail("no such unit", unit);
  Connection* c = find(unit);
  if (!c) {
    const std::string name = "fort." + std::to_string(unit);
    const Form form = formatted ? Form::FORMATTED : Form::UNFORMATTED;
    std::string why = connect(unit, name, absolutePath(name), Status::UNKNOWN, Access::SEQUENTIAL, form, 0);
    if (!why.empty()) failOpen(unit, name, absolutePath(name), why);
    c = find(unit);
  }
  if (c->readOnly) fail("a write to a file opened for reading only", unit);
  if (c->access == Access::DIRECT) fail("a sequential write to a direct-access file", unit);
  if (c->formatted != formatted)
    fail(formatted ? "a text write to a binary file" : "a binary write to a text file", unit);
  return *c;
}

void put(Connection& c, int unit, const void* data, std::size_t n) {
  const std::string why = putBytes(c, data, n);
  if (!why.empty()) fail(why, unit);
}

bool nextLine(int unit, std::string& line) {
  platform::stopPoint();
  if (unit == CON) return platform::consoleReadLine(line);
  Connection* c = find(unit);
  if (!c) fail("a read from a unit that has no connection", unit);
  if (c->access == Access::DIRECT || !c->formatted) fail("a text read from a binary file", unit);
  startReading(*c);
  if (fileLine(c->f, line)) {
    ++c->line;
    if (line.size() > LINE_LIMIT)
      failWith(placeOfLine(unit) + " the line is longer than " + std::to_string(LINE_LIMIT) + " characters");
    // A byte-order mark that an editor put before the first line is no text.
    if (!c->lineRead && line.starts_with(UTF8_BOM)) line.erase(0, UTF8_BOM.size());
    c->lineRead = true;
    return true;
  }
  if (std::ferror(c->f)) fail("the file system refused the read", unit);
  return false;
}

void failWith(const std::string& message) { endWithError(message); }

void notice(const std::string& line) {
  endConsoleRecord();
  platform::consoleError(line);
}

std::string placeOfLine(int unit) {
  const Connection* c = find(unit);
  if (c == nullptr || isConsole(unit)) return "";
  return c->name + ":" + std::to_string(c->line) + ":";
}

}  // namespace detail

// ---- Connections ----------------------------------------------------------------

namespace {

bool openUnit(int unit, std::string_view file, Status status, Access access, Form form, int recl, bool errExit,
              bool readOnly) {
  if (unit < 0) fail("the console or a negative unit cannot be opened", unit);
  const std::string name(trimView(file));
  const std::string path = absolutePath(name);
  if (Connection* c = detail::find(unit)) {
    if (c->path == path) return true;  // still connected to the same file: left as it is
    close(unit);
  }
  const std::string why = connect(unit, name, path, status, access, form, recl, readOnly);
  if (why.empty()) return true;
  if (errExit) return false;
  failOpen(unit, name, path, why);
}

}  // namespace

bool open(int unit, std::string_view file, Status status, Access access, Form form, int recl,
          bool errExit) {
  return openUnit(unit, file, status, access, form, recl, errExit, false);
}

bool openRead(int unit, std::string_view file, bool errExit) {
  return openUnit(unit, file, Status::OLD, Access::SEQUENTIAL, Form::FORMATTED, 0, errExit, true);
}

void close(int unit) {
  const std::string why = release(unit);
  if (!why.empty()) endWithError(why);
}

void closeAll() {
  const std::string why = closeEvery();
  if (!why.empty()) endWithError(why);
}

void flush(int unit) {
  Connection* c = detail::find(unit);
  if (!c) return;
  if (c->mode == Connection::Mode::READING) return;  // nothing written since the reads
  const bool ok = (!c->cache || c->cache->flush()) && std::fflush(c->f) == 0;
  if (!ok) fail("the file system refused the write (" + systemReason() + ")", unit);
}

void flushAll() {
  for (std::size_t u = 0; u < table().size(); ++u) flush(static_cast<int>(u));
}

bool exists(std::string_view file) {
  std::error_code ec;
  const fs::file_status st = fs::status(std::string(trimView(file)), ec);
  return fs::exists(st) && !fs::is_directory(st);
}

bool connected(int unit) { return isConsole(unit) || detail::find(unit) != nullptr; }

std::string fileOf(int unit) {
  const Connection* c = detail::find(unit);
  return c ? c->name : std::string();
}

void stop(std::string_view message, int status) {
  endConsoleRecord();
  if (lenTrim(message) > 0) {
    const std::string line(message);
    status != 0 ? platform::consoleError(line) : writeConsoleLine(line);
  }
  const std::string why = closeEvery();
  if (!why.empty()) endWithError(why);
  throw ProgramEnd{status};
}

void fail(std::string_view what, int unit) { endWithError(errorMessage(what, unit, fileOf(unit))); }

void resetUnits() {
  for (auto& c : table()) {
    if (c) std::fclose(c->f);
  }
  table().clear();
  consoleRecord() = {};
}

// ---- Writing text --------------------------------------------------------------

void write(int unit, Items items) {
  const std::vector<std::string> lines = freeFormatLines(items);
  endRecord(unit);
  writeLines(unit, lines, lines.size());
}

void writef(int unit, const Format& f, Items values, Params params) {
  writef(unit, f, ItemSpan(values.begin(), values.size()), params);
}

void writef(int unit, const Format& f, ItemSpan values, Params params) {
  OpenRecord& r = recordOf(unit);
  Records out = formatRecords(f, values, params, r.text, r.open, r.column);
  r = {};
  std::size_t ended = out.lines.size();
  if (out.open && ended > 0) {
    --ended;
    r.text = std::move(out.lines.back());
    r.open = true;
    r.column = out.column;
  }
  writeLines(unit, out.lines, ended);
}

void writeRepeated(int unit, std::string_view line, std::size_t times) {
  if (times == 0) return;
  endRecord(unit);
  if (unit == CON) {
    for (std::size_t k = 0; k < times; ++k) writeConsoleLine(std::string(line));
    return;
  }
  Connection& c = detail::forWriting(unit, true);
  const std::size_t size = line.size() + 2, per = std::max<std::size_t>(1, (64 * 1024) / size);
  std::string block;
  for (std::size_t k = 0; k < std::min(times, per); ++k) block.append(line).append("\r\n");
  for (std::size_t left = times; left > 0;) {
    const std::size_t n = std::min(left, per);
    const std::string why = putBytes(c, block.data(), n * size);
    if (!why.empty()) fail(why, unit);
    left -= n;
  }
}

}  // namespace fileio
