/*
 * Writes twenty JSON objects through a service record limited to 120 bytes and checks that the
 * live file and a single older one hold the newest of them. Lines are searched for their closing
 * part instead of being compared whole, so other fields may stand before the number.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sdk/ServiceRecord.h"
#include "support/TempDir.h"

namespace
{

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

TEST(ServiceRecord, RotatesAtItsSizeKeepingOneOlderFileAndEveryRecentLine)
{
    TempDir dir;
    const auto file = dir.Path() / "analytics" / "events.jsonl";
    {
        // A file left by an earlier run counts towards the size.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "{\"n\":0}\n";
    }
    Sdk::ServiceRecord record;
    record.Open(file, 120);
    for (int i = 1; i <= 20; ++i)
    {
        ASSERT_TRUE(record.Write({{"n", i}}));
        // Checked after each write, so the limit has to hold all the time and not only once the
        // record is closed.
        EXPECT_LE(std::filesystem::file_size(file), 120u);
    }
    record.Close();
    const auto current = Lines(file);
    const auto previous = Lines(file.string() + ".1");
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    EXPECT_NE(current.back().find("\"n\":20}"), std::string::npos) << current.back();
    // The two files hold the newest lines without a gap.
    const std::string lastOfOlder = "\"n\":" + std::to_string(20 - static_cast<int>(current.size())) + "}";
    // The closing brace belongs to the search text: without it "n":1 would also be found in a line
    // that ends in "n":15}.
    EXPECT_NE(previous.back().find(lastOfOlder), std::string::npos) << previous.back();
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".2"));
}
