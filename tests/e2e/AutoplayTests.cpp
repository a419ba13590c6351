/*
 * Runs the built game as a headless child process and judges it by what it leaves behind: exit
 * code, printed lines, the preference store and the record files in its data directory. Autoplay
 * starts a self-playing run and splits its stdout into one line per level plus a summary, which
 * Number then picks apart, while CountLines searches the record files. RunProgram is the freer
 * form, used for recordings, damaged assets and changed environments. Runs share nothing but the
 * paths a test hands them, so a fresh player needs a fresh directory, and stores are opened after
 * the child has ended.
 */
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"

#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// What one self-played run gave back. A run that reached its end has one line per level, in
// playing order, and the summary as the last line, so the tests index levels from 0 and expect
// levels + 1 lines.
struct AutoplayRun
{
    std::vector<std::string> Lines;
    // Stays -1 when the pipe could not be opened or the command did not exit normally, so it
    // cannot be mistaken for a real exit code of 0 to 255.
    int ExitCode = -1;
};

// Builds a shell command, reads its stdout to the end and only then collects the exit status. The
// text of more is appended as it stands, so it must begin with a space. Stderr is dropped, which
// keeps log output from being counted as level lines.
AutoplayRun Autoplay(const std::filesystem::path& dataDir, int levels, int seed, const std::string& more = "")
{
    const std::string command = std::string(BRINDLEMOSS_GAME_BINARY) + " --headless --autoplay " +
                                std::to_string(levels) + " --seed " + std::to_string(seed) + " --data-dir " +
                                dataDir.string() + more + " 2>/dev/null";
    AutoplayRun run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 1024> buffer{};
    std::string text;
    // fgets hands over at most 1023 characters at a time, so a long line arrives in pieces.
    // Gathering everything in text first and splitting it afterwards puts such lines together
    // again.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
    {
        text += buffer.data();
    }
    // pclose waits for the child, so when Autoplay returns the game has ended and its files can be
    // read.
    const int status = pipe ? pclose(pipe) : -1;
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        run.Lines.push_back(line);
    }
    return run;
}

// Finds the first "field": followed by an integer. The quotes are part of the pattern, so asking
// for coins does not match a longer name that merely ends in coins. A fraction is cut at the point
// (12.7 gives 12), and a missing field gives -1, which the callers' lower bounds turn into a
// failure.
int Number(const std::string& line, const std::string& field)
{
    std::smatch m;
    const std::regex pattern("\"" + field + "\":(-?[0-9]+)");
    return std::regex_search(line, m, pattern) ? std::stoi(m[1]) : -1;
}

// Lines of a record file that contain the fragment.
int CountLines(const std::filesystem::path& file, const std::string& fragment)
{
    // A file that does not exist reads as empty and counts 0, so an expected count of 0 also holds
    // when the game wrote no such record.
    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line);)
    {
        // A line counts once, however often the fragment occurs in it.
        count += line.find(fragment) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The coins of the runs and their level-end rewards, level by level.
int RunCoins(const AutoplayRun& run, int levels)
{
    // The caller must have checked that the run has at least this many lines, because they are
    // indexed directly. Winning is checked on the way: a lost level fails the test but the sum
    // goes on. Two levels with 10 and 12 coins and rewards of 20 each give 62.
    int coins = 0;
    for (int i = 0; i < levels; ++i)
    {
        EXPECT_NE(run.Lines[i].find("\"result\":\"won\""), std::string::npos) << run.Lines[i];
        coins += Number(run.Lines[i], "coins") + Number(run.Lines[i], "reward");
    }
    return coins;
}

} // namespace

