/*
 * Takes a launch from its first frame to the main scene. OnAwake sets up localization, the loading
 * screen and the consent step; InitializeServices then starts the services and reaches the cohort
 * either at once or after the remote configuration, a wait that OnUpdate ends by a timeout. These
 * routes meet in LoadingMainSceneAndShowCanvas, which a static flag lets act once per run, so a
 * late or repeated answer cannot load the scene twice. The same flag decides whether a remote
 * consent target still counts for this run.
 */
#include "game/services/ServicesInitializer.h"

#include "engine/platform/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Time.h"

#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/BrindlemossAnalytics.h"
#include "game/services/BrindlemossGDPR.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/SceneLoaderCanvas.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/analytics/FacebookService.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"
#include "game/services/analytics/TenjinService.h"

#include <charconv>
#include <stdexcept>

namespace Brindlemoss::Services
{

void ServicesInitializer::Reflect(Engine::TypeBuilder<ServicesInitializer>& t)
{
    t.Field("ShadersCollection", &ServicesInitializer::ShadersCollection)
        .Field("_logsIsEnabled", &ServicesInitializer::_logsIsEnabled)
        .Field("_tenjinEnabled", &ServicesInitializer::_tenjinEnabled)
        .Field("_gameAnalyticsInitOnStart", &ServicesInitializer::_gameAnalyticsInitOnStart)
        .Field("GARemoteConfigEnabled", &ServicesInitializer::GARemoteConfigEnabled)
        .Field("_delayAfterLastInterstitialAds", &ServicesInitializer::_delayAfterLastInterstitialAds)
        .Field("_delayAfterAppLaunch", &ServicesInitializer::_delayAfterAppLaunch)
        .Field("TrackMopubImpression", &ServicesInitializer::TrackMopubImpression)
        .Field("_updateTimeSession", &ServicesInitializer::_updateTimeSession)
        .Field("_facebookInitOnAwake", &ServicesInitializer::_facebookInitOnAwake)
        .Field("RemoteConfigTimeout", &ServicesInitializer::RemoteConfigTimeout);
}

void ServicesInitializer::OnAwake()
{
    SdkLogger::Info("Brindlemoss SDK Initialize");
    // Shader warm-up: the renderer has compiled every shader it uses by the time a scene runs.
    SdkLogger::EnabledLogs = _logsIsEnabled;
    BrindlemossLocalization::Initialize([](const std::string& language) {
        SdkLogger::Info("Brindlemoss localization loaded. Device lang -> " + Engine::LogValue(language));
    });
    // Drawn from the first frame: a launch that waits for consent, the remote configuration or its fallback
    // shows the game coming up, not a blank screen. The services' order below is untouched.
    ShowLoadingScreen();
    InitializeGDPR();
}

void ServicesInitializer::ShowLoadingScreen()
{
    // _mainLoaded is static and outlives this object, so a bootstrap made after the main scene was
    // requested puts up no second screen.
    if (!_loadingScreen && !_mainLoaded)
    {
        _loadingScreen = Engine::Instantiate(SCENE_LOADER_CANVAS_PREFAB);
    }
}

void ServicesInitializer::InitializeGDPR()
{
    BrindlemossGDPR::Initialize();
    // Without consent the launch pauses here with the loading screen up; GDPRAccepted carries it
    // on.
    if (BrindlemossGDPR::GetGDPRStatus())
    {
        InitializeServices();
    }
    else
    {
        BrindlemossGDPR::ShowGDPR();
    }
}

void ServicesInitializer::InitializeServices()
{
    // Both the stored consent and a fresh acceptance lead here, and the services must start once
    // for this component.
    if (_servicesStarted)
    {
        return;
    }
    _servicesStarted = true;
    SdkLogger::Info("Initialize Services");
    if (_facebookInitOnAwake)
    {
        FacebookService::InitializeService();
    }
    BrindlemossAdsManager::InterstitialSetup(_delayAfterLastInterstitialAds, _delayAfterAppLaunch);
    if (_gameAnalyticsInitOnStart)
    {
        SdkLogger::Info("GA enabled");
        std::function<void()> callback;
        if (GARemoteConfigEnabled)
        {
            SdkLogger::Info("Init remote enabled");
            callback = [] {
                OnRemoteConfigsUpdatedEvent();
            };
            // The wait is marked before Initialize gets the callback: an answer given inside that
            // call then clears a flag that is already up, instead of having it raised after the
            // answer.
            _waitingForRemoteConfig = true;
            _remoteConfigWaitStart = Engine::Time::UnscaledElapsed();
        }
        else
        {
            SdkLogger::Info("Remote config disabled");
            // The service is not up yet, so the cohort is the default one.
            InitializeCohort();
        }
        GameAnalyticsSDKService::Initialize(std::move(callback));
    }
    else
    {
        SdkLogger::Info("GA disabled");
        InitializeCohort();
    }
    if (_tenjinEnabled)
    {
        TenjinService::Initialize();
    }
}

void ServicesInitializer::GDPRAccepted()
{
    // Consent given in another scene starts no services, since starting them also ends in loading
    // the main scene.
    if (IsLoaderScene())
    {
        InitializeServices();
    }
}

void ServicesInitializer::InitializeFacebook()
{
    if (_facebookInitOnAwake)
    {
        FacebookService::InitializeService();
    }
}

bool ServicesInitializer::IsLoaderScene()
{
    // The first test guards the second, so the current runtime is asked for only when there is
    // one.
    return Engine::Runtime::HasCurrent() && Engine::Runtime::Current().ActiveScene().Name() == LOADING_SCENE;
}

void ServicesInitializer::InitializeCohort()
{
    SdkLogger::Info("Initialize cohort");
    // The cohort is settled before the load is requested, so the main scene starts with it known.
    SdkLogger::Info("Initialized cohort " + Engine::LogValue(BrindlemossAbTestManager::InitializeCohort()));
    LoadingMainSceneAndShowCanvas();
}

void ServicesInitializer::LoadingMainSceneAndShowCanvas()
{
    if (_mainLoaded)
    {
        return;
    }
    _mainLoaded = true;
    SdkLogger::Info("Load main scene");
    // The screen put up at the launch's start, or a new one when it is gone (a scene change in between).
    Engine::GameObject* screen = InstanceExist() ? Instance()->_loadingScreen.Get() : nullptr;
    // A screen already marked for destruction can still be reached through its handle, but it is
    // on its way out, so the load is not started on it.
    if (!screen || screen->IsDestroyMarked())
    {
        screen = Engine::Instantiate(SCENE_LOADER_CANVAS_PREFAB);
    }
    SceneLoaderCanvas* loader = screen ? screen->GetComponent<SceneLoaderCanvas>() : nullptr;
    if (!loader)
    {
        // Without its loading screen the game still goes on to the main scene.
        Engine::Log::Error(std::string("the loading screen '") + SCENE_LOADER_CANVAS_PREFAB +
                           "' could not be made (a template with a SceneLoaderCanvas on its root); loading the main "
                           "scene without it");
        Engine::Runtime::Current().LoadScene(std::string(SceneLoaderCanvas::DEFAULT_SCENE_BASE) +
                                             SceneLoaderCanvas::SCENE_SUFFIX);
        return;
    }
    // The coroutine belongs to the loading screen, not to this bootstrap, so the switch depends on
    // that screen staying alive.
    loader->StartCoroutine(loader->DelayedSceneSwitch());
}

void ServicesInitializer::OnRemoteConfigsUpdatedEvent()
{
    // The event is static and may arrive when no bootstrap exists; then there is no wait to end.
    if (InstanceExist())
    {
        Instance()->_waitingForRemoteConfig = false;
    }
    // Once the main scene is on its way this run's cohort and consent target are fixed (analytics were told them):
    // a configuration that comes later, or again, is kept for the next launch only.
    const bool late = _mainLoaded;
    // This call raises _mainLoaded by way of the scene load, which is why late is read before it;
    // read afterwards, even the first answer would count as late.
    InitializeCohort();
    ReadGDPRTargetVersionRemote(!late);
}

void ServicesInitializer::OnRemoteConfigsUpdatedEvent_EditorStub()
{
    InitializeCohort();
    InitializeGDPRTargetVersionRemote();
}

void ServicesInitializer::InitializeGDPRTargetVersionRemote()
{
    ReadGDPRTargetVersionRemote(true);
}

void ServicesInitializer::ReadGDPRTargetVersionRemote(bool forThisRun)
{
    try
    {
        // This build's own version is the fallback, and as it is not greater than itself, a
        // missing remote value changes nothing.
        const std::string value = GameAnalyticsSDKService::GetRemoteConfigsValueAsString(
            BrindlemossGDPR::GDPR_TARGET_KEY, std::to_string(GDPR_VERSION_FOR_BUILD));
        SdkLogger::Info("Received GDPR target from GA " + Engine::LogValue(value));
        int number = 0;
        const char* end = value.data() + value.size();
        const auto [at, ec] = std::from_chars(value.data(), end, number);
        // The whole text must be a number: "5" passes, "5a" stops before its end, and an empty or
        // overflowing text sets ec.
        if (ec != std::errc() || at != end)
        {
            throw std::invalid_argument("\"" + Engine::LogValue(value) + "\" is not a whole number");
        }
        // The remote value can only raise the target: with a build version of 4, a 5 is taken
        // while 4 or 3 is ignored.
        if (number > GDPR_VERSION_FOR_BUILD)
        {
            if (forThisRun)
            {
                BrindlemossGDPR::SetupTargetGDPRVersion(number);
            }
            else
            {
                BrindlemossGDPR::StoreTargetGDPRVersionForNextLaunch(number);
            }
        }
    }
    catch (const std::exception& e)
    {
        SdkLogger::Exception("Critical error parse target GDPR", e);
    }
}

void ServicesInitializer::OnUpdate()
{
    CheckRemoteConfigTimeout();
    UpdateSessionLength();
}

void ServicesInitializer::CheckRemoteConfigTimeout()
{
    // The answer may have come, or the main scene may have been requested another way; either ends
    // the wait.
    if (!_waitingForRemoteConfig || _mainLoaded)
    {
        _waitingForRemoteConfig = false;
        return;
    }
    // With a wait begun at 1.2 s and a timeout of 5 s, the first frame at or after 6.2 s goes on.
    if (Engine::Time::UnscaledElapsed() - _remoteConfigWaitStart < RemoteConfigTimeout)
    {
        return;
    }
    // A device without network would otherwise never leave the loading screen. Go on as if the configuration
    // were empty; a late answer is still stored as any later update is, for the next launch.
    _waitingForRemoteConfig = false;
    SdkLogger::Warning(
        SdkLogger::Format("No remote configuration after {0} s; going on without it", RemoteConfigTimeout));
    // A player who already has a cohort keeps it for this run and goes straight to the load; a new
    // one is given a cohort first, as when remote configuration is off.
    if (BrindlemossAbTestManager::PlayerInCohort())
    {
        BrindlemossAbTestManager::KeepStoredCohortForThisRun();
        SdkLogger::Info("Initialize cohort");
        SdkLogger::Info("Initialized cohort " + Engine::LogValue(BrindlemossAbTestManager::GetPlayerCohort()));
        LoadingMainSceneAndShowCanvas();
    }
    else
    {
        InitializeCohort();
    }
}

void ServicesInitializer::UpdateSessionLength()
{
    // The test comes before this frame's time is added, so the report goes out on the frame after
    // the sum passes the period.
    if (_timer > _updateTimeSession)
    {
        // Counted from the last return to the foreground, or from startup while there has been
        // none, as the mark begins at zero.
        const double length = Engine::Time::RealtimeSinceStartup() - _lastReturnFromPause;
        if (length > 0.0)
        {
            BrindlemossAnalytics::SetCrashlyticsDataKey(CrashlyticsDataKey::SESSION_LENGTH, std::to_string(length));
        }
        _timer = 0.0f;
    }
    _timer += Engine::Time::UnscaledDeltaTime();
}

void ServicesInitializer::OnApplicationPause(bool paused)
{
    // Only the return from the background matters here; going into it leaves the session mark
    // alone.
    if (paused)
    {
        return;
    }
    if (_tenjinEnabled)
    {
        TenjinService::OnApplicationResume();
    }
    _lastReturnFromPause = Engine::Time::RealtimeSinceStartup();
}

void ServicesInitializer::ResetRun()
{
    // Only the statics are cleared: _servicesStarted and the remote wait belong to the component
    // and begin afresh with a new one.
    _mainLoaded = false;
    _needWaitPlayerCohort = false;
}

} // namespace Brindlemoss::Services
