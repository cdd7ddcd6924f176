// SDL2, loaded the first time the window or the sound output asks for it rather than when the
// program starts: a door, headless run or export never maps SDL and the forty-odd libraries it
// brings (their relocated pages cost each door process some 700 kB of its own).
#pragma once

#include <SDL.h>

namespace vz {

// Every SDL function the program calls.
#define VZ_SDL_CALLS(X)           \
  X(SDL_CloseAudioDevice)         \
  X(SDL_CreateRenderer)           \
  X(SDL_CreateTexture)            \
  X(SDL_CreateWindow)             \
  X(SDL_DestroyRenderer)          \
  X(SDL_DestroyTexture)           \
  X(SDL_DestroyWindow)            \
  X(SDL_GL_GetProcAddress)        \
  X(SDL_GetDisplayUsableBounds)   \
  X(SDL_GetError)                 \
  X(SDL_GetRendererInfo)          \
  X(SDL_GetRendererOutputSize)    \
  X(SDL_GetWindowSurface)         \
  X(SDL_HideWindow)               \
  X(SDL_InitSubSystem)            \
  X(SDL_LockAudioDevice)          \
  X(SDL_LockSurface)              \
  X(SDL_LogGetOutputFunction)     \
  X(SDL_LogSetOutputFunction)     \
  X(SDL_OpenAudioDevice)          \
  X(SDL_PauseAudioDevice)         \
  X(SDL_PollEvent)                \
  X(SDL_PushEvent)                \
  X(SDL_Quit)                     \
  X(SDL_QuitSubSystem)            \
  X(SDL_RegisterEvents)           \
  X(SDL_RenderClear)              \
  X(SDL_RenderCopy)               \
  X(SDL_RenderPresent)            \
  X(SDL_RenderTargetSupported)    \
  X(SDL_SetError)                 \
  X(SDL_SetHint)                  \
  X(SDL_SetRenderDrawColor)       \
  X(SDL_SetRenderTarget)          \
  X(SDL_SetTextureScaleMode)      \
  X(SDL_SetWindowFullscreen)      \
  X(SDL_SetWindowMinimumSize)     \
  X(SDL_SetWindowTitle)           \
  X(SDL_ShowCursor)               \
  X(SDL_StartTextInput)           \
  X(SDL_UnlockAudioDevice)        \
  X(SDL_UnlockSurface)            \
  X(SDL_UpdateTexture)            \
  X(SDL_UpdateWindowSurface)      \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WaitEventTimeout)         \
  X(SDL_WasInit)                  \
  X(SDL_getenv)

struct SdlCalls {
// A member named as the function: a name cannot be put in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VZ_SDL_POINTER(name) decltype(&::name) name = nullptr;
  VZ_SDL_CALLS(VZ_SDL_POINTER)
#undef VZ_SDL_POINTER
  // NOLINTEND(bugprone-macro-parentheses)
};

// SDL's functions, loaded on the first call (from any thread); null where SDL cannot be loaded.
const SdlCalls* SdlLibrary();

}  // namespace vz