TEST(Autoplay, TakingTheRewardedOffersPaysForEveryWatchedVideoAndDecliningThemPaysNone)
{
    constexpr int LEVELS = 6;
    TempDir take;
    TempDir skip;
    TempDir failing;
    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // the game that must read them is started.
    std::ofstream(failing.Path() / "sdk.json") << R"({"ads": {"failure_rate": 1.0}})";
    // The three runs share seed and level count and differ in how offers are answered or in
    // whether the network can fill them. That is what makes their coins comparable below.
    const AutoplayRun taken = Autoplay(take.Path(), LEVELS, 3, " --autoplay-ads take");
    const AutoplayRun declined = Autoplay(skip.Path(), LEVELS, 3, " --autoplay-ads skip");
    const AutoplayRun failed = Autoplay(failing.Path(), LEVELS, 3, " --autoplay-ads take");
    for (const AutoplayRun* run : {&taken, &declined, &failed})
    {
        // These two must stop the test rather than just mark it failed, since the code below
        // indexes the lines up to the last level.
        ASSERT_EQ(run->ExitCode, 0);
        ASSERT_EQ(run->Lines.size(), LEVELS + 1u) << "every level is played to its end, none hangs on a window";
    }
    const auto coins = [](const TempDir& dir) {
        return Engine::PreferencesStore::Open(dir.Path())->GetInt("coins");
    };
    const auto ads = [](const TempDir& dir) {
        return dir.Path() / "analytics" / "ads.jsonl";
    };
    // Counts the rewarded payments of one placement. The fragment includes the quotes on both
    // sides of the name, so "coins" does not also count the lines of "add_coins".
    const auto reports = [](const TempDir& dir, const std::string& placement) {
        return CountLines(dir.Path() / "analytics" / "game_analytics.jsonl",
                          R"("currency":"Rewarded","amount":1.0,"item_type":")" + placement + "\"");
    };

    // Taking: each win multiplied (or, every third level, its chest opened), each visit to the main screen a
    // hundred free coins, the machine's keys refilled; every payment is a video the network says was watched to
    // its end. The store holds the last line's bank, whatever the dailies, chests and boxes added.
    const auto bank = [](const AutoplayRun& run) {
        // The last level's line, index 5 of 7 here; the line after it is the summary.
        return Number(run.Lines[LEVELS - 1], "bank");
    };
    const int watched = CountLines(ads(take), "\"event\":\"rewarded\"");
    const int multiplied = reports(take, "add_coins");
    const int chests = reports(take, "ads_chests");
    const int free = reports(take, "coins");
    const int keys = reports(take, "keys");
    // Every one of the six wins must have paid through a video, by either a multiplied reward or a
    // chest. Four multiplied and two chests meet the bound exactly.
    EXPECT_GE(multiplied + chests, LEVELS);
    EXPECT_GE(chests, 1);
    EXPECT_GE(free, LEVELS - 1);
    // Ties two separate records together: with 4 multiplied, 2 chests, 5 free coins and 1 refill,
    // the ad record must hold exactly 12 watched videos. A payment without a video breaks the
    // equality, and so does a video without a payment.
    EXPECT_EQ(watched, multiplied + chests + free + keys);
    EXPECT_EQ(coins(take), bank(taken));

    // Declining and a network that never fills: not a single video shown, the coins of the runs and what the
    // dailies and boxes paid.
    EXPECT_GE(coins(skip), RunCoins(declined, LEVELS));
    EXPECT_EQ(coins(skip), bank(declined));
    EXPECT_GE(coins(failing), RunCoins(failed, LEVELS));
    EXPECT_EQ(coins(failing), bank(failed));
    EXPECT_LT(coins(skip), coins(take));
    for (const TempDir* dir : {&skip, &failing})
    {
        // The fragment spans two neighbouring fields, so ads of another kind that were shown are
        // not held against these runs.
        EXPECT_EQ(CountLines(ads(*dir), "\"event\":\"shown\",\"kind\":\"rewarded\""), 0);
        EXPECT_EQ(CountLines(ads(*dir), "\"event\":\"rewarded\""), 0);
    }
    // Shows that the failing run did ask for videos. Without this, the two zero counts above would
    // also pass if no offer had been taken up at all.
    EXPECT_GT(CountLines(ads(failing), "\"event\":\"failed\",\"kind\":\"rewarded\""), 0);
}

