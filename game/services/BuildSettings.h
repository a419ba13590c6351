#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Brindlemoss::Services
{

// The build's settings (service keys, addresses): the defaults shipped in assets/data/settings.json, each
// replaced by DATA_DIR/settings.json where that file names it. Values are texts; a malformed file is one
// error line naming it and the other source holds. Keys read here are secrets: never log their values.
class BuildSettings
{
public:
    static constexpr const char* ATTRIBUTION_API_KEY = "attribution_api_key";
    static constexpr const char* PRIVACY_URL = "privacy_url";
    // Ad unit names, one of each kind; where none is set the ads driver's own lists stand.
    static constexpr const char* AD_UNIT_INTERSTITIAL = "ad_unit_interstitial";
    static constexpr const char* AD_UNIT_REWARDED = "ad_unit_rewarded";
    static constexpr const char* AD_UNIT_BANNER = "ad_unit_banner";

    // The setting, or nothing when neither source has it (read on first use from the program's data dir).
    static std::optional<std::string> Get(const std::string& key);
    // Reads both sources again (tests, a data dir chosen after the first read).
    static void Load(const std::filesystem::path& dataDir);
    static void Reset();

private:
    static inline bool _loaded = false;
    static inline std::map<std::string, std::string> _values;
};

} // namespace Brindlemoss::Services
