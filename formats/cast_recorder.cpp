#include "formats/cast_recorder.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace vz {

namespace {
constexpr std::size_t kFlushBytes = 256 * 1024;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence a lead byte opens; 0 for a byte that opens none.
int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the `length` bytes at `s` are one well-formed character (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool WellFormed(std::string_view s, int length) {
  const auto b = [&](int i) { return static_cast<uint8_t>(s[static_cast<std::size_t>(i)]); };
  for (int i = 1; i < length; ++i)
    if ((b(i) & 0xC0) != 0x80) return false;
  if (length == 3) {
    if (b(0) == 0xE0 && b(1) < 0xA0) return false;
    if (b(0) == 0xED && b(1) >= 0xA0) return false;
  }
  if (length == 4) {
    if (b(0) == 0xF0 && b(1) < 0x90) return false;
    if (b(0) == 0xF4 && b(1) >= 0x90) return false;
  }
  return true;
}

// How many bytes at the end of `s` are the start of a character that is still to come.
std::size_t UnfinishedTail(std::string_view s) {
  for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    const auto byte = static_cast<uint8_t>(s[s.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const int length = SequenceLength(byte);
    return length > static_cast<int>(back) ? back : 0;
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
    const int length = SequenceLength(c);
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size() ||
        !WellFormed(utf8.substr(i), length)) {
      out += kReplacement;
      ++i;
      continue;
    }
    out.append(utf8.substr(i, static_cast<std::size_t>(length)));
    i += static_cast<std::size_t>(length);
  }
  out += '"';
  return out;
}

bool CastRecorder::Create(const std::string& path, std::string* error) {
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
  if (time_ns < last_ns_) time_ns = last_ns_;
  last_ns_ = time_ns;
  char head[48];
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
  if (after.size() != before.size()) {
    std::swap(header_, changed);
    return;
  }
  Flush();
  // The header is the file's first line; a file that cannot seek keeps the first height.
  if (!failure_.empty() || std::fseek(file_, 0, SEEK_SET) != 0) return;
  Put(after);
  if (std::fseek(file_, 0, SEEK_END) != 0 && failure_.empty()) failure_ = std::strerror(errno);
}

void CastRecorder::Flush() {
  if (!file_ || buffer_.empty()) return;
  Put(buffer_);
  buffer_.clear();
}

bool CastRecorder::Close(std::string* error) {
  if (!file_) return true;
  if (!started_) Start(header_);
  if (!partial_.empty()) {
    const std::string rest = std::move(partial_);
    partial_.clear();
    Event(last_ns_, 'o', rest);
  }
  Flush();
  if (std::fclose(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  file_ = nullptr;
  if (failure_.empty()) return true;
  if (error) *error = "cannot write " + path_ + ": " + failure_;
  return false;
}

}  // namespace vz
