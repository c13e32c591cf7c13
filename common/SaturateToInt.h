#pragma once
// Numbers from the server, the saved files and the battle's arithmetic, kept
// inside the int range: truncated toward zero and saturated at INT_MIN and
// INT_MAX instead of wrapping; NaN gives 0.
int saturateToInt(double value);
int saturateToInt(long long value);
