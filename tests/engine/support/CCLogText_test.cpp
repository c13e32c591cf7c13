// A text from outside in the log: one line of it, whatever it holds (control
// characters, bytes that are no UTF-8 and backslashes escaped), cut between
// two characters and marked as cut.
#include "engine/support/CCLogText.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/support/Utf8Text.h"

namespace {

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(LogTextTest, ALongTextIsCutBetweenTwoCharactersAndMarked) {
    struct Case {
        const char* name;
        std::string text;
        std::string logged;
    } cases[] = {
        {"short", "复制成功", "复制成功"},
        {"empty", "", ""},
        {"at the bound", repeated("a", 200), repeated("a", 200)},
        {"one byte past", repeated("a", 201), repeated("a", 200) + "…"},
        // 67 characters of three bytes: the last one does not fit whole.
        {"characters across the bound", repeated("反", 67), repeated("反", 66) + "…"},
        // The feedback mail's address with its body: a thousand bytes.
        {"an address", "mailto:feedback%40quilmora.example?body=" + repeated("%E6", 333),
         "mailto:feedback%40quilmora.example?body=" + repeated("%E6", 53) + "%…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string logged = ccLogText(c.text);
        EXPECT_EQ(logged, c.logged);
        EXPECT_TRUE(isWellFormedUtf8(logged));
    }
    EXPECT_EQ(ccLogText("abcdef", 3), "abc…");
}

TEST(LogTextTest, WhatCouldEndOrForgeALineIsEscaped) {
    struct Case {
        const char* name;
        std::string text;
        std::string logged;
    } cases[] = {
        {"a newline", "a.png\nerror resources: forged", "a.png\\nerror resources: forged"},
        {"a carriage return and a tab", "a\rb\tc", "a\\rb\\tc"},
        {"a terminal escape", "\x1b[31mred", "\\x1b[31mred"},
        {"a zero byte and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"a backslash", "C:\\n", "C:\\\\n"},
        {"bytes that are no UTF-8", "\xff\xc0\x80ok", "\\xff\\xc0\\x80ok"},
        {"a C1 control and a line separator", "a\u0085b\u2028c", "a\\u0085b\\u2028c"},
        {"Chinese stays as it is", "复制\n成功", "复制\\n成功"},
        // The escapes count toward the bound, and are never cut in half.
        {"escapes at the bound", std::string(198, 'a') + "\n\n", std::string(198, 'a') + "\\n…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ccLogText(c.text), c.logged);
        EXPECT_TRUE(isWellFormedUtf8(ccLogText(c.text)));
    }
}

} // namespace
