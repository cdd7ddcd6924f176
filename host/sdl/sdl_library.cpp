#include "host/sdl/sdl_library.h"

#include <dlfcn.h>

#include <memory>

namespace vz {

namespace {
std::unique_ptr<SdlCalls> LoadSdl() {
  // Never closed: SDL keeps threads and handlers of its own until the process ends.
  void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  auto calls = std::make_unique<SdlCalls>();
  bool all = true;
  // NOLINTBEGIN(bugprone-macro-parentheses): members named as the functions
#define VZ_SDL_LOOK_UP(name)                                                  \
  calls->name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  all = all && calls->name != nullptr;
  VZ_SDL_CALLS(VZ_SDL_LOOK_UP)
#undef VZ_SDL_LOOK_UP
  // NOLINTEND(bugprone-macro-parentheses)
  return all ? std::move(calls) : nullptr;
}
}  // namespace

const SdlCalls* SdlLibrary() {
  static const std::unique_ptr<SdlCalls> calls = LoadSdl();
  return calls.get();
}

}  // namespace vz
