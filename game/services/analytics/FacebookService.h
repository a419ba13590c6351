#pragma once

namespace Brindlemoss::Services
{

// The social sink: the service is started once and the app activated when it is up.
class FacebookService
{
public:
    static void InitializeService();
    static void InitCallback();

    static bool IsInitialized() { return _isInitialized; }

    // Back to a fresh launch (tests).
    static void Reset() { _isInitialized = false; }

private:
    static inline bool _isInitialized = false;
};

} // namespace Brindlemoss::Services
