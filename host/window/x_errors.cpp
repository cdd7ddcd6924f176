#include "host/window/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace vz {

namespace {

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);

// Xlib keeps one error handler for the whole process, so the one it had before is kept here.
XErrorHandlerFunction& UsualHandler() {
  static XErrorHandlerFunction usual = nullptr;
  return usual;
}

int ForgiveLateWakeUp(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  const XErrorHandlerFunction usual = UsualHandler();
  return usual ? usual(display, error) : 0;
}

}  // namespace

void ForgiveLateWakeUps() {
  // SDL loads Xlib itself; the program does not link it.
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetErrorHandler"))) {
    const XErrorHandlerFunction was = set(&ForgiveLateWakeUp);
    if (was != &ForgiveLateWakeUp) UsualHandler() = was;
  }
  ::dlclose(xlib);
}

}  // namespace vz
