#pragma once

namespace vz {

// SDL wakes its waiting event loop from another thread by sending the window an X event over a
// second connection to the X server. One sent as the window closes can reach the server after
// the window is gone, and Xlib's default handler would end the program for that (exit 1).
// Once SDL has loaded Xlib, this lets that one error go; every other error still reaches the
// handler that was there before. Does nothing when SDL did not load Xlib (Wayland, KMS).
void ForgiveLateWakeUps();

}  // namespace vz
