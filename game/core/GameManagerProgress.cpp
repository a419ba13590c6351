// GameManager: the saved progress — loading, the settings switches and the stored text formats.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/feedback/AudioManager.h"
#include "game/meta/SkinsController.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{

// A stored boolean reads as true only when it is exactly 1.
bool ReadFlag(const Engine::PreferencesStore& prefs, const char* key)
{
    // A missing key reads as 0 and so as false, and a stray value such as 2 is false as well.
    return prefs.GetInt(key, 0) == 1;
}

// Accepts a text only when the whole of it is one integer that an int can hold. A refused text can
// still have changed out: "12x" stores 12 and then fails, because only 2 of its 3 characters were
// used. Callers must go by the return value.
bool ParseInt(const std::string& text, int& out)
{
    if (text.empty())
    {
        return false;
    }
    size_t used = 0;
    try
    {
        out = std::stoi(text, &used);
    }
    catch (const std::exception&)
    {
        return false;
    }
    return used == text.size();
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
    {
        parts.push_back(part);
    }
    // getline does not report an empty last part, so "1,2," would look the same as "1,2". Adding
    // the part here lets the callers notice the dangling separator. An empty text still gives no
    // parts.
    if (!text.empty() && text.back() == separator)
    {
        parts.emplace_back();
    }
    return parts;
}

// The %2s takes at most two characters, which with the terminator fills the three-character buffer
// in StringToDate exactly.
constexpr const char* MONTHS_PATTERN = "%d/%d/%d %d:%d:%d %2s";

} // namespace

// With nothing stored the three flags come out false, so a fresh install starts with vibration,
// sounds and music on.
void GameManager::InitializeGameSettings()
{
    const auto& prefs = Engine::PreferencesStore::Current();
    VibrationMuted = ReadFlag(prefs, VIBRATION_SAVE);
    SoundsMuted = ReadFlag(prefs, SOUND_SAVE);
    MusicMuted = ReadFlag(prefs, MUSIC_SAVE);
}

// Loads the progress key by key, with a start value for each one that is missing. The owned skins
// are read before the range step at the end, because that step checks the worn skin against them.
void GameManager::InitializePlayerSettings()
{
    const auto& prefs = Engine::PreferencesStore::Current();
    CurrentLevel = prefs.GetInt(CURRENT_LEVEL, 1);
    CurrentScore = prefs.GetInt(CURRENT_SCORE, 0);
    BestScore = prefs.GetInt(BEST_SCORE, 0);
    CoinsCount = prefs.GetInt(COINS_COUNT, 0);
    KeysCount = prefs.GetInt(KEYS_COUNT, 0);
    CurrentSkin = prefs.GetInt(CURRENT_SKIN, DEFAULT_SKIN);
    SecondarySkin = prefs.GetInt(SECONDARY_SKIN, 100);
    // The start list stays in force unless the whole saved text can be read; a partly readable
    // list is not taken over.
    UnlockedSkins = {10};
    if (prefs.HasKey(SKINS_STATE))
    {
        const std::string text = prefs.GetString(SKINS_STATE);
        bool ok = true;
        std::vector<int> skins = StringToSkinsList(text, &ok);
        if (ok)
        {
            // A skin owned twice would take two places in the windows and the prize draws: the first one stays.
            std::vector<int> once;
            // Keeps the order of first appearance: "10,12,10" becomes 10, 12 and is logged as one
            // skin held twice.
            once.reserve(skins.size());
            for (const int skin : skins)
            {
                if (std::find(once.begin(), once.end(), skin) == once.end())
                {
                    once.push_back(skin);
                }
            }
            if (once.size() != skins.size())
            {
                Engine::Log::Error("saved skins '" + Engine::ClipText(text) + "' hold " +
                                   std::to_string(skins.size() - once.size()) + " skin(s) twice; each is kept once");
            }
            UnlockedSkins = std::move(once);
        }
        else
        {
            Engine::Log::Error("saved skins '" + Engine::ClipText(text) +
                               "' could not be read; starting from the first skin only");
        }
    }
    CurrentAccumulationProgress = prefs.GetInt(ACCUMULATION_PROGRESS, 0);
    // Limited here because BringStoredValuesInRange does not cover this counter.
    AdsKeysCount = std::max(0, prefs.GetInt(ADS_KEYS_COUNT, 0));
    CurrentDay = prefs.GetInt(CURRENT_DAY, 1);
    // Handled ahead of the general range step to give a message of its own, which leaves only the
    // upper limit of the day for that step.
    if (CurrentDay < 1)
    {
        Engine::Log::Error("saved cday " + std::to_string(CurrentDay) + " is below 1; day 1 is next");
        CurrentDay = 1;
    }
    // A date in year 1 lies so far back that SecondsUntilDailyReward is negative, so a store
    // without a claim has a reward due at once.
    LastDailyReward = Engine::LocalDateTime{1, 1, 1, 0, 0, 0};
    if (prefs.HasKey(LAST_DAILY_REWARD))
    {
        const std::string text = prefs.GetString(LAST_DAILY_REWARD);
        if (!StringToDate(text, LastDailyReward))
        {
            LastDailyReward = Engine::LocalDateTime{1, 1, 1, 0, 0, 0};
            Engine::Log::Error("saved daily reward time '" + Engine::ClipText(text) +
                               "' could not be read; a reward is due");
        }
    }
    BringStoredValuesInRange();
}

