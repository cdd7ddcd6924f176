// The place calls into the page's script (web/page.js hands them to web/place.js).
#include "host/web/page_place.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/cp437.h"
#include "formats/sha256.h"

// clang-format off
EM_JS(void, vz_page_show_place, (const char* kind, int section, int item, int slide,
                                 const char* title, int first_line, int last_line), {
  Module.vzPage.showPlace({ kind: UTF8ToString(kind), section, item, slide,
                            title: UTF8ToString(title), firstLine: first_line,
                            lastLine: last_line });
});

EM_JS(char*, vz_page_take_keys_to_place, (), {
  const keys = Module.vzPage.takeKeysToPlace();
  const size = lengthBytesUTF8(keys) + 1;
  const copy = _malloc(size);
  stringToUTF8(keys, copy, size);
  return copy;
});

EM_JS(int, vz_page_wants_text_to_read, (), { return Module.vzPage.wantsTextToRead() ? 1 : 0; });
// clang-format on

namespace vz::page {

namespace {
const char* KindName(Place::Kind kind) {
  switch (kind) {
    case Place::Kind::kMainMenu:
      return "menu";
    case Place::Kind::kSection:
      return "section";
    case Place::Kind::kArticle:
      return "article";
    case Place::Kind::kSlideshow:
      return "slideshow";
    case Place::Kind::kInfoPage:
      return "info";
  }
  return "menu";
}
}  // namespace

void ShowPlace(const Place& place) {
  const std::string title = Cp437ToUtf8(place.title);
  vz_page_show_place(KindName(place.kind), place.section, place.item, place.slide, title.c_str(),
                     place.first_line, place.last_line);
}

std::string TakeKeysToPlace() {
  char* keys = vz_page_take_keys_to_place();
  std::string script(keys);
  std::free(keys);
  return script;
}

bool WantsTextToRead() {
  return vz_page_wants_text_to_read() != 0;
}

}  // namespace vz::page

// What the page asks the program directly, between its turns (nothing here waits).

// The SHA-256 of `size` bytes at `bytes` into `hex` (65 bytes: 64 digits and a zero), so that
// the page checks an issue's files against its manifest with the export's own hash.
extern "C" EMSCRIPTEN_KEEPALIVE void vz_sha256_hex(const char* bytes, int size, char* hex) {
  const std::string digits = vz::Sha256Hex(std::string_view(bytes, static_cast<std::size_t>(size)));
  digits.copy(hex, 64);
  hex[64] = '\0';
}