TEST(Autoplay, AShareOfTheOffersTakesSomeOfThemTheSameOnesForTheSameSeed)
{
    constexpr int LEVELS = 8;
    // Real time differs from run to run, so the field is cut out, leading comma included, before
    // lines are compared: {"won":8,"wall_seconds":1.25} becomes {"won":8}.
    const std::regex wall(",\"wall_seconds\":[0-9.]+");

    struct Played
    {
        std::vector<std::string> Lines; // the summary without its wall-clock seconds
        int Videos = 0;
        int StoredSkins = 0;
    };

    // Plays one full run in a directory of its own and keeps what the checks need. The record and
    // the store are read here, while the directory object is still alive; afterwards only the
    // copied values remain.
    const auto play = [&](const std::string& mode) {
        TempDir dir;
        AutoplayRun run = Autoplay(dir.Path(), LEVELS, 3, " --autoplay-ads " + mode);
        EXPECT_EQ(run.ExitCode, 0) << mode;
        EXPECT_EQ(run.Lines.size(), LEVELS + 1u) << mode;
        Played played;
        for (const std::string& line : run.Lines)
        {
            played.Lines.push_back(std::regex_replace(line, wall, ""));
        }
        played.Videos = CountLines(dir.Path() / "analytics" / "ads.jsonl", "\"event\":\"shown\",\"kind\":\"rewarded\"");
        const std::string skins = Engine::PreferencesStore::Open(dir.Path())->GetString("skins", "10");
        // The skins are a comma-separated list, so their number is one more than the commas: "10"
        // is 1 skin, "10,4,7" would be 3. The default "10" stands in when the key was not stored.
        played.StoredSkins = 1 + static_cast<int>(std::count(skins.begin(), skins.end(), ','));
        return played;
    };
    // Three reference runs that the cases below are compared with. All use the same seed, so
    // differences between them come from how the offers are answered.
    const Played all = play("take");
    const Played none = play("skip");
    const Played half = play("0.5");

    struct Case
    {
        const char* Mode;
        const Played* Same; // plays exactly as this one
    };

    // The ends of the share must mean the same as the words: 1 plays like take and 0 like skip.
    // The 0.5 case is compared with an earlier run of itself, which shows that the choice of
    // offers comes from the seed.
    const Case cases[] = {{"1", &all}, {"0", &none}, {"0.5", &half}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Mode);
        // Compares the whole list, summary included, so one differing coin in any level fails the
        // case.
        EXPECT_EQ(play(c.Mode).Lines, c.Same->Lines);
    }
    EXPECT_EQ(none.Videos, 0);
    EXPECT_GT(half.Videos, 0) << "some offers are taken";
    EXPECT_LT(half.Videos, all.Videos) << "and some let go";

    // Every line says how many skins the player owns once the level's bookkeeping is done; the last one is what
    // the store holds.
    for (const Played* played : {&all, &none, &half})
    {
        // Starts at 1, the fewest skins a player can own here, and then follows the previous line:
        // 1, 1, 2, 3 passes while 1, 2, 1 fails. A line without the field reads as -1 and fails
        // too.
        int skins = 1;
        for (int i = 0; i < LEVELS; ++i)
        {
            EXPECT_GE(Number(played->Lines[i], "skins"), skins) << played->Lines[i];
            skins = Number(played->Lines[i], "skins");
        }
        EXPECT_EQ(skins, played->StoredSkins);
    }
}

TEST(Autoplay, SixteenLevelsMostlyWonWithProgressAndCoinsStored)
{
    TempDir dir;
    // Sixteen levels for a new player, with neither skill nor ad options given, so the program's
    // own defaults are what is tested.
    const AutoplayRun run = Autoplay(dir.Path(), 16, 1);
    ASSERT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Lines.size(), 17u) << "one line per level and the summary";
    int won = 0;
    int lastWon = 0;
    int bank = 0;
    for (size_t i = 0; i < 16; ++i)
    {
        const std::string& line = run.Lines[i];
        // rfind with position 0 can match only at the very start of the line, so this is a prefix
        // test. Stray output on stdout would fail here instead of being read as a level.
        ASSERT_EQ(line.rfind("{\"level\":", 0), 0u) << line;
        // The bank grows by at least what the level paid; beyond that by the daily reward, the chests and the
        // prize machine of the same stretch.
        int paid = 0;
        // A lost level leaves paid at 0, and then the bank just may not shrink. For a won one with
        // 12 coins and a reward of 20, a bank of 40 must become at least 72.
        if (line.find("\"result\":\"won\"") != std::string::npos)
        {
            ++won;
            // Takes the number printed in the line instead of the loop index, so the check of the
            // stored level does not assume that a lost attempt moves the player on.
            lastWon = Number(line, "level");
            paid = Number(line, "coins") + Number(line, "reward");
        }
        EXPECT_GE(Number(line, "bank"), bank + paid) << line;
        bank = Number(line, "bank");
    }
    EXPECT_GE(won, 15) << "the best player wins nearly every level of the introduction";
    // The wins counted from the level lines must agree with the count the program gives itself.
    EXPECT_NE(run.Lines.back().find("\"summary\":{\"levels\":16,\"won\":" + std::to_string(won)), std::string::npos)
        << run.Lines.back();

    auto store = Engine::PreferencesStore::Open(dir.Path());
    // The store names the level to play next, so 16 as the last level won must leave 17.
    EXPECT_EQ(store->GetInt("clevel"), lastWon + 1);
    EXPECT_EQ(store->GetInt("coins"), bank) << "the last line's bank is what the store holds";
    EXPECT_GE(Number(run.Lines.front(), "bank"), 40) << "the first day's reward is claimed before level 1";
}

