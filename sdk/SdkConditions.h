#pragma once

#include <filesystem>
#include <string>

namespace Sdk
{

// How the outside world behaves for the stand-ins, read from DATA_DIR/sdk.json; every field is optional. The one
// reader of that file: the game-analytics service and the ad network both take their part from here.
struct SdkConditions
{
    struct AdsConditions
    {
        double LoadSeconds = 1.0;              // "load_seconds": how long a load takes
        double FailureRate = 0.0;              // "failure_rate": share of loads that fail, 0..1
        double VideoSeconds = 15.0;            // "video_seconds": length of a rewarded video
        double InterstitialCloseSeconds = 3.0; // "interstitial_close_seconds": when the close button appears
        double InitializeSeconds = 0.5;        // "initialize_seconds": until the network reports itself ready
        double LostCloseRate = 0.0;            // "lost_close_rate": share of closed ads whose close is never reported
    };

    // "network": "offline" makes remote configuration never arrive and every ad load fail.
    bool Online = true;
    // "remote_config_seconds": delay before the remote configuration arrives.
    double RemoteConfigSeconds = 0.5;
    AdsConditions Ads;

    // Reads dataDir/sdk.json. A file that is not a regular file of a sane size, malformed JSON or a root that is not
    // an object is one error line naming it, and every default holds; a field of the wrong kind or out of its range
    // is one error line naming it, and its own default holds. Read again in the same launch (each service reads
    // it when it starts), the same file gives the same answer without saying it twice.
    static SdkConditions Load(const std::filesystem::path& dataDir);
    // Reads the text of an sdk.json; label names it in the error lines.
    static SdkConditions Parse(const std::string& text, const std::string& label);
    // Forgets what Load read (a new launch in the same process).
    static void ForgetLoaded();
};

} // namespace Sdk
