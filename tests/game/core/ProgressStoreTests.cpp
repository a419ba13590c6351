/*
 * Exercises how a GameManager loads saved progress from the preferences store and writes it back,
 * covering defaults, repair of bad values, counter caps and the text forms of skins and dates.
 * Loading tests fill the store first, then add the manager and step the world once before reading
 * its fields. Tables that need a clean store for each row build their own harness, and the
 * conversion checks call static GameManager functions directly. Where load errors are counted, the
 * log capture is opened before the manager exists.
 */
#include <gtest/gtest.h>

#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

// A world with only a GameManager whose start-up reads the store the test prepared.
class ProgressStore : public ::testing::Test
{
protected:
    void SetUp() override { Brindlemoss::RegisterGameComponents(); }

    // Seeds the store before the manager is added, so start-up sees the prepared values. Call it
    // once per test: a second call would add another manager to the same world and repoint _game.
    GameManager& Load(const std::function<void(Engine::PreferencesStore&)>& seed = {})
    {
        // A default-made std::function is empty and throws when called, so tests without a seed
        // skip this and leave the store untouched.
        if (seed)
        {
            seed(_harness.Prefs());
        }
        _game = _harness.World().CreateObject("Managers")->AddComponent<GameManager>();
        _harness.Step();
        return *_game;
    }

    Engine::Harness _harness;
    // Null until Load has run. The fixture never deletes it.
    GameManager* _game = nullptr;
};

} // namespace