TEST(Autoplay, SameSeedPlaysTheSameLevels)
{
    // Each run needs its own directory: a second run in the first one's would go on from the saved
    // progress and play other levels.
    TempDir first;
    TempDir second;
    const AutoplayRun a = Autoplay(first.Path(), 4, 7);
    const AutoplayRun b = Autoplay(second.Path(), 4, 7);
    ASSERT_EQ(a.Lines.size(), 5u);
    ASSERT_EQ(b.Lines.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a.Lines[i], b.Lines[i]);
    }
    // The summaries differ only in the wall-clock seconds.
    const std::regex wall(",\"wall_seconds\":[0-9.]+");
    EXPECT_EQ(std::regex_replace(a.Lines[4], wall, ""), std::regex_replace(b.Lines[4], wall, ""));
}

TEST(CommandLine, NamesThatReachOutsideAndAnEmptyDataDirectoryAreClearErrors)
{
    // Expected is a fragment of the message, and may stop early, as in the second case, where the
    // name given is left out.
    struct Case
    {
        const char* Arguments;
        const char* Expected;
    };

    // The command goes through a shell, which strips the quotes of '' and passes an empty argument
    // on. Without them the option would have no argument at all. The share is tried just above 1,
    // below 0 and as a word that is not one of the two known.
    const Case cases[] = {
        {"--scene ../levels/Level01_meadow",
         "--scene needs a plain scene name (no folders), got '../levels/Level01_meadow'"},
        {"--scene levels/x", "--scene needs a plain scene name"},
        {"--data-dir ''", "--data-dir needs a directory, got ''"},
        {"--autoplay 1 --autoplay-ads 1.5", "--autoplay-ads needs take, skip or a share from 0 to 1, got '1.5'"},
        {"--autoplay 1 --autoplay-ads -0.2", "--autoplay-ads needs take, skip or a share from 0 to 1, got '-0.2'"},
        {"--autoplay 1 --autoplay-ads always", "--autoplay-ads needs take, skip or a share from 0 to 1, got 'always'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Arguments);
        // Stderr is merged into the pipe here because the message itself is under test. The single
        // frame keeps the run short should the program accept the argument.
        const std::string command =
            std::string(BRINDLEMOSS_GAME_BINARY) + " --headless --frames 1 " + c.Arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 1024> buffer{};
        std::string text;
        while (pipe && fgets(buffer.data(), buffer.size(), pipe))
        {
            text += buffer.data();
        }
        const int status = pipe ? pclose(pipe) : -1;
        // Both halves matter: the program has to end by itself, and with a code other than 0. A
        // pipe that could not be opened gives -1, which does not count as a normal exit.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << text;
        EXPECT_NE(text.find(c.Expected), std::string::npos) << text;
    }
}

TEST(Autoplay, SkillIsDeterministicPerSeedAndChangesHowThePlayerPlays)
{
    // The same seed and skill give the same touches, so the same cubes, coins and seconds to the tenth.
    TempDir first;
    TempDir second;
    const AutoplayRun a = Autoplay(first.Path(), 6, 3, " --autoplay-skill 0.4");
    const AutoplayRun b = Autoplay(second.Path(), 6, 3, " --autoplay-skill 0.4");
    ASSERT_EQ(a.Lines.size(), 7u);
    ASSERT_EQ(b.Lines.size(), 7u);
    for (size_t i = 0; i < 6; ++i)
    {
        // Only the six level lines are compared; the summary carries wall-clock seconds, which
        // differ between equal runs.
        EXPECT_EQ(a.Lines[i], b.Lines[i]) << "level line " << i;
    }
    // A careless player's runs on the same seed are not the best player's runs: it reacts late, looks less
    // far and its finger wanders, so it gathers fewer cubes or loses levels the best player wins.
    TempDir careless;
    TempDir best;
    const AutoplayRun low = Autoplay(careless.Path(), 6, 3, " --autoplay-skill 0");
    // No skill is given here, so the careless player is measured against the program's default.
    const AutoplayRun high = Autoplay(best.Path(), 6, 3);
    ASSERT_EQ(low.Lines.size(), 7u);
    ASSERT_EQ(high.Lines.size(), 7u);
    int lowCubes = 0;
    int highCubes = 0;
    int lowWon = 0;
    int highWon = 0;
    for (size_t i = 0; i < 6; ++i)
    {
        lowCubes += Number(low.Lines[i], "cubes");
        highCubes += Number(high.Lines[i], "cubes");
        lowWon += low.Lines[i].find("\"result\":\"won\"") != std::string::npos;
        highWon += high.Lines[i].find("\"result\":\"won\"") != std::string::npos;
    }
    // Either sign is enough. With 4 wins against 6 the cubes do not matter; with 6 wins each, the
    // careless player must have gathered fewer cubes.
    EXPECT_TRUE(lowWon < highWon || lowCubes < highCubes)
        << "won " << lowWon << " vs " << highWon << ", cubes " << lowCubes << " vs " << highCubes;
}

TEST(Autoplay, SkillOutsideZeroToOneIsRefused)
{
    // Besides a value on each side of the range and a word, nan is tried: it may parse as a
    // number, yet compares false with both bounds, so a check written as "below 0 or above 1"
    // would let it through.
    for (const char* bad : {"1.5", "-0.1", "half", "nan"})
    {
        TempDir dir;
        const AutoplayRun run = Autoplay(dir.Path(), 1, 1, std::string(" --autoplay-skill ") + bad);
        EXPECT_NE(run.ExitCode, 0) << bad;
        // Nothing on stdout means the refusal came before a level was played. The exit code alone
        // would not show that.
        EXPECT_TRUE(run.Lines.empty()) << bad;
    }
}

TEST(Autoplay, AFreshPlayerPassesConsentThroughTheScreenAndEveryServiceRecords)
{
    TempDir dir;
    const AutoplayRun run = Autoplay(dir.Path(), 4, 1);
    ASSERT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Lines.size(), 5u);
    auto store = Engine::PreferencesStore::Open(dir.Path());
    EXPECT_EQ(store->GetInt("gdpr_status"), 4) << "accepted through the consent screen";
    EXPECT_EQ(store->GetString("cohort"), "control");
    // Each record with the line that shows its service heard the consent or came up.
    const std::pair<const char*, const char*> records[] = {
        {"analytics/game_analytics.jsonl", R"("event_id":"AcceptGDPR")"},
        {"crash/events.jsonl", R"("event":"crash_collection","enabled":true)"},
        {"analytics/revenue.jsonl", R"("event":"statistics_sending","enabled":true)"},
        {"analytics/attribution.jsonl", R"("event":"opt_in")"},
        {"analytics/social.jsonl", R"("event":"activate_app")"},
    };
    for (const auto& [record, text] : records)
    {
        std::ifstream in(dir.Path() / record);
        // A file that is not there gives an empty string and fails the search below. The extra
        // parentheses keep the line from being read as a function declaration.
        std::string all((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(all.find(text), std::string::npos) << record << ":\n" << all;
    }
    std::ifstream ga(dir.Path() / "analytics/game_analytics.jsonl");
    std::string first;
    // Takes the first line off the stream, so the loop below counts level starts from the second
    // line on.
    std::getline(ga, first);
    EXPECT_NE(first.find(R"("event_id":"AcceptGDPR")"), std::string::npos) << "nothing before the consent";
    int starts = 0;
    for (std::string line; std::getline(ga, line);)
    {
        starts += line.find(R"("status":"Start")") != std::string::npos ? 1 : 0;
    }
    // One start for each of the four levels played.
    EXPECT_EQ(starts, 4);
}

TEST(Autoplay, WithAFifoInPlaceOfEveryDataFileTheGameStillStartsPlaysAndSaves)
{
    TempDir dir;
    // mkfifo does not create parent directories, so the two folders must exist before the loop.
    std::filesystem::create_directories(dir.Path() / "analytics");
    std::filesystem::create_directories(dir.Path() / "crash");
    const char* files[] = {"prefs.sqlite3",       "sdk.json",
                           "remote_config.json",  "settings.json",
                           "crash/settings.json", "analytics/revenue_settings.json",
                           "analytics/ads.jsonl"};
    for (const char* file : files)
    {
        // Opening a FIFO normally blocks until the other end is opened too, for reading as well as
        // for writing, which is why a record file such as ads.jsonl is in the list. The mode lets
        // the owner read and write, so permissions are not what stops the game.
        ASSERT_EQ(mkfifo((dir.Path() / file).c_str(), 0600), 0) << file;
    }
    // Each of them once held the start for ever: nobody ever writes into a FIFO left in a data directory.
    const AutoplayRun run = Autoplay(dir.Path(), 2, 3);
    ASSERT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Lines.size(), 3u);
    EXPECT_NE(run.Lines.back().find("\"levels\":2"), std::string::npos) << run.Lines.back();
    // Level 3 comes next after levels 1 and 2 are won, so both wins were saved.
    EXPECT_EQ(Engine::PreferencesStore::Open(dir.Path())->GetInt("clevel"), 3) << "progress went to a fresh store";
    // The services that read them came up all the same.
    EXPECT_GT(CountLines(dir.Path() / "analytics/attribution.jsonl", "\"event\":\"initialize\""), 0);
    EXPECT_GT(CountLines(dir.Path() / "crash/events.jsonl", "\"event\":\"crash_collection\""), 0);
}

namespace
{

struct ProgramRun
{
    std::string Out;
    int ExitCode = -1;
};

// Like Autoplay, but leaves stderr to the caller, who puts 2>&1, 2>/dev/null or a file at the end
// of arguments. The text in before goes in front of the binary and can set variables, wrap it in
// another command or change directory first.
ProgramRun RunProgram(const std::string& arguments, const std::string& before = "")
{
    const std::string command = before + " " + std::string(BRINDLEMOSS_GAME_BINARY) + " " + arguments;
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
    {
        run.Out += buffer.data();
    }
    const int status = pipe ? pclose(pipe) : -1;
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Returns the last line that is not empty, or an empty string if there is none. The replay test
// takes the dumped state from there, past the level lines printed before it.
std::string LastLine(const std::string& text)
{
    std::string last;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty())
        {
            last = line;
        }
    }
    return last;
}

} // namespace

