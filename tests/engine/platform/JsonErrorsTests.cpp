/*
 * Checks that CheckJsonDepth finds the first bracket nested past a limit and names its line and
 * column, while skipping brackets inside texts and comments. It answers an empty string when the
 * text stays within the limit, and leaves other syntax errors to the parser.
 */
#include "engine/platform/JsonErrors.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

TEST(JsonDepth, CountsOnlyTheBracketsAParserSees)
{
    struct Case
    {
        const char* Name;
        std::string Text;
        std::string Expected; // "" when within the limit of 2
    };

    // In {"a": [[1]]} the brackets that open levels 1, 2 and 3 stand at columns 1, 7 and 8, so the
    // third is reported as 1:8. Columns count bytes: in the case with bytes above 127 the accented
    // letter fills columns 3 and 4, which puts the offending bracket at 11.
    const Case cases[] = {
        {"at the limit", "{\"a\": [1, 2]}", ""},
        {"one past it", "{\"a\": [[1]]}", "t.json:1:8: nested deeper than 2 levels"},
        {"the place is counted in lines and columns", "{\n  \"a\": [\n    {}]}",
         "t.json:3:5: nested deeper than 2 levels"},
        {"siblings do not add up", "[[1], [2], {\"b\": 3}, [[]]]", "t.json:1:23: nested deeper than 2 levels"},
        {"more closing than opening is left to the parser", "]]]}}[[1]]", ""},
        {"brackets in a text", "[\"[[[{{{\"]", ""},
        {"an escaped quote does not end a text", "[\"\\\"[[[\"]", ""},
        {"an escaped backslash does", "[\"\\\\\", [[1]]]", "t.json:1:9: nested deeper than 2 levels"},
        {"a backslash escapes any character", "[\"\\[\", [[1]]]", "t.json:1:9: nested deeper than 2 levels"},
        {"a text left open hides the rest", "[\"[[[[", ""},
        {"a backslash at the very end", "[\"\\", ""},
        {"brackets in a line comment", "[ // [[[[\n 1]", ""},
        {"a line comment ends with its line", "[ // x\n [[1]]]", "t.json:2:3: nested deeper than 2 levels"},
        {"a line comment to the end of the text", "[1] // [[[", ""},
        {"brackets in a block comment", "[/* [[[ */ 1]", ""},
        {"a block comment ends at its first close", "[/* a */ [[1]] /* b */]",
         "t.json:1:11: nested deeper than 2 levels"},
        {"a block comment left open hides the rest", "[/* [[[[", ""},
        {"a lone slash is nothing", "[1 / [[2]]]", "t.json:1:7: nested deeper than 2 levels"},
        {"a slash at the very end", "[1]/", ""},
        {"a quote inside a comment opens nothing", "[// \"\n [[1]]]", "t.json:2:3: nested deeper than 2 levels"},
        {"bytes above 127 are plain", "[\"\xc3\xa9\", \xff [[1]]]", "t.json:1:11: nested deeper than 2 levels"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CheckJsonDepth(c.Text, "t.json", 2), c.Expected);
    }
}

TEST(JsonDepth, ADeepFileIsStoppedWhereItPassesTheLimit)
{
    // Without an explicit limit 128 levels are allowed, so the 129th bracket is the one named,
    // however many follow. Exactly 128 levels pass.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    EXPECT_EQ(CheckJsonDepth(deep, "deep.json"), "deep.json:1:129: nested deeper than 128 levels");
    const std::string within = std::string(128, '[') + std::string(128, ']');
    EXPECT_EQ(CheckJsonDepth(within, "deep.json"), "");
}
