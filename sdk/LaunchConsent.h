#pragma once

namespace Sdk
{

// Whether this launch's consent check has passed: the consent the player gave is the one the game asks for, or
// the player has just accepted. Until then no stand-in records anything, whatever its own switch, kept on the
// device from an earlier launch, says: the crash reporter writes no key, event or report, the revenue service
// starts no session. A withdrawal later in the launch switches the services off through their own switches.
class LaunchConsent
{
public:
    static bool Passed();
    // The game's consent check passed; the services that were holding back begin as their switches say.
    static void Pass();
    // A new launch in the same process (tests): nothing passed yet.
    static void Reset();
};

} // namespace Sdk
