#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "game/core/GameTypes.h"
#include "game/core/GenericMBSingletone.h"
#include "game/meta/DailyRewardEntity.h"

namespace Brindlemoss::Casual::SDK
{
class GuiController;
class LevelController;
class CameraController;
} // namespace Brindlemoss::Casual::SDK

namespace Brindlemoss::Casual::Ball
{
class PlayerController;
}

namespace Brindlemoss::Casual::SDK
{

// The central game state of the main scene: the saved progress, the session flow from level to level,
// the run's score, coins and keys, and the skin rules. Every other part reaches it as GameManager::Instance().
class GameManager : public GenericMBSingletone<GameManager>
{
    ENGINE_COMPONENT("GameManager")
public:
    // Keys of the preferences store.
    static constexpr const char* VIBRATION_SAVE = "vibration";
    static constexpr const char* SOUND_SAVE = "sound";
    static constexpr const char* MUSIC_SAVE = "music";
    static constexpr const char* CURRENT_LEVEL = "clevel";
    static constexpr const char* CURRENT_SCORE = "cscore";
    static constexpr const char* BEST_SCORE = "bscore";
    static constexpr const char* COINS_COUNT = "coins";
    static constexpr const char* KEYS_COUNT = "keys";
    static constexpr const char* CURRENT_SKIN = "cskin";
    static constexpr const char* SECONDARY_SKIN = "secskin";
    static constexpr const char* SKINS_STATE = "skins";
    static constexpr const char* ACCUMULATION_PROGRESS = "accprogress";
    static constexpr const char* CURRENT_DAY = "cday";
    static constexpr const char* LAST_DAILY_REWARD = "lreward";
    // Keys a video granted inside the prize machine and not yet spent: kept over a restart.
    static constexpr const char* ADS_KEYS_COUNT = "adskeys";
    static constexpr int SECONDS_PER_DAY = 24 * 60 * 60;
    // The skin of a fresh install, always owned.
    static constexpr int DEFAULT_SKIN = 10;

    static void Reflect(Engine::TypeBuilder<GameManager>& t);

    // ---- Tunables (the main scene's values hold; these are the creation defaults) ----
    CurrencyTypeEnum GameCurrency = CurrencyTypeEnum::NoCurrency;
    int CoinsForSmallCoin = 2;
    int CoinsForBigCoin = 20;
    int CoinsForAdsMultiplier = 3;
    int CoinsFromAds = 100;
    int ScorePerAction = 1;
    int ScorePerSpecialAction = 5;
    bool GameHasSkins = false;
    int SkinCost = 150;
    int SkinAdditionalCostPerSkinCount = 100;
    int SkinMaxCost = 450;
    int EliteSkinCost = 1800;
    Engine::Handle<Engine::GameObject> PreviewCameraRoot;
    int RateAppAfterLevel = 3;
    bool RateAppActive = false;
    int MaxKeysCount = 3;
    int MinimalKeysForShowWindow = 3;
    int RewardedAdsCount = 2;
    int WeightForSkin = 0;
    int MinPercentForAccumulation = 7;
    int MaxPercentForAccumulation = 17;
    bool UseSecondarySlotForAccumulatedSkins = false;
    bool MagneticsMechanicEnabled = false;
    bool FinishMovementToChestMechanicEnabled = true;
    bool DestroyChestIfMechanicDisabled = true;
    int ChestFinishReward = 10;
    // A bonus level's chest pays one more coin for every this many cubes the ball brings in; 0 pays the flat
    // ChestFinishReward whatever the cubes.
    int ChestCubesPerCoin = 0;
    AdsProvider CurrentAdsProvider = AdsProvider::NoAds;
    bool InterstitialsEnabled = true;
    int InterstitialsFrequencyInLevels = 3;
    LoseAdsMechanicType LoseAdsMechanic = LoseAdsMechanicType::Skip;
    WinAdsMechanicType WinAdsMechanic = WinAdsMechanicType::CoinsMultiply;
    bool ShowSettingsButton = true;
    Engine::Handle<Engine::GameObject> PlayerRoot;
    bool DynamicallyScalePlayerSize = true;
    bool PlayEffectWithoutScale = false;
    int CubesForScalePlayerSize = 50;
    float ScalePlayerSizeModifier = 0.05f;
    float SizeDecreaseSpeed = 0.3f;
    float SizeDecreaseSpeedAfterGate = 0.7f;
    Engine::Handle<CameraController> Camera;
    bool DailyRewardActive = false;
    std::vector<DailyRewardEntity> DailyRewards;
    float CubesDestroyDelayBeforeCopterSpawn = 0.7f;
    float CubesDestroyDelayBeforeStartMovingCubes = 0.2f;
    float CubesDestroyDelayBetweenStartMovingAndGuiImage = 2.0f;
    float CubesDestroyDelayBetweenGroupActivation = 0.01f;
    float CubesDestroyDelayForDestroy = 0.3f;
    float CubesDestroyDelayAfterLast = 2.0f;
    int CubesDestroyCubesInGroup = 10;
    float CubesDestroyMovingToCopterSpeed = 5.0f;
    int ShowAdsChestsEveryLevels = 3;
    bool AdsChestsMechanicEnabled = false;
    float HighLevelSpeedMultiplier = 1.2f;

