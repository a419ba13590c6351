// The revive, in the window and through its input: a level lost after its checkpoint offers the revive under a
// dial that empties as its time runs out; the video watched and closed, the level stands at the checkpoint with
// the cubes the ball had there, behind a tap to continue; and every later death past the checkpoint offers it again.
#include "MainSceneFixture.h"

#include "engine/host/WindowEvents.h"
#include "engine/platform/Input.h"
#include "engine/scene/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include "game/core/LevelController.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/NewMover.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/ads/MopubAdsManager.h"

#include "sdk/ads/AdMediation.h"
#include <SDL.h>

#include <string>

namespace
{

using Brindlemoss::Services::AutoPlayer;
using Brindlemoss::Services::MopubAdsManager;
using ScreenshotChecks::ScreenBox;
using ScreenshotChecks::Share;

class ReviveInTheWindow : public MainSceneFixture
{
protected:
    // A frame after handing the window's queued events to the world, as the program's loop does.
    void Frame()
    {
        Engine::PumpWindowEvents(Window(), World());
        _harness->Step();
    }

    void Frames(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
        {
            Frame();
        }
    }

    bool FramesUntil(const std::function<bool()>& done, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
        {
            if (done())
            {
                return true;
            }
            Frame();
        }
        return done();
    }

    // A finger's tap where the window shows `pixel` (drawable pixels from the bottom left), as SDL reports one.
    void WindowTap(Engine::Vec2 pixel)
    {
        for (const Uint32 type : {static_cast<Uint32>(SDL_FINGERDOWN), static_cast<Uint32>(SDL_FINGERUP)})
        {
            SDL_Event event{};
            event.type = type;
            event.tfinger.touchId = 5;
            event.tfinger.fingerId = 1;
            event.tfinger.x = pixel.x / static_cast<float>(Width());
            event.tfinger.y = 1.0f - pixel.y / static_cast<float>(Height());
            SDL_PushEvent(&event);
            Frame();
        }
        Frame();
    }

    void WindowTapOn(const Engine::GameObject& object)
    {
        WindowTap(object.GetComponent<Engine::Graphic>()->ScreenRect().Center());
    }

    Brindlemoss::Casual::Ball::PlayerController& Ball() { return *_game->CurrentPlayerController.Get(); }

    // Rolls into the wall beyond the checkpoint, where the ball stands in line with it.
    void RunIntoTheWall()
    {
        auto* mover = Brindlemoss::Casual::Ball::NewMover::Instance();
        const Engine::Vec3 at = mover->GetTransform().Position();
        mover->GetTransform().SetPosition({0.45f, at.y, at.z});
    }

    bool OfferShown() { return Ui("LoseWindow/Panel/ReviveGroup/Panel").ActiveInHierarchy(); }

    // How much of the dial's box is drawn in its orange.
    double DialShare()
    {
        Shoot("revive_dial");
        return Share(_picture, ScreenBox(Ui("LoseWindow/Panel/Countdown/Ring"), _picture),
                     [](Engine::Color c) { return c.r > 0.85f && c.g > 0.35f && c.g < 0.62f && c.b < 0.2f; });
    }
};

} // namespace

TEST_F(ReviveInTheWindow, ARevivedLevelStandsAtItsCheckpointWithItsCubesBehindATapAndEveryDeathPastItOffersItAgain)
{
    // A level whose checkpoint stands before two walls, from a save at that level.
    Start([](Engine::PreferencesStore& p) {
        DailyRewardClaimed(p);
        p.SetInt("clevel", 23);
    });
    ASSERT_TRUE(FramesUntil([] { return MopubAdsManager::Instance()->RewardedReady; }, 3.0f));
    // The built-in player takes the ball past the checkpoint, then leaves it in line with the next wall.
    auto* player = World().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    ASSERT_TRUE(FramesUntil([&] { return Ball().ReviveActive; }, 60.0f)) << "the checkpoint is passed";
    World().Destroy(&player->GetGameObject());
    World().GetInput().CancelAll();
    Frame();
    const float point = Ball().RevivePointTime;
    const int saved = Ball().CubesSaved;
    ASSERT_GT(saved, 0);

    for (int death = 1; death <= 3; ++death)
    {
        SCOPED_TRACE("death " + std::to_string(death));
        RunIntoTheWall();
        ASSERT_TRUE(FramesUntil([&] { return _game->GameOver && _game->LastCompletionFailed; }, 5.0f));
        ASSERT_TRUE(FramesUntil([&] { return OfferShown(); }, 4.0f)) << "the revive is offered on every death";
        Frames(0.4f);
        if (death == 1)
        {
            // The dial draws the time left: it empties as the offer runs out.
            const double early = DialShare();
            Frames(2.0f);
            const double later = DialShare();
            EXPECT_GT(early, 0.2);
            EXPECT_LT(later, early * 0.8) << "the dial shows less time left";
        }
        WindowTapOn(Ui("LoseWindow/Panel/ReviveGroup/Panel/ReviveButton"));
        ASSERT_EQ(Sdk::AdMediation::FullScreenAdOnScreen(), Sdk::AdFormat::Rewarded) << "the video plays";
        Frames(static_cast<float>(Sdk::AdMediation::Settings().VideoSeconds) + 1.0f);
        Engine::GameObject* close =
            World().Find(std::string(Sdk::AdMediation::CANVAS_NAME) + "/" + Sdk::AdMediation::REWARDED_NAME + "/" +
                         Sdk::AdMediation::REWARDED_CLOSE_NAME);
        ASSERT_NE(close, nullptr);
        WindowTapOn(*close);
        Frames(1.0f); // the lose window fades out

        EXPECT_TRUE(_game->Gui->LevelPaused) << "behind a tap to continue";
        EXPECT_FALSE(_game->LevelStarted);
        EXPECT_NEAR(_game->CurrentLevelController->GetAnimatorNormalizedTime(), point, 1e-3f) << "at the checkpoint";
        EXPECT_EQ(Ball().GetCollectiblesCount(), saved) << "with the cubes the ball had there";
        Frames(1.0f);
        EXPECT_NEAR(_game->CurrentLevelController->GetAnimatorNormalizedTime(), point, 1e-3f) << "still waiting";
        if (death == 1)
        {
            Shoot("revive_resumed_at_checkpoint");
        }
        WindowTap({static_cast<float>(Width()) * 0.5f, static_cast<float>(Height()) * 0.35f});
        ASSERT_TRUE(FramesUntil([&] { return _game->LevelStarted && !_game->Gui->LevelPaused; }, 1.0f))
            << "the tap goes on";
        ASSERT_TRUE(FramesUntil([&] { return Ball().ReviveActive; }, 1.0f)) << "the checkpoint is passed again";
    }
}
