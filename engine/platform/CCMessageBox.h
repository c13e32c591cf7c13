#pragma once
// A message for the player: always written to the log; with a window open it
// also shows as a dialog (one "OK" button) on the screen. It does not wait for
// the player to dismiss it.
//
// Any thread: the dialog runs on a thread of its own, so a worker that calls
// this never waits for the main thread (which may be waiting for the worker).
// Either text may be null.
void ccMessageBox(const char* message, const char* title);
