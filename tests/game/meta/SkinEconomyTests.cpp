/*
 * Checks what skins cost, what buying one changes, and which skins are still to be had. The game
 * state holds the owned skins and coins, while the skins controller holds the catalogue; prices
 * and locked lists need both. Tests write the owned list directly and then ask, so each answer has
 * to come from the present list.
 */
#include <gtest/gtest.h>

#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/meta/SkinsController.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

class SkinEconomy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        // The multiplier is static and shared by all tests in the program, so it is set here and
        // put back in TearDown.
        GameManager::SetupSkinCostMultiplier(1);
        Engine::GameObject* managers = _harness.World().CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _skins = managers->AddComponent<SkinsController>();
        auto catalogue = std::make_shared<SkinsConfigurationPreset>();
        // Ten common skins, 10 to 19, and below them three accumulation skins, 30 to 32. There are
        // deliberately no prize-machine skins, so a request for one must come back empty.
        for (int i = 10; i < 20; ++i)
        {
            catalogue->Skins.push_back({"", "icon" + std::to_string(i), i, SkinUniqueness::Common, "", ""});
        }
        for (int i = 30; i < 33; ++i)
        {
            catalogue->Skins.push_back({"", "", i, SkinUniqueness::Accumulation, "", ""});
        }
        _skins->SkinsPreset.Set(catalogue);
    }

    void TearDown() override { GameManager::SetupSkinCostMultiplier(1); }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    SkinsController* _skins = nullptr;
};

} // namespace

// The price starts at 150 and rises by 100 for each common skin owned beyond the first, up to 450
// at four. The multiplier comes after the cap: four owned at multiplier 2 cost 450 * 2 = 900.
// Accumulation skins do not count, so {10, 30, 31} still costs 150.
TEST_F(SkinEconomy, PriceGrowsWithOwnedCommonSkinsUpToTheCap)
{
    struct Case
    {
        std::vector<int> Owned;
        int Multiplier;
        int Expected;
    };
    const Case cases[] = {
        {{}, 1, 150},          {{10}, 1, 150},         {{10, 11}, 1, 250},     {{10, 11, 12}, 1, 350},
        {{10, 11, 12, 13}, 1, 450}, {{10, 11, 12, 13, 14, 15}, 1, 450}, {{10}, 2, 300}, {{10, 11}, 2, 500},
        {{10, 11, 12}, 2, 700}, {{10, 11, 12, 13}, 2, 900}, {{10, 30, 31}, 1, 150},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Owned.size() << " owned, multiplier " << c.Multiplier);
        GameManager::SetupSkinCostMultiplier(c.Multiplier);
        _game->UnlockedSkins = c.Owned;
        EXPECT_EQ(_game->GetCurrentSkinCost(false), c.Expected);
        EXPECT_EQ(_game->GetCurrentSkinCost(true), 1800) << "elite skins are not multiplied";
    }
}

TEST_F(SkinEconomy, BuyingTakesThePriceOnlyWhenAffordable)
{
    // Two common skins make the price 250, so 249 coins is one short and 300 leaves 50.
    _game->UnlockedSkins = {10, 11};
    _game->CoinsCount = 249;
    EXPECT_FALSE(_game->BuySkin(false));
    EXPECT_EQ(_game->CoinsCount, 249);
    // A refused purchase must not even write the unchanged amount.
    EXPECT_FALSE(_harness.Prefs().HasKey("coins"));
    _game->CoinsCount = 300;
    EXPECT_TRUE(_game->BuySkin(false));
    EXPECT_EQ(_game->CoinsCount, 50);
    EXPECT_EQ(_harness.Prefs().GetInt("coins"), 50);
    // Whoever calls BuySkin has to unlock the chosen skin in a separate step.
    EXPECT_EQ(_game->UnlockedSkins.size(), 2u) << "buying alone unlocks nothing";
}

TEST_F(SkinEconomy, LockedListsAndRewardsAnswerFromOwnership)
{
    _game->UnlockedSkins = {10, 12, 30, 31};
    EXPECT_EQ(_game->GetLockedCommonSkins(), (std::vector<int>{11, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_TRUE(_game->IsSkinUnlocked(12));
    EXPECT_FALSE(_game->IsSkinUnlocked(11));
    // The pick is random, so it is repeated; with one candidate left, each try must give the same
    // skin.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(_skins->GetRandomSkinForAccumulation(), 32) << "the only accumulation skin not owned";
    }
    _game->UnlockedSkins.push_back(32);
    // With nothing left, the two requests answer differently: -1 here and an empty optional for
    // the chest, so callers must check each in its own way.
    EXPECT_EQ(_skins->GetRandomSkinForAccumulation(), -1);
    EXPECT_EQ(_skins->RequestRandomSkinIndexForChest(), std::nullopt) << "no prize-machine skins in this catalogue";
}

// An index that is not in the catalogue is logged and the worn skin stays as it was.
TEST_F(SkinEconomy, UnknownSkinChangesNothing)
{
    Engine::LogCapture log;
    _skins->ChangeSkin(99, false);
    EXPECT_TRUE(log.Contains("[BMS] Skin 99 does not exist"));
    EXPECT_EQ(_game->CurrentSkin, 10);
}