TEST(Replay, ARecordedRunOfThreeLevelsPlaysBackToTheSameSavedState)
{
    struct Case
    {
        const char* Name;
        const char* Options; // of the replay
        bool Crlf;           // the recording carried over with CRLF line ends
    };

    const Case cases[] = {
        {"with the same --now", "--now 2027-01-05T23:59:50", false},
        {"without --now: the recording keeps the clock's start", "", false},
        {"from a recording with CRLF line ends", "", true},
    };
    TempDir dir;
    const auto recorded = dir.Path() / "recorded";
    const auto tape = dir.Path() / "run.txt";
    // Ten seconds before midnight, a day a replay on the real clock never has.
    const ProgramRun original =
        RunProgram("--headless --now 2027-01-05T23:59:50 --autoplay 3 --seed 11 --dump-state --data-dir " +
                   recorded.string() + " --record " + tape.string() + " 2>/dev/null");
    ASSERT_EQ(original.ExitCode, 0) << original.Out;
    const std::string state = LastLine(original.Out);
    // Three levels won from level 1 leave level 4 as the current one.
    EXPECT_NE(state.find("\"CurrentLevel\":4"), std::string::npos) << state;
    // The time is cut after the tens of the seconds, so a claim at any second from 11:59:50 to
    // 11:59:59 matches. How many frames pass before the claim then does not matter.
    EXPECT_NE(state.find("\"LastDailyReward\":\"1/5/2027 11:59:5"), std::string::npos) << state;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The distance from the start of the array is the case's index, which gives each replay
        // its own directory, replayed-0 to replayed-2.
        const auto replayed = dir.Path() / ("replayed-" + std::to_string(&c - cases));
        std::filesystem::path played = tape;
        if (c.Crlf)
        {
            played = dir.Path() / "run-crlf.txt";
            std::ifstream in(tape);
            // Binary mode keeps the written line ends exactly as given. The stream closes with
            // this block, before the replay opens the file.
            std::ofstream out(played, std::ios::binary);
            for (std::string line; std::getline(in, line);)
            {
                out << line << "\r\n";
            }
        }
        // Neither seed nor autoplay is passed, so levels and touches have to come from the
        // recording.
        const ProgramRun again = RunProgram(std::string("--headless ") + c.Options + " --dump-state --data-dir " +
                                            replayed.string() + " --replay " + played.string() + " 2>/dev/null");
        ASSERT_EQ(again.ExitCode, 0) << again.Out;
        EXPECT_EQ(LastLine(again.Out), state);
        // The stores themselves hold the same keys and values.
        auto a = Engine::PreferencesStore::Open(recorded);
        auto b = Engine::PreferencesStore::Open(replayed);
        // Two empty stores would agree on everything, so the comparison needs at least one key to
        // mean something.
        ASSERT_FALSE(a->Keys().empty());
        EXPECT_EQ(a->Keys(), b->Keys());
        for (const std::string& key : a->Keys())
        {
            SCOPED_TRACE(key);
            // A key's type is not known here, so each is read both as number and as text. The
            // unusual defaults keep a value that cannot be read apart from a stored 0 or an empty
            // text.
            EXPECT_EQ(a->GetInt(key, -7), b->GetInt(key, -7));
            EXPECT_EQ(a->GetString(key, "-"), b->GetString(key, "-"));
        }
    }
}

