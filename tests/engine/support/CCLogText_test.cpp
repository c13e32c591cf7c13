// A long text in the log: cut between two characters, marked as cut.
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

} // namespace
