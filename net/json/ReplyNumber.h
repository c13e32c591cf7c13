#pragma once
// The one reader of a whole number in a server reply. The server is outside
// input: whatever stands where a number belongs is read the same way for every
// field, and whatever is not a usable number is said, in one error line naming
// the field, instead of being read as some number quietly.
//
// A number, or a text of one (the protocol writes many numbers as text), is
// read when it is a whole number; 1e3 and 2.0 are whole, 2.5 is not. What is
// missing, null, of another type (a bool, a list, an object, a text of no
// number) or not whole is refused. A whole number outside the target's range
// is refused, or clamped to the range's nearest end when the caller asks.
#include <optional>
#include <string_view>

#include "net/json/JSONNode.h"

enum class ReplyOutOfRange { Refuse, Clamp };

// `value` as a whole number in [min, max]; nothing when refused. `field` names
// it in the error line ("task/begin enemy HP").
std::optional<long long> readReplyInt(const JSONNode& value, std::string_view field, long long min,
                                      long long max, ReplyOutOfRange outOfRange = ReplyOutOfRange::Refuse);

// How a value was read, for a reader that names in a line of its own what a
// whole record held (a card's figures): readReplyInt's reading, clamping a
// whole number outside [min, max] to its nearest end, without a line.
struct ReplyIntReading {
    enum How { Whole, Clamped, Refused };
    How how = Refused;
    long long number = 0; // the number read (clamped); 0 when refused
};
ReplyIntReading readReplyIntSilently(const JSONNode& value, long long min, long long max);
// The same, but a number written with a fraction (1.50) reads as its whole
// part (1), truncated toward zero, as the protocol's integers are read: the
// reading of a figure (ReplyFigures.h).
ReplyIntReading readReplyWholePartSilently(const JSONNode& value, long long min, long long max);

// The common case: `value` read as readReplyInt reads it, a whole number
// outside [min, max] clamped to its nearest end, and `fallback` when the
// value is refused (missing, null, of another type, not whole). Either way
// the reader's one error line says what was read.
long long replyInt(const JSONNode& value, std::string_view field, long long fallback, long long min,
                   long long max);

// a + b when the sum lies in [min, max]; nothing (and one error line naming
// `field`) when it does not, without overflowing on the way.
std::optional<long long> checkedReplySum(long long a, long long b, std::string_view field, long long min,
                                         long long max);