TEST(Replay, AnEndFarPastTheLastInputIsCutBackWithALine)
{
    TempDir dir;
    // 31 bytes that once held a replay for nine hours.
    std::ofstream(dir.Path() / "run.txt") << "brindlemoss-replay 1\nend 1000000000\n";
    const ProgramRun run = RunProgram("--headless --data-dir " + (dir.Path() / "data").string() + " --replay " +
                                      (dir.Path() / "run.txt").string() + " 2>&1");
    // Cutting the run short is reported but is no error, unlike the damaged recordings of the next
    // test, which end with 2.
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_NE(run.Out.find("run.txt: the run ends at frame 1000000000"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("ran 36000 frames"), std::string::npos) << run.Out;
}

TEST(Replay, ADamagedRecordingIsOneClearErrorNamingFileAndLine)
{
    struct Case
    {
        const char* Text;
        const char* Expected;
    };

    const Case cases[] = {
        {"not a replay\n", ":1: not a recorded run"},
        {"brindlemoss-replay 1\nseed 3\ndown 4 1 10 10\n", ": the recording has no \"end\""},
        {"brindlemoss-replay 1\ndown 9 1 10 10\ndown 4 1 10 10\nend 20\n",
         ":3: expected \"down <frame> ...\" in frame order"},
        {"brindlemoss-replay 1\ndt 0 1e30\nend 2\n", ":2: expected \"dt <frame> <seconds in (0, 1]>\""},
        {"brindlemoss-replay 1\nscreen 99999999 5\nend 2\n", ":2: expected \"screen <width> <height>\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Text);
        TempDir dir;
        std::ofstream(dir.Path() / "run.txt") << c.Text;
        const ProgramRun run = RunProgram("--headless --data-dir " + (dir.Path() / "data").string() + " --replay " +
                                          (dir.Path() / "run.txt").string() + " 2>&1");
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Out.find(c.Expected), std::string::npos) << run.Out;
    }
}

// A copy of the shipped assets with one file damaged by damage().
std::filesystem::path DamagedAssets(const std::filesystem::path& dir,
                                    const std::function<void(const std::filesystem::path&)>& damage)
{
    const auto assets = dir / "assets";
    // The damage is done to a copy, so the shipped assets stay whole for the other tests. dir must
    // exist already; the assets folder below it is made by the copy.
    std::filesystem::copy(Engine::Resources::AssetsRoot(), assets, std::filesystem::copy_options::recursive);
    damage(assets);
    return assets;
}

TEST(DamagedFiles, AFileTheGameCannotStartWithoutEndsAHeadlessRunAtOnceWithALineNamingIt)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* Name;
        std::function<void(const fs::path&)> Damage;
        const char* Named; // in the line that says the game cannot go on
    };
    // Four kinds of harm: a file gone, text that is not JSON, a file cut after its first 1000
    // bytes, and a template gone that the scene refers to. The functions get the root of the
    // copied assets.
    const Case cases[] = {
        {"a missing animation", [](const fs::path& a) { fs::remove(a / "animations/window_hidden.json"); },
         "animation controller 'window_hidden' not found"},
        {"a damaged consent screen",
         [](const fs::path& a) { std::ofstream(a / "templates/BrindlemossGDPRCanvas.json") << "{ broken"; },
         "template 'BrindlemossGDPRCanvas' could not be loaded"},
        {"a cut main scene",
         [](const fs::path& a) { fs::resize_file(a / "scenes/main_scene_182_easy.json", 1000); },
         "scene 'main_scene_182_easy' could not be loaded"},
        {"a missing template of the main scene", [](const fs::path& a) { fs::remove(a / "templates/effects/Snow.json"); },
         "template 'effects/Snow' could not be loaded"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const fs::path assets = DamagedAssets(dir.Path(), c.Damage);
        // The timeout only turns a run that never ends into a failure of this test.
        const ProgramRun run = RunProgram("--headless --autoplay 2 --seed 1 --data-dir " +
                                          (dir.Path() / "data").string() + " 2>&1",
                                          "BRINDLEMOSS_ASSETS=" + assets.string() + " timeout 120");
        // The code must be exactly 1: timeout itself ends with 124 when it has to stop the
        // program, so a hanging run cannot pass for a refusal.
        EXPECT_EQ(run.ExitCode, 1) << run.Out.substr(0, 3000);
        // The reason is joined directly to the opening bracket, so it must be the first thing
        // named there and not just appear elsewhere in the log.
        EXPECT_NE(run.Out.find(std::string("the game's files are damaged (") + c.Named), std::string::npos)
            << run.Out.substr(0, 3000);
        EXPECT_NE(run.Out.find("reinstall"), std::string::npos);
        EXPECT_EQ(run.Out.find("\"summary\""), std::string::npos) << "no run was played";
    }
}

