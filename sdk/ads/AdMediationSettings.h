#pragma once

#include <filesystem>

namespace Sdk
{

// How the ad network behaves, as DATA_DIR/sdk.json describes the outside world ("network" and the "ads"
// object), read by SdkConditions. Every field is optional; a malformed file is one error line naming it, and the
// defaults hold; a field of the wrong kind or out of range is one line, and its default holds.
struct AdMediationSettings
{
    bool Online = true;                    // "network": "offline" makes every load fail
    double InitializeSeconds = 0.5;        // "initialize_seconds": until the network reports itself ready
    double LoadSeconds = 1.0;              // "load_seconds": how long a load takes
    double FailureRate = 0.0;              // "failure_rate": share of loads that fail, 0..1
    double VideoSeconds = 15.0;            // "video_seconds": length of a rewarded video
    double InterstitialCloseSeconds = 3.0; // "interstitial_close_seconds": when the close button appears
    double LostCloseRate = 0.0;            // "lost_close_rate": share of closed ads whose close is never reported

    static AdMediationSettings Load(const std::filesystem::path& dataDir);
    // Reads the text of an sdk.json; `label` names it in the error lines.
    static AdMediationSettings Parse(const std::string& text, const std::string& label);
};

} // namespace Sdk
