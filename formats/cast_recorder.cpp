/*
 * Records a terminal session as lines of JSON: a header object, then one [seconds, kind, text]
 * array for each event. Create opens the file, and until it succeeds the recording calls do
 * nothing. Output holds back a character split between two calls, then passes whole text to Event,
 * which gathers lines in buffer_ until Flush hands them to the file. The first write error stays
 * in failure_, and only Close reports it.
 */
#include "formats/cast_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "formats/utf8.h"

namespace vz {

namespace {
constexpr std::size_t kFlushBytes = 256 * 1024;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// How many bytes at the end of `s` are the start of a character that is still to come.
std::size_t UnfinishedTail(std::string_view s) {
  // A UTF-8 character has at most four bytes, so at most three can be waiting. The longest tail
  // goes first: of E2 82, the 82 alone would not pass as the start of a character.
  for (std::size_t back = std::min<std::size_t>(3, s.size()); back > 0; --back) {
    if (DecodeUtf8(s.substr(s.size() - back)).cut_off) return back;
  }
  return 0;
}
}  // namespace

std::string CastRecorder::JsonString(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<uint8_t>(utf8[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c < 0x20 || c == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out += escape;
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const Utf8Unit unit = DecodeUtf8(utf8.substr(i));
    if (unit.code_point) {
      out.append(utf8.substr(i, unit.length));
    } else {
      out += kReplacement;  // one for each bad unit, as Unicode advises
    }
    i += unit.length;
  }
  out += '"';
  return out;
}

bool CastRecorder::Create(const std::string& path, std::string* error) {
  // Ends any recording still open; an error from that one is not passed on.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  failure_.clear();
  started_ = false;
  last_ns_ = 0;
  partial_.clear();
  buffer_.clear();
  return true;
}

// After one failure nothing more is written, so failure_ keeps the first cause.
void CastRecorder::Put(std::string_view bytes) {
  if (!failure_.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    failure_ = std::strerror(errno);
}

std::string CastRecorder::HeaderLine() const {
  return "{\"version\": 2, \"width\": " + std::to_string(header_.width) +
         ", \"height\": " + std::to_string(header_.height) +
         ", \"timestamp\": " + std::to_string(header_.timestamp) +
         ", \"env\": {\"TERM\": " + JsonString(header_.term) +
         ", \"SHELL\": " + JsonString(header_.shell) + "}}\n";
}

void CastRecorder::Start(const CastHeader& header) {
  if (!file_ || started_) return;
  header_ = header;
  started_ = true;
  buffer_ += HeaderLine();
}

void CastRecorder::Event(int64_t time_ns, char kind, std::string_view text) {
  if (!file_) return;
  if (!started_) Start(header_);
  // Times never run backwards in the file: an event stamped earlier than the last one takes the
  // last one's time.
  if (time_ns < last_ns_) time_ns = last_ns_;
  last_ns_ = time_ns;
  char head[48];
  // Nanoseconds are cut, not rounded, to microseconds: 1234567890 becomes 1.234567.
  std::snprintf(head, sizeof head, "[%" PRId64 ".%06" PRId64 ", \"%c\", ", time_ns / 1'000'000'000,
                time_ns % 1'000'000'000 / 1000, kind);
  buffer_ += head;
  buffer_ += JsonString(text);
  buffer_ += "]\n";
  if (buffer_.size() >= kFlushBytes) Flush();
}

void CastRecorder::Output(int64_t time_ns, std::string_view bytes) {
  if (!file_ || bytes.empty()) return;
  std::string text = std::move(partial_);
  text.append(bytes);
  const std::size_t tail = UnfinishedTail(text);
  // The tail must be copied out before text is shortened. A split character is thus recorded at
  // the time of the call that completes it.
  partial_.assign(text, text.size() - tail, tail);
  text.resize(text.size() - tail);
  if (!text.empty()) Event(time_ns, 'o', text);
}

void CastRecorder::Resize(int64_t time_ns, int width, int height) {
  if (!started_) return;  // the header gives the size at the start
  Event(time_ns, 'r', std::to_string(width) + "x" + std::to_string(height));
}

void CastRecorder::SetHeight(int height) {
  if (!file_ || !started_ || height == header_.height) return;
  const std::string before = HeaderLine();
  CastHeader changed = header_;
  changed.height = height;
  std::swap(header_, changed);
  const std::string after = HeaderLine();
  // The header is overwritten in place, so its length must not change: 25 to 50 rows fits, but 50
  // to 100 would run into the first event. In that case the old height is put back.
  if (after.size() != before.size()) {
    std::swap(header_, changed);
    return;
  }
  // The old header may still be in buffer_; left there, it would later be written after the new
  // one.
  Flush();
  // The header is the file's first line; a file that cannot seek keeps the first height.
  if (!failure_.empty() || std::fseek(file_, 0, SEEK_SET) != 0) return;
  Put(after);
  // Later events must go after the existing ones, not over them.
  if (std::fseek(file_, 0, SEEK_END) != 0 && failure_.empty()) failure_ = std::strerror(errno);
}

void CastRecorder::Flush() {
  if (!file_ || buffer_.empty()) return;
  Put(buffer_);
  buffer_.clear();
}

bool CastRecorder::Close(std::string* error) {
  if (!file_) return true;
  // Even a recording without events gets its header line.
  if (!started_) Start(header_);
  if (!partial_.empty()) {
    const std::string rest = std::move(partial_);
    partial_.clear();
    // A character that never completed comes out of JsonString as U+FFFD, at the last event's
    // time.
    Event(last_ns_, 'o', rest);
  }
  Flush();
  // Closing writes out what stdio still holds, so a full disk may show only here.
  if (std::fclose(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  file_ = nullptr;
  if (failure_.empty()) return true;
  if (error) *error = "cannot write " + path_ + ": " + failure_;
  return false;
}

}  // namespace vz
