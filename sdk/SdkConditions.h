#pragma once

#include <filesystem>

namespace Sdk
{

// How the outside world behaves for the stand-ins, read from DATA_DIR/sdk.json; every field is optional.
struct SdkConditions
{
    struct AdsConditions
    {
        double LoadSeconds = 1.0;
        double FailureRate = 0.0;
        double VideoSeconds = 15.0;
        double InterstitialCloseSeconds = 3.0;
    };

    // "network": "offline" makes remote configuration never arrive and every ad load fail.
    bool Online = true;
    // Delay before the remote configuration arrives.
    double RemoteConfigSeconds = 0.5;
    AdsConditions Ads;

    // A malformed file, or a field of the wrong kind, is one error line naming it; the defaults hold.
    static SdkConditions Load(const std::filesystem::path& dataDir);
};

} // namespace Sdk
