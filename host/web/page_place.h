// The page's side of where the reader is: the program tells the page each place it shows (the
// page keeps the address and the text for screen readers current), and the page hands the
// program the keys that lead to the place an address names.
#pragma once

#include <string>

#include "machine/place.h"

namespace vz::page {

void ShowPlace(const Place& place);
// The key script that leads to the place the page's address names, once (empty: none). The
// program plays it unseen and unpaced, then shows the place it reached.
std::string TakeKeysToPlace();
// The page asks for the screen's text while it shows a page with text to read.
bool WantsTextToRead();

}  // namespace vz::page
