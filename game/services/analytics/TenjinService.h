#pragma once

namespace Brindlemoss::Services
{

// The attribution sink: started by the bootstrap with the build's key, the player's cohort number as app
// subversion, a connect (session start) at start and at every return from the background, and consent.
class TenjinService
{
public:
    static void Initialize();
    // Brings up the service for the build's key; false when the key is missing or malformed.
    static bool GetInstance();
    static void Connect();
    static void SetConsent(bool value);
    static void OnApplicationResume();

    static bool IsInitialized() { return _isInitialized; }

    // Back to a fresh launch (tests).
    static void Reset() { _isInitialized = false; }

private:
    static inline bool _isInitialized = false;
};

} // namespace Brindlemoss::Services
