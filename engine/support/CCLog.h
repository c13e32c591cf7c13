#pragma once
// The engine log: one line "Brindle: <text>" per call, on standard error so that
// program output stays clean. Safe from any thread. Never pass secrets.
void ccLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define CCLOG(...) ccLog(__VA_ARGS__)
#define CCLOGERROR(...) ccLog(__VA_ARGS__)
