/*
 * Makes a fresh, empty directory in the constructor and deletes it with its contents in the
 * destructor, so it lasts as long as the object's scope. The path joins the running test's name,
 * the process id and a counter.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A directory of its own for one test, removed when the test ends.
class TempDir
{
public:
    TempDir()
    {
        const char* base = std::getenv("BRINDLEMOSS_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info ? info->test_suite_name() : "suite") + "." + (info ? info->name() : "test");
        for (char& c : name)
        {
            // Parameterised tests have slashes in their names, which would otherwise nest
            // directories.
            if (c == '/')
            {
                c = '_';
            }
        }
        static int serial = 0;
        _path = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                (name + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};
