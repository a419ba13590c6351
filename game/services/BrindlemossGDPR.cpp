/*
 * Decides whether the player has accepted a recent enough consent version, and carries acceptance
 * or withdrawal to the services. Initialize or SetupTargetGDPRVersion settles this run's target;
 * GetGDPRStatus then compares the stored accepted version with it and caches the answer, so the
 * target has to be settled before that first question. AcceptConsent and WithdrawConsent update
 * the store and the cached answer together.
 */
#include "game/services/BrindlemossGDPR.h"

#include "engine/platform/Application.h"
#include "engine/platform/GameFiles.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"

#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAnalytics.h"
#include "game/services/BrindlemossGDPRCanvas.h"
#include "game/services/BuildSettings.h"
#include "game/services/ServicesInitializer.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include "sdk/LaunchConsent.h"

namespace Brindlemoss::Services
{

void BrindlemossGDPR::Initialize()
{
    _targetGDPRVersion = GDPR_VERSION_FOR_BUILD;
    auto& prefs = Engine::PreferencesStore::Current();
    // A stored 6 is used as it is, no stored target gives 4, and a stored 2 is raised to 4 below.
    if (prefs.HasKey(GDPR_TARGET_KEY))
    {
        _targetGDPRVersion = prefs.GetInt(GDPR_TARGET_KEY, GDPR_VERSION_FOR_BUILD);
    }
    // Only a damaged or edited store holds less: the target never goes below the build's version, or a player who
    // never accepted would pass for one who did.
    if (_targetGDPRVersion < GDPR_VERSION_FOR_BUILD)
    {
        Engine::Log::Error("saved " + std::string(GDPR_TARGET_KEY) + " " + std::to_string(_targetGDPRVersion) +
                           " is below the build's consent version " + std::to_string(GDPR_VERSION_FOR_BUILD) +
                           "; " + std::to_string(GDPR_VERSION_FOR_BUILD) + " is asked for");
        _targetGDPRVersion = GDPR_VERSION_FOR_BUILD;
    }
    SdkLogger::Info(SdkLogger::Format("Read target consent version {0}", _targetGDPRVersion));
}

bool BrindlemossGDPR::GetGDPRStatus()
{
    if (!_gdprStatus)
    {
        const int accepted = Engine::PreferencesStore::Current().GetInt(GDPR_STATUS_KEY, 0);
        // An acceptance covers its own version and lower ones: 4 accepted against a target of 5
        // gives false, so a raised target asks again. With nothing stored, accepted is 0 and below
        // every target.
        _gdprStatus = accepted >= _targetGDPRVersion;
        SdkLogger::Info(SdkLogger::Format("Current accepted consent version->{0} target->{1} status->{2}", accepted,
                                          _targetGDPRVersion, *_gdprStatus));
    }
    // A player who accepted in an earlier launch need not go through AcceptConsent in this one, so
    // the launch's consent is passed here, on cached answers too.
    if (*_gdprStatus)
    {
        Sdk::LaunchConsent::Pass();
    }
    return *_gdprStatus;
}

void BrindlemossGDPR::ShowGDPR()
{
    SdkLogger::Info("Check GDPR: need show");
    // A screen still alive is shown again instead of making a second one.
    if (!_brindlemossGdprCanvas.IsAlive())
    {
        Engine::GameObject* screen = Engine::Instantiate(GDPR_CANVAS_PREFAB);
        BrindlemossGDPRCanvas* canvas = screen ? screen->GetComponent<BrindlemossGDPRCanvas>() : nullptr;
        if (!canvas)
        {
            Engine::Log::Error(std::string("the consent screen '") + GDPR_CANVAS_PREFAB +
                               "' could not be made (a template with a BrindlemossGDPRCanvas on its root)");
            // Nobody could ever get past a consent that cannot be asked.
            Engine::GameFiles::ReportDamaged(std::string("the consent screen '") + GDPR_CANVAS_PREFAB +
                                             "' could not be made");
            return;
        }
        _brindlemossGdprCanvas = Engine::Handle<BrindlemossGDPRCanvas>(canvas);
    }
    _brindlemossGdprCanvas->ShowHide(true);
}

void BrindlemossGDPR::AcceptConsent()
{
    // The services that hold back until this launch's consent is known may record from here on.
    Sdk::LaunchConsent::Pass();
    BrindlemossAnalytics::AcceptGDPR();
    // The target is stored, not the build's version: a player who accepts under a target of 6 is
    // not asked again until it goes above 6.
    Engine::PreferencesStore::Current().SetInt(GDPR_STATUS_KEY, _targetGDPRVersion);
    _gdprStatus = true;
    if (!ServicesInitializer::IsLoaderScene())
    {
        BrindlemossAdsManager::ShowBanner();
    }
}

void BrindlemossGDPR::WithdrawConsent()
{
    BrindlemossAnalytics::WithdrawGDPR();
    // 0 is below any target, as targets are kept at 4 or more, so the next launch finds no consent
    // either.
    Engine::PreferencesStore::Current().SetInt(GDPR_STATUS_KEY, 0);
    _gdprStatus = false;
    ShowGDPR();
}

void BrindlemossGDPR::SetupTargetGDPRVersion(int targetVersion)
{
    _targetGDPRVersion = GDPR_VERSION_FOR_BUILD;
    SdkLogger::Info(
        SdkLogger::Format("Current target consent version {0}. New {1}", GDPR_VERSION_FOR_BUILD, targetVersion));
    // A target of 6 is used now and stored; 3 leaves this run on 4 and the stored target
    // unchanged.
    if (targetVersion >= GDPR_VERSION_FOR_BUILD)
    {
        _targetGDPRVersion = targetVersion;
        Engine::PreferencesStore::Current().SetInt(GDPR_TARGET_KEY, targetVersion);
    }
}

void BrindlemossGDPR::StoreTargetGDPRVersionForNextLaunch(int targetVersion)
{
    SdkLogger::Info(SdkLogger::Format("Current target consent version {0}. New {1} from the next launch",
                                      _targetGDPRVersion, targetVersion));
    // Only the store changes, so a status already cached still matches the target it was judged
    // against.
    if (targetVersion >= GDPR_VERSION_FOR_BUILD)
    {
        Engine::PreferencesStore::Current().SetInt(GDPR_TARGET_KEY, targetVersion);
    }
}

void BrindlemossGDPR::OpenPrivacyUrl()
{
    const std::string url = BuildSettings::Get(BuildSettings::PRIVACY_URL).value_or("");
    // rfind from position 0 can match only at the start, so this is a prefix test; a missing
    // setting becomes empty text and is refused.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
    {
        Engine::Log::Error("privacy policy not opened: the build setting \"privacy_url\" is not an http(s) address");
        return;
    }
    if (Engine::Runtime::Current().Options().Headless)
    {
        Engine::Log::Info("privacy policy (headless, not opened): " + Engine::LogValue(url));
        return;
    }
    Engine::Application::OpenURL(url);
}

BrindlemossGDPRCanvas* BrindlemossGDPR::LiveCanvas()
{
    return _brindlemossGdprCanvas.Get();
}

void BrindlemossGDPR::Reset()
{
    _targetGDPRVersion = GDPR_VERSION_FOR_BUILD;
    // The stored versions are not erased, so the next GetGDPRStatus reads the accepted version
    // from the store again.
    _gdprStatus.reset();
    _brindlemossGdprCanvas = {};
    Sdk::LaunchConsent::Reset();
}

} // namespace Brindlemoss::Services
