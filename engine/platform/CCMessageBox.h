#pragma once
// A message for the player: always written to the log (info, a long text
// cut); when the director has a view (a window or the headless view) it also
// shows there, drawn by the engine over every scene with an "OK" button
// (CCMessageBoxLayer). It does not wait for the player to dismiss it.
//
// Any thread: the box is handed to the main thread, which shows it at its
// next frame; the caller never waits for the main thread, so a worker calling
// this cannot deadlock with a main thread that waits for the worker. Either
// text may be null.
void ccMessageBox(const char* message, const char* title);

// How a box is drawn. The director sets it when it is first made (the
// engine's CCMessageBoxLayer), so a program that never draws does not link the
// drawing code (nor the GL driver behind it) and only logs. Null: log only.
using CCMessageBoxPresenter = void (*)(const char* message, const char* title);
void ccSetMessageBoxPresenter(CCMessageBoxPresenter presenter);