// Adds in long long so that a sum beyond int is capped instead of overflowing. With value 5 and
// add -9 the sum is -4 and the result 0; sums above MAX_COUNTER stop there.
int GameManager::AddCapped(int value, long long add)
{
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + add, 0, MAX_COUNTER));
}

// A hand-edited or damaged store can hold any integer; each value outside what the game can play with comes
// back in range, with one line saying so. The store itself is corrected by the next write of the key.
void GameManager::BringStoredValuesInRange()
{
    auto bring = [](int& value, const char* key, int lowest, int highest) {
        const int fixed = std::clamp(value, lowest, highest);
        if (fixed != value)
        {
            Engine::Log::Error(std::string("saved ") + key + " " + std::to_string(value) + " is out of range " +
                               std::to_string(lowest) + ".." + std::to_string(highest) + "; using " +
                               std::to_string(fixed));
            value = fixed;
        }
    };
    bring(CurrentLevel, CURRENT_LEVEL, 1, MAX_COUNTER);
    bring(CurrentScore, CURRENT_SCORE, 0, MAX_COUNTER);
    bring(BestScore, BEST_SCORE, 0, MAX_COUNTER);
    bring(CoinsCount, COINS_COUNT, 0, MAX_COUNTER);
    // std::clamp needs its upper limit to be no lower than its lower one, so a negative
    // MaxKeysCount is treated as 0.
    bring(KeysCount, KEYS_COUNT, 0, std::max(0, MaxKeysCount));
    bring(CurrentAccumulationProgress, ACCUMULATION_PROGRESS, 0, 100);
    bring(CurrentDay, CURRENT_DAY, 1, MAX_COUNTER);
    // The worn skin has to be an owned one. The default skin takes its place and is put at the
    // front of the list if it is missing there too, so the list is not empty afterwards.
    if (std::find(UnlockedSkins.begin(), UnlockedSkins.end(), CurrentSkin) == UnlockedSkins.end())
    {
        Engine::Log::Error("saved skin " + std::to_string(CurrentSkin) +
                           " is not among the owned skins; wearing skin " + std::to_string(DEFAULT_SKIN));
        CurrentSkin = DEFAULT_SKIN;
        if (std::find(UnlockedSkins.begin(), UnlockedSkins.end(), DEFAULT_SKIN) == UnlockedSkins.end())
        {
            UnlockedSkins.insert(UnlockedSkins.begin(), DEFAULT_SKIN);
        }
    }
}

// Once the skins catalogue is known: a worn skin the catalogue does not have would leave no ball.
void GameManager::BringSavedSkinInRange()
{
    const SkinsController* skins = SkinsController::Instance();
    // Nothing changes without a controller or when the worn skin exists. It is also left alone
    // when the catalogue lacks the default skin, since the swap would then gain nothing.
    if (!skins || skins->GetSkinById(CurrentSkin) || !skins->GetSkinById(DEFAULT_SKIN))
    {
        return;
    }
    Engine::Log::Error("saved skin " + std::to_string(CurrentSkin) + " does not exist; wearing skin " +
                       std::to_string(DEFAULT_SKIN));
    CurrentSkin = DEFAULT_SKIN;
    if (std::find(UnlockedSkins.begin(), UnlockedSkins.end(), DEFAULT_SKIN) == UnlockedSkins.end())
    {
        UnlockedSkins.insert(UnlockedSkins.begin(), DEFAULT_SKIN);
    }
}

// ---- Settings switches ----

void GameManager::SwitchVibration()
{
    // Stores 1 or 0, the form that ReadFlag understands.
    VibrationMuted = !VibrationMuted;
    Engine::PreferencesStore::Current().SetInt(VIBRATION_SAVE, VibrationMuted ? 1 : 0);
}

void GameManager::SwitchMusic()
{
    MusicMuted = !MusicMuted;
    // The call passes no state, so the flag is flipped first. Without an AudioManager the choice
    // is still stored.
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->MuteMusic();
    }
    Engine::PreferencesStore::Current().SetInt(MUSIC_SAVE, MusicMuted ? 1 : 0);
}

void GameManager::SwitchSounds()
{
    SoundsMuted = !SoundsMuted;
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->MuteSounds();
    }
    Engine::PreferencesStore::Current().SetInt(SOUND_SAVE, SoundsMuted ? 1 : 0);
}

// ---- Skin-list and colour-state texts ----

