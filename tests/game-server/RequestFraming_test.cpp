// A chunked body is judged alike however its bytes come: whole, or one by one
// as a slow client sends them, a line of the longest size that is taken
// among them, its CR the last byte of a read.
#include "tools/fixture-server/RequestFraming.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using requestframing::ChunkedBody;

TEST(RequestFramingTest, AChunkedBodyIsJudgedAlikeHoweverItsBytesCome) {
    // A size line of `length` bytes: "5;" and an extension of "x"s.
    const auto sizeLine = [](size_t length) { return "5;" + std::string(length - 2, 'x') + "\r\n"; };
    const struct {
        const char* name;
        std::string body;
        ChunkedBody::State state;
    } cases[] = {
        {"plain", "5\r\nhello\r\n0\r\n\r\n", ChunkedBody::State::Whole},
        {"a size line of the longest length", sizeLine(256) + "hello\r\n0\r\n\r\n",
         ChunkedBody::State::Whole},
        {"a size line a byte longer", sizeLine(257) + "hello\r\n0\r\n\r\n", ChunkedBody::State::Unclear},
        {"the last chunk not yet come", sizeLine(256) + "hello\r\n", ChunkedBody::State::More},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkedBody whole;
        EXPECT_EQ(whole.scan(c.body), c.state);
        ChunkedBody pieces;
        ChunkedBody::State state = ChunkedBody::State::More;
        for (size_t seen = 1; seen <= c.body.size() && state == ChunkedBody::State::More; ++seen)
            state = pieces.scan(std::string_view(c.body).substr(0, seen));
        EXPECT_EQ(state, c.state);
    }
}

} // namespace
