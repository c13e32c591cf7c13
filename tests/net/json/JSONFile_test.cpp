/*
 * Checks that readJSONFile gives back the value of a good file, and otherwise an error that names
 * the path and the trouble. Each test works in a temporary folder of its own, removed with its
 * contents afterwards. Rows of one table with text are written to disk just before the read; rows
 * without text only name a path.
 */
#include "net/json/JSONFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

class JSONFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-json-file-XXXXXX").string();
        // mkdtemp puts the folder's real name over the X's in place, so pattern is the path only
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = m_dir + "/" + name;
        // The unnamed stream closes at the end of this statement, so the text is on file before
        // the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string m_dir;
};

TEST_F(JSONFileTest, ReadsTheValueOrSaysWhatIsWrongWithWhichFile) {
    struct Case {
        const char* file;
        const char* text; // null: no such file
        bool object;
        const char* result; // the value written, or the error's start after the path
    } cases[] = {
        {"good.json", R"({"a":[1,"x"]})", true, R"({"a":[1,"x"]})"},
        {"list.json", "[1,2]", false, "[1,2]"},
        {"list-as-object.json", "[1,2]", true, " holds no JSON object"},
        {"broken.json", R"({"a":)", true, " is not JSON ("},
        {"empty.json", "", true, " is not JSON ("},
        {"missing.json", nullptr, true, "cannot read "},
        // Never read: a folder, and a FIFO, which would wait for a writer.
        {"folder.json", nullptr, true, "is no regular file"},
        {"fifo.json", nullptr, true, "is no regular file"},
    };
    std::filesystem::create_directory(m_dir + "/folder.json");
    ASSERT_EQ(mkfifo((m_dir + "/fifo.json").c_str(), 0600), 0);
    for (const Case& c : cases) {
        const std::string path = c.text ? write(c.file, c.text) : m_dir + "/" + c.file;
        std::string error;
        std::optional<JSONNode> value = readJSONFile(path, &error, c.object);
        const std::string result = c.result;
        // The first character picks the check: "[1,2]" must match the written value, while " holds
        // no JSON object" need only occur somewhere in the error.
        if (result[0] == '[' || result[0] == '{') {
            ASSERT_TRUE(value.has_value()) << c.file << ": " << error;
            EXPECT_EQ(value->write(), result) << c.file;
            continue;
        }
        EXPECT_FALSE(value.has_value()) << c.file;
        EXPECT_NE(error.find(path), std::string::npos) << c.file << ": " << error;
        EXPECT_NE(error.find(result), std::string::npos) << c.file << ": " << error;
    }
    EXPECT_FALSE(readJSONFile(m_dir + "/missing.json").has_value()) << "no error text asked for";
}

} // namespace