    // ---- Saved progress (read at start-up, written the moment it changes) ----
    bool VibrationMuted = false;
    bool SoundsMuted = false;
    bool MusicMuted = false;
    int CurrentLevel = 1;
    int CurrentScore = 0;
    int BestScore = 0;
    int CoinsCount = 0;
    int KeysCount = 0;
    int CurrentSkin = 10;
    int SecondarySkin = 100;
    std::vector<int> UnlockedSkins{10};
    std::map<int, SkinState> SkinsStates;
    bool HasSkinsStates = false;
    int CurrentAccumulationProgress = 0;
    int CurrentDay = 1;
    Engine::LocalDateTime LastDailyReward{1, 1, 1, 0, 0, 0};

    // ---- Run state ----
    bool GameOver = true;
    bool LevelStarted = false;
    Engine::Handle<GuiController> Gui;
    Engine::Handle<Engine::GameObject> CurrentLevelGO;
    Engine::Handle<LevelController> CurrentLevelController;
    Engine::Handle<Ball::PlayerController> CurrentPlayerController;
    int InterstitialCounter = 0;
    int PassedGates = 0;
    int ChangedLevelMaximum = 0;
    int CurrentCoinsCollected = 0;
    int CurrentKeysCollected = 0;
    int AdsKeysCount = 0;
    // How the last level ended (the completion reason), and whether it failed; -1 before the first end.
    int LastCompletionReason = -1;
    bool LastCompletionFailed = false;

    // ---- Session flow ----
    // Puts the next (or the same) level in place; returns the progress maximum for it.
    int NextLevel(bool retry, bool initialization, bool skipOrReviveAds);
    void StartGame();
    void LevelCompleted(bool failed, bool skipOrRevive, int reason);
    // The completion reason of a level the player left unfinished (after 0 success, 1 the gate, 2 an end trigger
    // and 3 the application paused).
    static constexpr int LEFT_LEVEL_REASON = 4;
    // The player leaves the level being played (the pause's "Quit to home"): the attempt ends unfinished, as a
    // failure for analytics with LEFT_LEVEL_REASON, so that its level start has its end; the score it gathered
    // does not join the streak, which stands as it did when the level started. The caller puts a level in place.
    void LeaveLevel();
    void PauseLevel(bool pause);
    void ResetPlayer();
    void ShowInterstitial();
    void RewardedAdsWasShown(AdsPlacement placement);
    void RateApp();
    void SetNewMaxLevelValue(int newCubesCount);
    float GetSpeedMultiplier() const;
    bool isSimplifiedCohort() const { return true; }
    bool isSingleLevelCohort() const { return true; }
    bool isHighSpeedCohort() const { return true; }
    bool isWashingCohort() const { return false; }
    bool isGamblingCohort() const { return true; }
    bool isGatesCohort() const { return true; }
    bool isPresetedGambling() const { return true; }

    // Relays for the finish code.
    void ShowHideScore(bool show);
    Engine::GameObject* GetFinishChestGuiTransform();
    void FinishTapAndHoldActivate(bool deactivate);

    // ---- Settings switches ----
    void SwitchVibration();
    void SwitchMusic();
    void SwitchSounds();

    // ---- Run score, coins and keys ----
    void IncreaseScore(bool SpecialAction);
    void IncreaseCoins(bool BigCoin);
    void IncreaseCoinsAndSave(int coinsAmount);
    void IncreaseCoinsAndSaveDelayed(int coinsAmount, Engine::GameObject* transform, float delayBefore,
                                     float delayStep);
    void GetFreeCoins();
    int GetGamblingReward() const;
    // Coins granted (and stored) that the coin counter's count-up has not shown yet.
    int CoinsStillCounting() const { return _coinsCountingIn; }
    // What the coin counter shows: the saved coins and the run's, less those still counting in.
    int CoinsShown() const;
    // Coins the current bonus level's chest pays: ChestFinishReward, and more for a fuller chest.
    int GetChestReward() const;
    int GetMultipliedCurrentCoinsCount() const;
    void SaveCollectedCoins(bool multiplied);
    void IncreaseKeys();
    void SaveCollectedKeys();
    void DecreaseKeys();
    void DecreaseAdsKeys();
    // Asks for the keys video; false when none could be shown.
    bool ShowKeysRewarded();