TEST_F(ProgressStore, MissingKeysGiveTheDefaultsAndStayMissing)
{
    Engine::LogCapture log;
    GameManager& game = Load();
    EXPECT_EQ(game.CurrentLevel, 1);
    EXPECT_EQ(game.CurrentScore, 0);
    EXPECT_EQ(game.BestScore, 0);
    EXPECT_EQ(game.CoinsCount, 0);
    EXPECT_EQ(game.KeysCount, 0);
    EXPECT_EQ(game.CurrentSkin, 10);
    EXPECT_EQ(game.SecondarySkin, 100);
    EXPECT_EQ(game.UnlockedSkins, std::vector<int>{10});
    EXPECT_EQ(game.CurrentAccumulationProgress, 0);
    EXPECT_EQ(game.CurrentDay, 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(game.LastDailyReward, (Engine::LocalDateTime{1, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(game.VibrationMuted || game.SoundsMuted || game.MusicMuted);
    // Loading must not write the defaults back, as any key it stored would show up here.
    EXPECT_TRUE(_harness.Prefs().Keys().empty());
}

TEST_F(ProgressStore, StoredValuesLoadAndBooleansAreTrueOnlyForOne)
{
    GameManager& game = Load([](Engine::PreferencesStore& p) {
        // A value of 2 tells an "equals 1" test apart from a "not zero" test.
        p.SetInt("vibration", 2);
        p.SetInt("sound", 1);
        p.SetInt("music", 0);
        p.SetInt("clevel", 7);
        p.SetInt("coins", 340);
        p.SetInt("keys", 2);
        // Skin 13 has to be in the list stored below, because a worn skin that is not owned loads
        // as 10.
        p.SetInt("cskin", 13);
        p.SetString("skins", "10,13,27");
        // Month comes first and the clock has twelve hours, so 11 PM is expected as hour 23.
        p.SetString("lreward", "12/22/2026 11:05:09 PM");
    });
    EXPECT_FALSE(game.VibrationMuted) << "2 is not 1";
    EXPECT_TRUE(game.SoundsMuted);
    EXPECT_FALSE(game.MusicMuted);
    EXPECT_EQ(game.CurrentLevel, 7);
    EXPECT_EQ(game.CoinsCount, 340);
    EXPECT_EQ(game.KeysCount, 2);
    EXPECT_EQ(game.CurrentSkin, 13);
    EXPECT_EQ(game.UnlockedSkins, (std::vector<int>{10, 13, 27}));
    EXPECT_EQ(game.LastDailyReward, (Engine::LocalDateTime{2026, 12, 22, 23, 5, 9}));
}

// An entry is either a bare index or an index followed by dash-separated colour state, and one
// list may mix both. Only the number before the first dash is kept, so "3-2-1-1-0" reads as 3.
TEST_F(ProgressStore, BothSkinListFormsReadAsTheList)
{
    struct Case
    {
        const char* Stored;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {"10,3,27", {10, 3, 27}},
        {"10-0-0-0-0,3-2-1-1-0,27-0-1-0-0", {10, 3, 27}},
        {"10,3-2-1-1-0,27", {10, 3, 27}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Stored);
        // Starts false so that the parser has to report success itself, also for empty text, which
        // is a valid empty list.
        bool ok = false;
        EXPECT_EQ(GameManager::StringToSkinsList(c.Stored, &ok), c.Expected);
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(GameManager::SkinsListToString({10, 3, 27}), "10,3,27");
    EXPECT_EQ(GameManager::SkinsListToString({}), "");
}

// The first occurrence keeps its place and later ones are dropped. "10,3,10,27,3,3" holds three
// surplus entries yet gives a single error, so the line is per load and not per duplicate.
TEST_F(ProgressStore, SkinsStoredTwiceAreOwnedOnceWithALine)
{
    struct Case
    {
        const char* Stored;
        std::vector<int> Owned;
        int Errors;
    };
    const Case cases[] = {
        {"10,3,27", {10, 3, 27}, 0},
        {"10,3,10,27,3,3", {10, 3, 27}, 1},
        {"10-1-1-0-0,12-2-1-1-0,12-1-1-0-0", {10, 12}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Stored);
        // A fresh harness for each row keeps one row's store and manager out of the next.
        Engine::Harness harness;
        harness.Prefs().SetString("skins", c.Stored);
        Engine::LogCapture log;
        auto* game = harness.World().CreateObject("Managers")->AddComponent<GameManager>();
        harness.Step();
        EXPECT_EQ(game->UnlockedSkins, c.Owned);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "twice"), c.Errors) << log.Joined();
    }
}

// One bad entry discards the whole list: 12 is readable in "10,x,12", yet only the default 10 is
// owned afterwards.
TEST_F(ProgressStore, UnreadableSkinsAndDateFallBackToDefaultsWithAnError)
{
    Engine::LogCapture log;
    GameManager& game = Load([](Engine::PreferencesStore& p) {
        p.SetString("skins", "10,x,12");
        p.SetString("lreward", "yesterday");
    });
    EXPECT_EQ(game.UnlockedSkins, std::vector<int>{10});
    EXPECT_EQ(game.LastDailyReward.Year, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "saved skins '10,x,12'"), 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "'yesterday'"), 1);
    EXPECT_EQ(_harness.Prefs().GetString("skins"), "10,x,12") << "the stored text is kept until the next save";
}

TEST_F(ProgressStore, StoredValuesOutOfRangeComeBackInRangeWithOneLineEach)
{
    struct Case
    {
        const char* Key;
        int Stored;
        int Expected;
        // A pointer to member lets one loop check a different field in each row.
        int GameManager::*Field;
    };

    // Each row stores one key alone. The level and day rise to at least 1, the other counters to
    // at least 0, keys stop at 3, accumulation progress at 100, and the large values at
    // MAX_COUNTER.
    const Case cases[] = {
        {"clevel", 0, 1, &GameManager::CurrentLevel},
        {"clevel", -5, 1, &GameManager::CurrentLevel},
        {"clevel", 2147483647, GameManager::MAX_COUNTER, &GameManager::CurrentLevel},
        {"cscore", -1, 0, &GameManager::CurrentScore},
        {"cscore", 2147483647, GameManager::MAX_COUNTER, &GameManager::CurrentScore},
        {"bscore", -3, 0, &GameManager::BestScore},
        {"coins", -40, 0, &GameManager::CoinsCount},
        {"coins", 2147483647, GameManager::MAX_COUNTER, &GameManager::CoinsCount},
        {"keys", 7, 3, &GameManager::KeysCount},
        {"keys", -1, 0, &GameManager::KeysCount},
        {"accprogress", 250, 100, &GameManager::CurrentAccumulationProgress},
        {"cday", 0, 1, &GameManager::CurrentDay},
        {"cskin", 13, 10, &GameManager::CurrentSkin}, // stored as worn but not owned
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Key) + " " + std::to_string(c.Stored));
        Engine::Harness harness;
        harness.Prefs().SetInt(c.Key, c.Stored);
        Engine::LogCapture log;
        GameManager* game = harness.World().CreateObject("Managers")->AddComponent<GameManager>();
        harness.Step();
        EXPECT_EQ(game->*c.Field, c.Expected);
        // First, exactly one "saved " error in total, so no other key complains. The next check
        // then ties that line to the key and the rejected number, as in "saved clevel -5".
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "saved "), 1) << log.Joined();
        // The worn skin is reported as "skin", not by its key "cskin".
        EXPECT_EQ(log.Count(Engine::LogLevel::Error,
                            std::string("saved ") +
                                (c.Field == &GameManager::CurrentSkin ? "skin " : std::string(c.Key) + " ") +
                                std::to_string(c.Stored)),
                  1)
            << log.Joined();
    }
}