TEST(DamagedFiles, AButtonBoundToAHandlerItsTargetLacksIsReportedWhenTheSceneLoads)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path assets = DamagedAssets(dir.Path(), [](const fs::path& a) {
        const fs::path file = a / "templates/BrindlemossGDPRCanvas.json";
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string from = "\"OpenUrl_GUIAction\"";
        // Swaps two letters in the handler's name, which leaves the JSON valid and only the
        // binding broken. Should the template no longer contain the name, replace throws on the
        // failed search, so the test cannot pass with an undamaged file.
        text.replace(text.find(from), from.size(), "\"OpenUrl_GUIActoin\"");
        std::ofstream(file) << text;
    });
    // Nobody presses the link: the line comes from loading alone.
    const ProgramRun run = RunProgram("--headless --frames 3 --data-dir " + (dir.Path() / "data").string() + " 2>&1",
                                      "BRINDLEMOSS_ASSETS=" + assets.string());
    // A button without its handler is reported but does not stop the game, unlike the files in the
    // test before.
    EXPECT_EQ(run.ExitCode, 0) << run.Out.substr(0, 3000);
    EXPECT_NE(run.Out.find("templates/BrindlemossGDPRCanvas.json: object '/BrindlemossGDPRCanvas/Panel/Card/"
                           "PrivacyLink': field 'onClick' of Button: no handler 'OpenUrl_GUIActoin' on "
                           "'/BrindlemossGDPRCanvas'"),
              std::string::npos)
        << run.Out.substr(0, 3000);
}

