/*
 * Checks how ReadDataFile sorts what it finds at a path into read, missing or refused, and where
 * its size limit lies. Each case makes one kind of entry in a fresh temporary directory and then
 * reads it.
 */
#include "engine/platform/DataFile.h"

#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>

namespace
{

using Engine::DataFileRead;
namespace fs = std::filesystem;

TEST(DataFile, OnlyARegularFileOfASaneSizeIsReadAndNothingElseHoldsTheCaller)
{
    struct Case
    {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        DataFileRead::Outcome Expected;
        // Stays empty for a file that is read and for one that is missing; only a refusal gives a
        // cause.
        const char* Problem;
    };

    // Opening a FIFO with no writer can block for ever, and /dev/zero never ends, so these two
    // must be refused by their kind and not by reading them. The 2 MB file is 2 * 1024 * 1024 =
    // 2097152 bytes, twice the default limit.
    const Case cases[] = {
        {"a small file", [](const fs::path& p) { std::ofstream(p) << R"({"network": "offline"})"; },
         DataFileRead::Outcome::Read, ""},
        {"an empty file", [](const fs::path& p) { std::ofstream{p}; }, DataFileRead::Outcome::Read, ""},
        {"missing", [](const fs::path&) {}, DataFileRead::Outcome::Missing, ""},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, DataFileRead::Outcome::Refused,
         "is a directory"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, DataFileRead::Outcome::Refused,
         "is a FIFO"},
        {"2 MB", [](const fs::path& p) { std::ofstream(p) << std::string(2 * 1024 * 1024, ' '); },
         DataFileRead::Outcome::Refused, "is 2097152 bytes, more than 1048576"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         DataFileRead::Outcome::Refused, "is a device"},
        {"a link to nowhere", [](const fs::path& p) { fs::create_symlink("/nonexistent/sdk.json", p); },
         DataFileRead::Outcome::Missing, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const fs::path file = dir.Path() / "sdk.json";
        c.Make(file);
        const DataFileRead read = Engine::ReadDataFile(file);
        EXPECT_EQ(read.Result, c.Expected);
        EXPECT_EQ(read.Problem, c.Problem);
        EXPECT_EQ(read.Ok(), c.Expected == DataFileRead::Outcome::Read);
    }
}

TEST(DataFile, TheLimitIsTheCallersAndAFileAtItIsRead)
{
    TempDir dir;
    const fs::path file = dir.Path() / "scene.json";
    std::ofstream(file) << std::string(4096, 'x');
    // The limit is inclusive: 4096 bytes pass at 4096 and are refused at 4095.
    EXPECT_TRUE(Engine::ReadDataFile(file, 4096).Ok());
    EXPECT_EQ(Engine::ReadDataFile(file, 4096).Text.size(), 4096u);
    EXPECT_EQ(Engine::ReadDataFile(file, 4095).Problem, "is 4096 bytes, more than 4095");
}

} // namespace
