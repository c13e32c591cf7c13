#pragma once
// Writes a frame read back from a view as a PNG file: what the screen showed,
// so the colour channels only (a window on the screen is opaque).
#include <string>

#include "engine/platform/CCGLView.h"

// False with *error describing why when the frame is empty or the file cannot
// be written.
bool ccSaveFramePNG(const CCFramePixels& frame, const std::string& path, std::string* error = nullptr);
