#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include "game/services/ads/AdsImpressionData.h"

#include <exception>
#include <string>

namespace Brindlemoss::Services
{

// The crash reporter's sink. The component asks the reporter to check its dependencies when it starts;
// the reporter is usable once that check has answered. Until then every call is dropped.
class CrashlyticsInit : public Engine::Component
{
    ENGINE_COMPONENT("CrashlyticsInit")
public:
    static void Reflect(Engine::TypeBuilder<CrashlyticsInit>& t);

    static bool IsInitialized() { return _isInitialized; }

    static void SetConsent(bool enabled);
    static void SendAdsImpression(const AdsImpressionData& addImpression);
    static void LogException(const std::exception& exception);
    static void SetCrashlyticsDataKey(const std::string& key, const std::string& data);
    static void SetCustomKeyWrapper(const std::string& key, const std::string& data);

    // Back to a fresh launch (tests).
    static void Reset() { _isInitialized = false; }

protected:
    void Start() override;

private:
    static inline bool _isInitialized = false;
};

} // namespace Brindlemoss::Services
