/*
 * Puts the game's component types into the engine's type registry, one Register call per type,
 * grouped by area. The engine's components, the SDK's components and the level source are
 * registered first, from their own functions, and the game's types follow through one registry
 * reference. A static flag makes the whole sequence run once per process. Code that builds scenes
 * or levels from text calls this beforehand, so that the components are known when the objects are
 * made. A new component type needs its header included here and a Register line in its group.
 */
#include "game/core/GameComponents.h"

#include "engine/host/EngineComponents.h"
#include "engine/scene/TypeRegistry.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/CameraController.h"
#include "game/core/GameManager.h"
#include "game/core/GameStartHelper.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelController.h"
#include "game/core/LevelsManager.h"
#include "game/core/SceneSwitcher.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/GraphicsManager.h"
#include "game/feedback/EffectPool.h"
#include "game/feedback/MaterialOffsetAnimator.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/ShakeCameraController.h"
#include "game/feedback/VibrationController.h"
#include "game/interface/GuiController.h"
#include "game/interface/BackButtonController.h"
#include "game/interface/LocalizationController.h"
#include "game/interface/ScoreController.h"
#include "game/interface/ScreenJoystick.h"
#include "game/mechanics/AnimatedColletiblesTrigger.h"
#include "game/mechanics/AttractionController.h"
#include "game/mechanics/AutoDestroyable.h"
#include "game/mechanics/CatapultController.h"
#include "game/mechanics/ChangeControlLimitsTrigger.h"
#include "game/mechanics/ChestComponent.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/CollectibleKeyComponent.h"
#include "game/mechanics/CollectibleMagneticsComponent.h"
#include "game/mechanics/CollidersEnabler.h"
#include "game/mechanics/CopterController.h"
#include "game/mechanics/DestroyObjectAnimationHandler.h"
#include "game/mechanics/DestructObstacleTrigger.h"
#include "game/mechanics/DetachedCollectible.h"
#include "game/mechanics/DoubleSizeTrigger.h"
#include "game/mechanics/FinishZoneController.h"
#include "game/mechanics/GamblingChunkHelper.h"
#include "game/mechanics/GamblingRewardTrigger.h"
#include "game/mechanics/GateController.h"
#include "game/mechanics/JumpingTrigger.h"
#include "game/mechanics/ManualGrowTrigger.h"
#include "game/mechanics/MultipleCollectibleTrigger.h"
#include "game/mechanics/NewMover.h"
#include "game/mechanics/ObjectsEnableHelper.h"
#include "game/mechanics/PlayerController.h"
#include "game/mechanics/ReviveCheckpointTrigger.h"
#include "game/mechanics/SpikeWallObstacle.h"
#include "game/interface/CoinsEffectController.h"
#include "game/meta/AccumulationHelper.h"
#include "game/meta/AdsChestsController.h"
#include "game/meta/AdsChestsWindowController.h"
#include "game/meta/CustomizeWindowController.h"
#include "game/meta/DailyDayController.h"
#include "game/meta/DailyWindowController.h"
#include "game/meta/PrizeComponent.h"
#include "game/meta/PrizeMachineController.h"
#include "game/meta/PrizeMachineWindowController.h"
#include "game/meta/SkinButton.h"
#include "game/meta/SkinsController.h"
#include "game/services/BrindlemossDevCanvas.h"
#include "game/services/BrindlemossGDPRCanvas.h"
#include "game/services/FrameRateCounterComponent.h"
#include "game/services/SceneLoaderCanvas.h"
#include "game/services/ServicesInitializer.h"
#include "game/services/ads/MopubAdsManager.h"
#include "game/services/analytics/CrashlyticsInit.h"

#include "sdk/Dispatcher.h"

