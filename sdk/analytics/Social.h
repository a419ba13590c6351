#pragma once

#include <filesystem>
#include <functional>

namespace Sdk
{

// Stand-in for the social service, writing DATA_DIR/analytics/social.jsonl. Its initialisation takes a
// moment and answers on the main thread; app activations are recorded once it is up.
class Social
{
public:
    static constexpr double INIT_SECONDS = 0.2;

    static void Init(const std::filesystem::path& dataDir, std::function<void()> onInitComplete);
    static void Shutdown();
    static bool IsInitialized();
    static void ActivateApp();
};

} // namespace Sdk
