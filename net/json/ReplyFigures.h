#pragma once
// Sums and products of figures read from replies (card values, prices,
// experience, counts) and a figure as a place on screen shows it. A reply may
// hold any whole number an int takes, and a sum of several of them may not:
// sums and products are worked out in 64 bits and held at the ends of that
// range instead of wrapping, so a total of positive parts is never negative;
// a place shows a figure held to what its digits can show, never cut to its
// first digits.
#include <string>

// a + b and a × b, held at LLONG_MIN and LLONG_MAX.
long long addFigures(long long a, long long b);
long long multiplyFigures(long long a, long long b);
// A figure read as a decimal (a card's experience) as a whole one: truncated
// toward zero, held at the ends of the range, 0 for NaN.
long long wholeFigure(double value);

// `value` held to what a place of `digits` digits shows (1 to 18): at most
// 10^digits - 1, and at least -(10^(digits - 1) - 1), the minus sign taking a
// digit's room.
long long figureInPlace(long long value, int digits);
// Its decimal digits.
std::string figureText(long long value, int digits);
