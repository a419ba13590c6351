#pragma once

#include <filesystem>
#include <string>

namespace Sdk
{

// Stand-in for the attribution service, writing DATA_DIR/analytics/attribution.jsonl. It starts only with
// a well-formed API key (32 upper-case letters and digits); the key is never written or logged. Connects
// (session starts) are sent while the user is opted in, the service's default.
class Attribution
{
public:
    // Starts the service for apiKey; false (one error line, without the key) when the key is malformed.
    static bool Initialize(const std::filesystem::path& dataDir, const std::string& apiKey);
    static void Shutdown();
    static bool IsInitialized();
    static bool IsWellFormedKey(const std::string& apiKey);

    static void AppendAppSubversion(int subversion);
    static void Connect();
    static void OptIn();
    static void OptOut();
    static bool OptedIn();
};

} // namespace Sdk
