/*
 * Checks that text from outside cannot break a log line in two or make it endless: LogValue
 * escapes and clips a single value, and Log does the same to whole lines, read back through
 * LogCapture.
 */
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(LogLines, AValueFromOutsideIsEscapedAndClippedAtAWholeCharacter)
{
    struct Case
    {
        const char* Name;
        std::string Value;
        size_t Limit;
        std::string Expected;
    };

    const Case cases[] = {
        {"plain", "v183ads30", 200, "v183ads30"},
        {"a line break that would start a line of its own", "x\n[BMS] forged", 200, "x\\n[BMS] forged"},
        {"carriage return, tab and other controls", std::string("a\r\tb\x01\x7f", 6), 200, "a\\r\\tb\\x01\\x7F"},
        {"clipped", std::string(500, 'x'), 10, "xxxxxxxxxx..."},
        // "ü" is two bytes: a cut after its first byte drops it whole.
        {"clipped inside a character", "aaaaaaaaa\xC3\xBC", 10, "aaaaaaaaa..."},
        {"clipped after a whole character", "aaaaaaaa\xC3\xBCzz", 10, "aaaaaaaa\xC3\xBC..."},
        {"empty", "", 200, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The limit counts bytes of the value, and the dots come on top: 500 letters at a limit of
        // 10 give 13 bytes.
        EXPECT_EQ(Engine::LogValue(c.Value, c.Limit), c.Expected);
    }
}

TEST(LogLines, EveryLineStaysOneLineOfASaneLength)
{
    Engine::LogCapture log;
    Engine::Log::Error("cohort x\n[BMS] Load main scene");
    Engine::Log::Info(std::string(10 * 1024 * 1024, 'n'));
    // Asserted, not just expected, because the checks below index both lines.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].Text, "cohort x\\n[BMS] Load main scene");
    // The 40 bytes leave room for the note of the full size, 10 * 1024 * 1024 = 10485760.
    EXPECT_LT(log.Lines()[1].Text.size(), Engine::Log::MAX_LINE_BYTES + 40);
    EXPECT_NE(log.Lines()[1].Text.find("(10485760 bytes)"), std::string::npos);
}

} // namespace
