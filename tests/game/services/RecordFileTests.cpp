/*
 * Fills a record file past a 64-byte limit and reads back what is left: the live file and one
 * older file, named by adding ".1".
 */
#include "sdk/records/RecordFile.h"

#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

// A file that cannot be opened gives no lines, which the test's checks for emptiness then catch.
std::vector<std::string> Lines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(RecordFile, RotatesAtItsSizeKeepingOneOlderFileAndEveryRecentLine)
{
    TempDir dir;
    const auto file = dir.Path() / "analytics" / "events.jsonl";
    {
        // A file left by an earlier run counts towards the size.
        std::filesystem::create_directories(file.parent_path());
        // This line takes 8 bytes with its newline, so the limit is reached after only a few
        // appends and the file rotates more than once.
        std::ofstream(file) << "{\"n\":0}\n";
    }
    Sdk::RecordFile record;
    ASSERT_TRUE(record.Open(file, 64));
    for (int i = 1; i <= 20; ++i)
    {
        ASSERT_TRUE(record.Append("{\"n\":" + std::to_string(i) + "}"));
        EXPECT_LE(std::filesystem::file_size(file), 64u);
    }
    record.Close();
    auto older = file;
    older += ".1";
    const auto current = Lines(file);
    const auto previous = Lines(older);
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    EXPECT_EQ(current.back(), "{\"n\":20}");
    // The two files hold the newest lines without a gap.
    const std::string lastOfOlder = previous.back();
    // The live file ends at 20, so its line count tells where the older one must stop: with five
    // lines, 16 to 20, the older file has to end at 15.
    EXPECT_EQ(lastOfOlder, "{\"n\":" + std::to_string(20 - static_cast<int>(current.size())) + "}");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".2"));
}