TEST(DamagedFiles, ALevelFileTheValidatorRefusesIsReportedAndTheNextLevelPlays)
{
    namespace fs = std::filesystem;
    TempDir dir;
    // Level 1 with no pieces at all: nothing to collect, no gate to pass, a level nobody could win.
    const fs::path assets = DamagedAssets(dir.Path(), [](const fs::path& a) {
        std::ofstream(a / "levels/Level01_meadow.json") << R"({"preset": "Default", "target": 53, "length": 60})";
    });
    // The two streams are kept apart: level lines come back in Out, while the log goes to a file
    // that is read afterwards.
    const ProgramRun run = RunProgram("--headless --autoplay 1 --seed 1 --data-dir " + (dir.Path() / "data").string() +
                                          " 2>" + (dir.Path() / "stderr.txt").string(),
                                      "BRINDLEMOSS_ASSETS=" + assets.string());
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    // The player's level number stays 1 although the second level's file is played: the refused
    // file is passed over without counting as a level won.
    EXPECT_NE(run.Out.find("\"level\":1,\"template\":\"Level02_"), std::string::npos) << run.Out;
    std::ifstream in(dir.Path() / "stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(err.find("LevelsManager: level 'Level01_meadow' cannot be played: "), std::string::npos) << err;
}

TEST(CommandLine, WithNeitherXdgDataHomeNorHomeTheProgramSaysWhereItSaves)
{
    TempDir dir;
    // env -u takes both variables away for this child alone. Changing into the temporary directory
    // first matters, because the fallback folder is made in the current directory.
    const ProgramRun run =
        RunProgram("--headless --frames 2 2>&1", "cd " + dir.Path().string() + " && env -u HOME -u XDG_DATA_HOME");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    const std::string place = (dir.Path() / "brindlemoss-ball-data").string();
    EXPECT_NE(run.Out.find("neither $XDG_DATA_HOME nor $HOME is set: progress is saved in " + place),
              std::string::npos)
        << run.Out;
    // The message alone could name a place that is not used, so the store file itself must be
    // there.
    EXPECT_TRUE(std::filesystem::exists(place + "/prefs.sqlite3"));
}