    // ---- Daily rewards ----
    // Due once a full day has passed since the last claim (at once when nothing was ever claimed).
    bool IsDailyRewardAvailable() const;
    void GetDailyReward(bool multiplied);
    int GetTotalDailyRewards() const { return static_cast<int>(DailyRewards.size()); }
    // The calendar entry of the day to claim (0-based).
    int GetDailyRewardIndex() const;
    // Whether the day to claim pays its skin: a skin day on the first pass whose skin is not owned yet.
    bool DailyRewardPaysSkin() const;
    // The coins the day to claim pays unmultiplied (0 when it pays a skin).
    int GetDailyRewardCoins() const;
    // Seconds until the next reward is due (0 or less when one is due).
    double SecondsUntilDailyReward() const;
    // The x3 claim: a rewarded video under MoPub; false when none could be shown.
    bool ShowDailyRewardRewarded(std::function<void()> afterClaim);

    // ---- Ads chests ----
    bool CanShowAdsChests() const;
    // Asks for the chest video; false when none could be shown.
    bool ShowAdsChestsRewarded();
    void OnAdsChestsRewardedSuccess();
    void AdsChestsWasClosed(bool videoWatched);

    // ---- Prize machine ----
    bool CanShowPrizeMachine();
    void PrizeMachineWasClosed();

    // ---- Skins ----
    int GetSkinCost() const { return SkinCost * _skinCostMultiplier; }
    int GetSkinAdditionalCostPerSkinCount() const { return SkinAdditionalCostPerSkinCount * _skinCostMultiplier; }
    int GetSkinMaxCost() const { return SkinMaxCost * _skinCostMultiplier; }
    static void SetupSkinCostMultiplier(int multiplierCost);
    int GetCurrentSkinCost(bool elite) const;
    int GetCountUnlockedCommonSkins() const;
    std::vector<int> GetLockedCommonSkins() const;
    bool BuySkin(bool elite);
    bool IsSkinUnlocked(int skinIndex) const;
    void UnlockSkin(int skinIndex, bool needApply);
    void SwitchCurrentSkin(int newSkinIndex, Ball::PlayerController* newPlayerController);
    void ShowHidePreviewCamera(bool show);
    SkinState GetSkinState(int skinIndex) const;
    void SwitchColor(int skinIndex, int newColorIndex);
    void UnlockColor(int skinIndex, int color);
    bool IsColorUnlocked(int skinIndex, int colorNumber) const;

    // ---- Skin accumulation ----
    // Adds this won level's gain (MinPercentForAccumulation..MaxPercentForAccumulation, capped at 100) and
    // stores it; returns the new progress in percent.
    int AccumulatePoints();
    // Unlocks and wears the accumulated skin (also into the second slot when so set), then starts again from 0.
    void UnlockAccumulatedSkin(int skinIndex);
    void ResetAccumulationProgress();

    // ---- Storage texts ----
    static std::vector<int> StringToSkinsList(const std::string& save, bool* ok = nullptr);
    static std::string SkinsListToString(const std::vector<int>& skins);
    static std::string SkinStateToString(const SkinState& skin, int skinIndex);
    static SkinState StringToSkinState(const std::string& skinString, int& skinIndex);
    static std::map<int, SkinState> StringToSkinsDictionary(const std::string& save);
    static std::string DateToString(const Engine::LocalDateTime& date);
    static bool StringToDate(const std::string& text, Engine::LocalDateTime& out);

    // The highest a saved counter (level, score, coins) may reach; additions stop there instead of overflowing.
    static constexpr int MAX_COUNTER = 2'000'000'000;
    // value + add, held within 0..MAX_COUNTER.
    static int AddCapped(int value, long long add);

    // Reads the saved progress and settings from the store into this object, as its start does (used to show
    // the saved state where the main scene never ran).
    void ReadSavedProgress()
    {
        InitializeGameSettings();
        InitializePlayerSettings();
    }

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    // What every way out of a level does first: the ball stops its level and its jump, the vibrations end.
    void StopBallAndVibrations();
    void InitializeGameSettings();
    void InitializePlayerSettings();
    void BringStoredValuesInRange();
    void BringSavedSkinInRange();
    void SaveSkinsList();
    void SaveSkinsDictionary();
    int InstantiateLevel(bool next);
    void SkipLevel();
    bool InterstitialAdsIsAvailable() const;
    void ShowInterstitialAdsOnDevice();
    void OnShowInterstitialAdsSuccess();
    void OnKeysRewardedSuccess();
    Engine::Routine IncreaseCoinsAnimatedRoutine(int coinsAmount, float delayBefore, float delayStep);

    static inline int _skinCostMultiplier = 1;
    // Coins counted in by the animated routine but not yet stored (credited if the scene goes first).
    int _coinsCountingIn = 0;
    // The streak score when the level being played started: what a level left unfinished leaves it at.
    int _scoreAtStart = 0;
    void OnSingletonDestroy() override;
};

} // namespace Brindlemoss::Casual::SDK