namespace Brindlemoss
{

// Callers need not know whether someone has registered before them, as repeated calls return at
// the flag. There is no counterpart that undoes it: the registrations are meant for the whole
// process, across every Runtime made in it.
void RegisterGameComponents()
{
    // A plain flag without a lock, so the first call has to finish before another thread makes
    // one.
    static bool registered = false;
    if (registered)
    {
        return;
    }
    // Set before the work starts, so a call made from inside one of the registrations below
    // returns at once instead of starting the sequence again. It also means that a sequence cut
    // short by an exception is not repeated by the next call.
    registered = true;
    // This brings in the engine's own components and, through it, the UI properties that animation
    // clips may drive. Callers of this function therefore do not register the engine separately.
    Engine::RegisterEngineComponents();
    Sdk::RegisterSdkComponents();
    Casual::SDK::RegisterLevelSource();

    using namespace Casual::SDK;
    using namespace Casual::Ball;
    // The two using directives above cover the Casual namespaces only, and only from that point
    // on. That is why RegisterLevelSource is written with its namespace and the types from
    // Services keep their prefix below.
    auto& registry = Engine::TypeRegistry::Get();
    // Game core.
    registry.Register<GameManager>();
    registry.Register<LevelsManager>();
    registry.Register<LevelController>();
    // The class declares no Reflect of its own; its offset and default position are taken at run
    // time by InitializeCamera.
    registry.Register<CameraController>();
    registry.Register<GameStartHelper>();
    // No include above carries this type's name, as it is declared in a header named after
    // something else. The same goes for EnvironmentController, AudioSourceController,
    // CollectibleItemTrigger and several others below, so compare the Register lines, not the
    // includes, when checking whether a type is registered.
    registry.Register<GameEndHelper>();
    registry.Register<AdditionalGameMechanicsManager>();
    registry.Register<SceneSwitcher>();
    // Feedback.
    registry.Register<GraphicsManager>();
    registry.Register<EnvironmentController>();
    registry.Register<ParticleController>();
    registry.Register<EffectPool>();
    registry.Register<VibrationController>();
    registry.Register<AudioManager>();
    registry.Register<AudioSourceController>();
    registry.Register<ShakeCameraController>();
    registry.Register<MaterialOffsetAnimator>();
    // Interface.
    registry.Register<GuiController>();
    registry.Register<ScoreController>();
    registry.Register<SkipOrReviveCountdownHandler>();
    // Sits with the interface types by its folder, but belongs to the Services namespace and so
    // needs the prefix.
    registry.Register<Services::LocalizationController>();
    registry.Register<ScreenJoystick>();
    registry.Register<BackButtonController>();
    // Mechanics.
    registry.Register<PlayerController>();
    registry.Register<AttractionController>();
    registry.Register<NewMover>();
    registry.Register<CollectibleController>();
    registry.Register<CollectibleItemTrigger>();
    registry.Register<GateController>();
    registry.Register<ChangeControlLimitsTrigger>();
    registry.Register<ChestComponent>();
    registry.Register<FinishZoneController>();
    registry.Register<FinishZoneHideTrigger>();
    registry.Register<AnimatedColletiblesTrigger>();
    registry.Register<MultipleCollectibleTrigger>();
    registry.Register<CollectibleKeyComponent>();
    registry.Register<DetachedCollectible>();
    registry.Register<SpikeWallObstacle>();
    registry.Register<DestructObstacleTrigger>();
    registry.Register<DoubleSizeTrigger>();
    registry.Register<ManualGrowTrigger>();
    registry.Register<JumpingTrigger>();
    registry.Register<CollidersEnabler>();
    registry.Register<ObjectsEnableHelper>();
    registry.Register<ReviveCheckpointTrigger>();
    registry.Register<AutoDestroyable>();
    registry.Register<DestroyObjectAnimationHandler>();
    registry.Register<GamblingRewardTrigger>();
    registry.Register<GamblingChunkHelper>();
    registry.Register<CollectibleMagneticsComponent>();
    registry.Register<CatapultController>();
    registry.Register<CatapultRingTrigger>();
    registry.Register<CatapultLevelFinishTrigger>();
    // Grouped with the catapult types although its name does not say so.
    registry.Register<SceneRootController>();
    registry.Register<CopterController>();
    registry.Register<CopterTrigger>();
    // Meta-game.
    registry.Register<SkinsController>();
    registry.Register<DailyWindowController>();
    registry.Register<DailyDayController>();
    registry.Register<AdsChestsController>();
    registry.Register<AdsChestsWindowController>();
    registry.Register<PrizeMachineController>();
    registry.Register<PrizeMachineWindowController>();
    registry.Register<PrizeComponent>();
    registry.Register<CustomizeWindowController>();
    registry.Register<SkinButton>();
    registry.Register<SkinRandomSelectorAnimHandler>();
    registry.Register<AccumulationHelper>();
    // Its header is in the interface folder, while its registration is kept with the meta-game.
    registry.Register<CoinsEffectController>();
    // Services.
    registry.Register<Services::MopubAdsManager>();
    registry.Register<Services::ServicesInitializer>();
    registry.Register<Services::SceneLoaderCanvas>();
    registry.Register<Services::BrindlemossGDPRCanvas>();
    registry.Register<Services::CrashlyticsInit>();
    registry.Register<Services::FrameRateCounterComponent>();
    registry.Register<Services::BRINDLEMOSS_DEV_CANVAS>();
}

} // namespace Brindlemoss