std::vector<int> GameManager::StringToSkinsList(const std::string& save, bool* ok)
{
    // Reads both forms kept under SKINS_STATE: the plain list "10,12" and the colour-state form
    // "10-1-1-0-0,12-2-1-1-0", of which it takes the number before the first dash. Both examples
    // give 10 and 12. An unreadable element is left out and sets ok to false, while the readable
    // ones are still returned.
    std::vector<int> skins;
    bool fine = true;
    const bool stateForm = save.find('-') != std::string::npos;
    for (const std::string& element : Split(save, ','))
    {
        const std::string number = stateForm ? element.substr(0, element.find('-')) : element;
        int value = 0;
        if (ParseInt(number, value))
        {
            skins.push_back(value);
        }
        else
        {
            fine = false;
        }
    }
    if (ok)
    {
        *ok = fine;
    }
    return skins;
}

// Writes no comma after the last number, because Split would turn it into an empty element that
// StringToSkinsList reports as a fault.
std::string GameManager::SkinsListToString(const std::vector<int>& skins)
{
    std::string text;
    for (size_t i = 0; i < skins.size(); ++i)
    {
        if (i > 0)
        {
            text += ',';
        }
        text += std::to_string(skins[i]);
    }
    return text;
}

// SaveSkinsDictionary writes to the same key, so the last of the two to run decides which form is
// stored.
void GameManager::SaveSkinsList()
{
    Engine::PreferencesStore::Current().SetString(SKINS_STATE, SkinsListToString(UnlockedSkins));
}

// Skin 12 wearing colour 2 with the first two colours owned becomes "12-2-1-1-0".
// StringToSkinState reads the fields back by position, so their order must match.
std::string GameManager::SkinStateToString(const SkinState& skin, int skinIndex)
{
    return Services::SdkLogger::Format("{0}-{1}-{2}-{3}-{4}", skinIndex, skin.CurrentColor, skin.FirstColor ? 1 : 0,
                                       skin.SecondColor ? 1 : 0, skin.ThirdColor ? 1 : 0);
}

SkinState GameManager::StringToSkinState(const std::string& skinString, int& skinIndex)
{
    SkinState state;
    const auto fields = Split(skinString, '-');
    auto field = [&](size_t i, int fallback) {
        int value = fallback;
        // A failed ParseInt may have changed value already, so the fallback is returned
        // explicitly. "12-2-1" therefore gives skin 12, colour 2, the first colour owned and the
        // other two not.
        return i < fields.size() && ParseInt(fields[i], value) ? value : fallback;
    };
    skinIndex = field(0, -1);
    state.CurrentColor = field(1, 1);
    state.FirstColor = field(2, 0) == 1;
    state.SecondColor = field(3, 0) == 1;
    state.ThirdColor = field(4, 0) == 1;
    return state;
}

std::map<int, SkinState> GameManager::StringToSkinsDictionary(const std::string& save)
{
    std::map<int, SkinState> states;
    for (const std::string& element : Split(save, ','))
    {
        int index = -1;
        SkinState state = StringToSkinState(element, index);
        // The first entry of an index wins; a later one is logged and dropped.
        if (states.count(index))
        {
            Engine::Log::Error("Dublicated skin index found: " + std::to_string(index));
            continue;
        }
        states.emplace(index, state);
    }
    return states;
}

void GameManager::SaveSkinsDictionary()
{
    std::string text;
    for (const auto& [index, state] : SkinsStates)
    {
        if (!text.empty())
        {
            text += ',';
        }
        text += SkinStateToString(state, index);
    }
    Engine::PreferencesStore::Current().SetString(SKINS_STATE, text);
}

// ---- Date text of the last daily reward: the general pattern of the en-US culture ----

std::string GameManager::DateToString(const Engine::LocalDateTime& d)
{
    // Hour 0 becomes 12 AM, 12 stays 12 PM and 15 becomes 3 PM.
    const int hour12 = d.Hour % 12 == 0 ? 12 : d.Hour % 12;
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", d.Month, d.Day, d.Year, hour12, d.Minute, d.Second,
                  d.Hour < 12 ? "AM" : "PM");
    return text;
}

// Reads back what DateToString writes. The out value changes only on success, so a failed read
// leaves the caller's date as it was.
bool GameManager::StringToDate(const std::string& text, Engine::LocalDateTime& out)
{
    int month = 0;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char half[3] = {};
    if (std::sscanf(text.c_str(), MONTHS_PATTERN, &month, &day, &year, &hour, &minute, &second, half) != 7)
    {
        return false;
    }
    const std::string meridiem = half;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || hour < 1 || hour > 12 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || (meridiem != "AM" && meridiem != "PM"))
    {
        return false;
    }
    // The remainder turns 12 into 0 before the afternoon's 12 hours are added: 12 AM gives 0, 12
    // PM gives 12 and 3 PM gives 15.
    out = Engine::LocalDateTime{year, month, day, (hour % 12) + (meridiem == "PM" ? 12 : 0), minute, second};
    return true;
}

} // namespace Brindlemoss::Casual::SDK
