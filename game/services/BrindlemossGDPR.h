#pragma once

#include "engine/scene/Handle.h"

#include <optional>

namespace Brindlemoss::Services
{

class BrindlemossGDPRCanvas;

// The player's consent to data processing, kept as the consent version accepted ("gdpr_status") against
// the version required ("gdpr_target", at least the build's 4). Shows the consent screen when they do not
// match, and switches every service's consent on acceptance and withdrawal.
class BrindlemossGDPR
{
public:
    static constexpr const char* GDPR_STATUS_KEY = "gdpr_status";
    static constexpr const char* GDPR_TARGET_KEY = "gdpr_target";
    static constexpr const char* GDPR_CANVAS_PREFAB = "BrindlemossGDPRCanvas";
    static constexpr int GDPR_VERSION_FOR_BUILD = 4;

    static void Initialize();
    // Consent given in this run: read once from the store, then cached for the run.
    static bool GetGDPRStatus();

    static bool IsApplicable() { return true; }

    static bool NeedShowGDPRBtn() { return true; }

    static void ShowGDPR();
    static void AcceptConsent();
    static void WithdrawConsent();
    static void SetupTargetGDPRVersion(int targetVersion);
    // Stores a target of at least the build's version for the next launch; this run's target stays as it is.
    static void StoreTargetGDPRVersionForNextLaunch(int targetVersion);
    // Opens the privacy policy (the build setting "privacy_url"): in the system browser when there is a
    // window, only logged headless; an address that is not http(s) is refused.
    static void OpenPrivacyUrl();

    static int TargetVersion() { return _targetGDPRVersion; }

    // The live consent screen, or nullptr.
    static BrindlemossGDPRCanvas* LiveCanvas();
    // Back to a fresh launch (tests).
    static void Reset();

private:
    static inline int _targetGDPRVersion = GDPR_VERSION_FOR_BUILD;
    static inline std::optional<bool> _gdprStatus;
    static inline Engine::Handle<BrindlemossGDPRCanvas> _brindlemossGdprCanvas;
};

} // namespace Brindlemoss::Services
