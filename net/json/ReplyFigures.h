#pragma once
// Sums and products of figures read from replies (card values, prices,
// experience, counts) and a figure as a place on screen shows it. A reply may
// hold any whole number an int takes, and a sum of several of them may not:
// sums and products are worked out in 64 bits and held at the ends of that
// range instead of wrapping, so a total of positive parts is never negative;
// a place shows a figure held to what its digits can show, never cut to its
// first digits.
#include <climits>
#include <string>
#include <string_view>

#include "net/json/JSONNode.h"

// The one rule for a figure of a reply that the game shows or counts with (a
// player's coins, level or stamina, a card's HP, level or COST): a number, or
// a text of one, read by the reply's number reader (net/json/ReplyNumber.h)
// as its whole part (1.50 as 1, as the protocol reads its integers) and held
// within 0 and kMostFigure, the game having no negative figure and computing
// in ints; what is no number ("abc", null) reads as 0. The reader's one error line says what was read; a
// missing figure reads as 0 without a word. Every screen reads a figure this
// way, so one figure is the same wherever it shows; a place then shows it
// held to its digits (figureText).
constexpr long long kMostFigure = INT_MAX;
long long replyFigure(const JSONNode& value, std::string_view field);
// The same reading without a line, for a reader that names in a line of its
// own what a whole record held: the figure, and whether the reply wrote it so
// (false for one held at an end or read as 0 for want of a number).
struct ReadFigure {
    long long value = 0;
    bool asWritten = true;
};
ReadFigure readFigureSilently(const JSONNode& value);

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
