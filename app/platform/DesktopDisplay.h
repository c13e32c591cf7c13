#pragma once
// The desktop's usable display area (without panels and docks), in pixels.
// False when there is no display to ask.
bool usableDisplaySize(int* width, int* height);
