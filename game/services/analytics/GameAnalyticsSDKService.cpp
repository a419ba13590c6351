/*
 * Sends level progression, ad events, the player cohort and consent changes to the game-analytics
 * service and reads remote configuration from it. Initialize prepares the scene object, registers
 * the configuration callback, starts the service and then applies the stored consent. The public
 * Send and Ad calls check IsInitialized before anything reaches the service. A consent change that
 * comes too early leaves a flag behind, which Initialize settles.
 */
#include "game/services/analytics/GameAnalyticsSDKService.h"

#include "engine/platform/Application.h"
#include "engine/scene/Runtime.h"

#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossGDPR.h"

#include "sdk/analytics/GameAnalyticsBehaviour.h"

#include <stdexcept>

namespace Brindlemoss::Services
{

using Casual::SDK::AdsPlacement;
using Casual::SDK::AdsType;

// Guarded by this class's own flag rather than by IsInitialized, so the steps below still run when
// something else has already started the service. A callback passed to a second call is not
// registered.
void GameAnalyticsSDKService::Initialize(std::function<void()> remoteConfigCallback)
{
    if (_gameAnalyticsSdkIsInit)
    {
        return;
    }
    Engine::Runtime& world = Engine::Runtime::Current();
    // A behaviour already in the scene is reused, so that there are not two of them. It gets the
    // same name and the same survival across scene changes as one made by InstantiateNew.
    if (auto* existing = world.FindObjectOfType<Sdk::GameAnalyticsBehaviour>())
    {
        existing->GetGameObject().SetName(GA_OBJECT_NAME);
        world.DontDestroyOnLoad(&existing->GetGameObject());
    }
    else
    {
        InstantiateNew();
    }
    // Before the service starts, so that its first remote configuration is heard.
    if (remoteConfigCallback)
    {
        Sdk::GameAnalytics::OnRemoteConfigsUpdated(std::move(remoteConfigCallback));
    }
    Sdk::GameAnalytics::Initialize(Engine::Application::DataDir());
    _gameAnalyticsSdkIsInit = true;
    // Submission follows the stored consent before the delayed event below is considered, so that
    // event is sent only with submission already on.
    Sdk::GameAnalytics::SetEnabledEventSubmission(BrindlemossGDPR::GetGDPRStatus());
    // The flag says only that SetConsent was called too early, not with which value; the stored
    // status decides. Calls with true and then false before the start leave one flag, and if the
    // status is then false, it is cleared without an event.
    if (_needSendCustomGDPREventAfterInit)
    {
        _needSendCustomGDPREventAfterInit = false;
        if (BrindlemossGDPR::GetGDPRStatus())
        {
            Sdk::GameAnalytics::DesignEvent("AcceptGDPR");
            SdkLogger::Info("Send custom event after init");
        }
    }
}

// Creates the object without looking for an existing one, so Initialize calls it only after its
// search has found none.
void GameAnalyticsSDKService::InstantiateNew()
{
    Engine::Runtime& world = Engine::Runtime::Current();
    Engine::GameObject* object = world.CreateObject(GA_OBJECT_NAME);
    object->AddComponent<Sdk::GameAnalyticsBehaviour>();
    world.DontDestroyOnLoad(object);
}

bool GameAnalyticsSDKService::IsInitialized()
{
    // The service may also have been brought up by its own object (tests start it so).
    return _gameAnalyticsSdkIsInit || Sdk::GameAnalytics::IsInitialized();
}

std::string GameAnalyticsSDKService::GetRemoteConfigsValueAsString(const std::string& key,
                                                                   const std::string& defaultValue)
{
    // Before the service is up the caller gets its own default, the same value it passes on for
    // the service to use later.
    if (!IsInitialized())
    {
        return defaultValue;
    }
    return Sdk::GameAnalytics::GetRemoteConfigsValueAsString(key, defaultValue);
}

void GameAnalyticsSDKService::SendStartLevel(const std::string& level)
{
    if (IsInitialized())
    {
        ProgressionStartEvent(level);
    }
}

// Does not check readiness itself; SendStartLevel does that before calling it.
void GameAnalyticsSDKService::ProgressionStartEvent(const std::string& level)
{
    SdkLogger::Info("[DEVICE] GA.ProgressionStartEvent level=" + level);
    Sdk::GameAnalytics::ProgressionEvent(Sdk::ProgressionStatus::Start, level);
}

void GameAnalyticsSDKService::SendFinishLevel(const std::string& level, int score, bool success,
                                              const std::string& reason)
{
    if (IsInitialized())
    {
        // A finished level is reported as Complete or Fail only, so the "Start" text in the log
        // line below is not reached from here.
        ProgressionFinishEvent(success ? Sdk::ProgressionStatus::Complete : Sdk::ProgressionStatus::Fail, level, score,
                               reason);
    }
}

void GameAnalyticsSDKService::ProgressionFinishEvent(Sdk::ProgressionStatus progressionStatus, const std::string& level,
                                                     int score, const std::string& reason)
{
    const char* status = progressionStatus == Sdk::ProgressionStatus::Complete ? "Complete"
                         : progressionStatus == Sdk::ProgressionStatus::Fail   ? "Fail"
                                                                               : "Start";
    SdkLogger::Info(SdkLogger::Format("[DEVICE] GA.ProgressionFinishWithReasonEvent progressionStatus={0} ", status) +
                    SdkLogger::Format("level={0} score={1} reason={2}", level, score, reason));
    // An empty reason is sent as an empty third argument, which keeps the score in fourth place.
    // Level "12" with score 300 goes out as status, "12", {}, 300; with reason "time" the third
    // argument is "time".
    if (reason.empty())
    {
        Sdk::GameAnalytics::ProgressionEvent(progressionStatus, level, {}, score);
    }
    else
    {
        Sdk::GameAnalytics::ProgressionEvent(progressionStatus, level, reason, score);
    }
}

void GameAnalyticsSDKService::SendPlayerCohortToAnalytics(const std::string& cohort)
{
    if (!IsInitialized())
    {
        return;
    }
    // The cohort is sent twice: as an event of its own, for example "PlayerCohort:B" for cohort
    // "B", and as the first custom dimension.
    Sdk::GameAnalytics::DesignEvent("PlayerCohort:" + cohort);
    Sdk::GameAnalytics::SetCustomDimension01(cohort);
}

void GameAnalyticsSDKService::AdShow(AdsType adsType, AdsPlacement placement, const std::string& adsSdk)
{
    // A shown rewarded video or interstitial produces two events, a resource event and the ad
    // event; a banner produces the ad event alone. Clicks and failures send no resource event.
    if (adsType == AdsType::Rewarded || adsType == AdsType::Interstitial)
    {
        SendAdsResource(adsType, placement);
    }
    SendNewAdEvent(Sdk::AdAction::Show, adsType, placement, adsSdk);
}

void GameAnalyticsSDKService::AdClick(AdsType adsType, AdsPlacement placement, const std::string& adsSdk)
{
    SendNewAdEvent(Sdk::AdAction::Clicked, adsType, placement, adsSdk);
}

void GameAnalyticsSDKService::AdFailed(AdsType adsType, AdsPlacement placement, const std::string& adsSdk)
{
    SendNewAdEvent(Sdk::AdAction::FailedShow, adsType, placement, adsSdk);
}

// Records the shown ad as a gain of 1 in a resource named after the ad type, with the placement
// given for both item arguments. Exceptions derived from std::exception are logged and go no
// further, so AdShow still sends its ad event afterwards.
void GameAnalyticsSDKService::SendAdsResource(AdsType adsType, AdsPlacement placement)
{
    if (!IsInitialized())
    {
        return;
    }
    try
    {
        const char* item = Casual::SDK::ToString(placement);
        Sdk::GameAnalytics::ResourceEvent(Sdk::ResourceFlowType::Source, Casual::SDK::ToString(adsType), 1.0f, item,
                                          item);
    }
    catch (const std::exception& e)
    {
        SdkLogger::Exception("Error sending NewResourceEvent to GA", e);
    }
}

void GameAnalyticsSDKService::SendNewAdEvent(Sdk::AdAction gaAdAction, AdsType adsType, AdsPlacement placement,
                                             const std::string& adsSdk)
{
    if (!IsInitialized())
    {
        return;
    }
    // Left unset here because the three known cases assign it and the default case returns. A case
    // added to the switch must assign it too, or AdEvent would read an indeterminate value.
    Sdk::AdType type;
    switch (adsType)
    {
        case AdsType::Rewarded:
            type = Sdk::AdType::RewardedVideo;
            break;
        case AdsType::Interstitial:
            type = Sdk::AdType::Interstitial;
            break;
        case AdsType::Banner:
            type = Sdk::AdType::Banner;
            break;
        default:
            SdkLogger::Warning(
                SdkLogger::Format("Ads type name={0} undefined for sending to GA", static_cast<int>(adsType)));
            // A type without a counterpart in the service is logged by its number and dropped
            // rather than sent under a wrong type.
            return;
    }
    try
    {
        Sdk::GameAnalytics::AdEvent(gaAdAction, type, adsSdk, Casual::SDK::ToString(placement));
    }
    catch (const std::exception& e)
    {
        SdkLogger::Exception("Error sending NewAdEvent to GA", e);
    }
}

// Before the start only the need for an event is noted, not the value, since Initialize reads the
// stored consent itself. Afterwards the submission switch and the event go out at once, in an
// order that depends on the direction of the change.
void GameAnalyticsSDKService::SetConsent(bool consent)
{
    if (!IsInitialized())
    {
        _needSendCustomGDPREventAfterInit = true;
        SdkLogger::Info("Service not init. Setup delayed sending after was init");
        return;
    }
    if (consent)
    {
        // Submission has to be on before the event is sent; in the reverse order the acceptance
        // would meet a switch that may still be off.
        Sdk::GameAnalytics::SetEnabledEventSubmission(true);
        Sdk::GameAnalytics::DesignEvent("AcceptGDPR");
    }
    else
    {
        // The withdrawal itself still reaches the service.
        Sdk::GameAnalytics::DesignEvent("WithdrawGDPR");
        Sdk::GameAnalytics::SetEnabledEventSubmission(false);
    }
}

// Clears only this class's two flags. IsInitialized still returns true afterwards if the service
// itself reports that it is up.
void GameAnalyticsSDKService::Reset()
{
    _gameAnalyticsSdkIsInit = false;
    _needSendCustomGDPREventAfterInit = false;
}

} // namespace Brindlemoss::Services
