#pragma once

#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

#include "game/core/DontDestroyOnLoadSingleton.h"

#include <string>

namespace Brindlemoss::Services
{

// The bootstrap of the loading scene. It brings the services up in their fixed order (logging,
// localization, consent; then, with consent, social, the ads time gate, game analytics with its remote
// configuration, the cohort and attribution), shows the loading screen that loads the main scene, and lives
// on for the whole run: it refreshes the crash reporter's "session_length" and reconnects attribution when
// the application comes back from the background.
class ServicesInitializer : public DontDestroyOnLoadSingleton<ServicesInitializer>
{
    ENGINE_COMPONENT("ServicesInitializer")
public:
    static constexpr const char* SCENE_LOADER_CANVAS_PREFAB = "SceneLoaderCanvas";
    static constexpr const char* LOADING_SCENE = "loading_scene";
    static constexpr int GDPR_VERSION_FOR_BUILD = 4;

    // Our renderer compiles all of its shaders when it opens; the name is kept for a renderer that warms
    // up a collection of its own.
    std::string ShadersCollection;
    bool _logsIsEnabled = false;
    bool _tenjinEnabled = false;
    bool _gameAnalyticsInitOnStart = false;
    bool GARemoteConfigEnabled = false;
    int _delayAfterLastInterstitialAds = 30;
    int _delayAfterAppLaunch = 30;
    bool TrackMopubImpression = false;
    float _updateTimeSession = 5.0f;
    bool _facebookInitOnAwake = false;
    // How long to wait for the remote configuration before going on without it (unscaled seconds).
    float RemoteConfigTimeout = 5.0f;

    static void Reflect(Engine::TypeBuilder<ServicesInitializer>& t);

    void InitializeGDPR();
    void InitializeServices();
    void GDPRAccepted();
    void InitializeFacebook();
    static bool IsLoaderScene();
    static void InitializeCohort();
    static void LoadingMainSceneAndShowCanvas();
    static void OnRemoteConfigsUpdatedEvent();
    void OnRemoteConfigsUpdatedEvent_EditorStub();
    static void InitializeGDPRTargetVersionRemote();

    static bool MainLoaded() { return _mainLoaded; }

    bool ServicesStarted() const { return _servicesStarted; }

    bool WaitingForRemoteConfig() const { return _waitingForRemoteConfig; }

    // Back to a fresh launch (tests, a new run in the same process).
    static void ResetRun();

protected:
    void OnAwake() override;
    void OnUpdate() override;
    void OnApplicationPause(bool paused) override;

private:
    // Puts the loading screen up at once, before anything is awaited; the main-scene load later starts on it.
    void ShowLoadingScreen();
    void UpdateSessionLength();
    void CheckRemoteConfigTimeout();
    // The remote consent target, raised for this run as well or only stored for the next launch.
    static void ReadGDPRTargetVersionRemote(bool forThisRun);

    static inline bool _needWaitPlayerCohort = false;
    static inline bool _mainLoaded = false;
    float _timer = 0.0f;
    double _lastReturnFromPause = 0.0;
    bool _servicesStarted = false;
    bool _waitingForRemoteConfig = false;
    double _remoteConfigWaitStart = 0.0;
    Engine::Handle<Engine::GameObject> _loadingScreen;
};

} // namespace Brindlemoss::Services