TEST_F(ProgressStore, CountersStopAtTheirCapInsteadOfOverflowing)
{
    EXPECT_EQ(GameManager::AddCapped(GameManager::MAX_COUNTER - 1, 50), GameManager::MAX_COUNTER);
    // The plain sum of these two does not fit in a 32-bit int, so the cap has to hold without
    // overflowing on the way.
    EXPECT_EQ(GameManager::AddCapped(2147483647, 2147483647), GameManager::MAX_COUNTER);
    // The floor is zero: 5 - 20 would be -15.
    EXPECT_EQ(GameManager::AddCapped(5, -20), 0);
    EXPECT_EQ(GameManager::AddCapped(5, 3), 8);
    GameManager& game = Load([](Engine::PreferencesStore& p) { p.SetInt("coins", GameManager::MAX_COUNTER); });
    game.IncreaseCoinsAndSave(1000);
    EXPECT_EQ(game.CoinsCount, GameManager::MAX_COUNTER);
    EXPECT_EQ(_harness.Prefs().GetInt("coins"), GameManager::MAX_COUNTER);
}

TEST_F(ProgressStore, UnlockingRewritesColourStateFormAsAList)
{
    GameManager& game = Load([](Engine::PreferencesStore& p) { p.SetString("skins", "10-1-1-0-0,12-2-1-1-0"); });
    EXPECT_EQ(game.UnlockedSkins, (std::vector<int>{10, 12}));
    game.UnlockSkin(15, false);
    EXPECT_EQ(_harness.Prefs().GetString("skins"), "10,12,15");
    // Opened after the first unlock, so only the repeated one is counted. The repeat logs an error
    // and leaves the list as it was.
    Engine::LogCapture log;
    game.UnlockSkin(15, false);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Requested skin is already unlocked"), 1);
    EXPECT_EQ(game.UnlockedSkins, (std::vector<int>{10, 12, 15}));
}

// The text is index, current colour, then three flags. Here 12, 2 and the second flag are set by
// hand, while the first flag is 1 by default, giving "12-2-1-1-0".
TEST_F(ProgressStore, ColourStateTextRoundTripsAndFirstDuplicateWins)
{
    SkinState state;
    state.CurrentColor = 2;
    state.SecondColor = true;
    EXPECT_EQ(GameManager::SkinStateToString(state, 12), "12-2-1-1-0");
    Engine::LogCapture log;
    const auto states = GameManager::StringToSkinsDictionary("12-2-1-1-0,12-3-0-0-1,14-1-1-0-1");
    // Stops the test before the lookups below, since at() throws for an absent index.
    ASSERT_EQ(states.size(), 2u);
    // Index 12 appears twice, with colours 2 and 3, and the earlier entry is kept.
    EXPECT_EQ(states.at(12).CurrentColor, 2);
    EXPECT_TRUE(states.at(14).ThirdColor);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Dublicated skin index found: 12"), 1);
}

TEST_F(ProgressStore, SwitchesFlipAndStoreOneOrZero)
{
    GameManager& game = Load();
    game.SwitchMusic();
    EXPECT_TRUE(game.MusicMuted);
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(_harness.Prefs().GetInt("music", -1), 1);
    game.SwitchMusic();
    EXPECT_EQ(_harness.Prefs().GetInt("music", -1), 0);
    game.SwitchVibration();
    game.SwitchSounds();
    EXPECT_EQ(_harness.Prefs().GetInt("vibration", -1), 1);
    EXPECT_EQ(_harness.Prefs().GetInt("sound", -1), 1);
}

TEST_F(ProgressStore, DateTextIsReadBackToTheSecond)
{
    // These hours are the awkward ones on a twelve-hour clock: 0 is written as 12 AM, 12 stays 12
    // PM, and 13 becomes 1 PM.
    const Engine::LocalDateTime cases[] = {{2026, 1, 2, 0, 0, 0}, {2026, 12, 31, 12, 59, 59}, {1999, 7, 4, 13, 4, 5}};
    for (const auto& d : cases)
    {
        Engine::LocalDateTime back;
        ASSERT_TRUE(GameManager::StringToDate(GameManager::DateToString(d), back)) << GameManager::DateToString(d);
        EXPECT_EQ(back, d);
    }
    // Year, month and day are written without padding, minutes and seconds with two digits.
    EXPECT_EQ(GameManager::DateToString({1, 1, 1, 0, 0, 0}), "1/1/1 12:00:00 AM");
}
