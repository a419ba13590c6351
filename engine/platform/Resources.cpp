/*
 * Finds text by relative path: first as a file below the assets root, then by asking the
 * registered sources in the order they were added. One mutex guards the root, the source list and
 * the generation number, and it is released before a file is read or a source is called. No text
 * is kept here; the generation number is the signal for code that keeps parsed copies.
 */
#include "engine/platform/Resources.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace Engine
{

namespace
{

struct ResourceState
{
    std::mutex Mutex;
    std::filesystem::path Root;
    uint64_t Generation = 0;
    std::vector<Resources::TextSource> Sources;
};

ResourceState& State()
{
    static ResourceState state;
    return state;
}

std::filesystem::path DefaultRoot()
{
    // The environment variable wins over the built-in folder, so one build can run against other
    // assets.
    if (const char* env = std::getenv("BRINDLEMOSS_ASSETS"))
    {
        return env;
    }
#ifdef BRINDLEMOSS_ASSETS_DIR
    return BRINDLEMOSS_ASSETS_DIR;
#else
    return "assets";
#endif
}

std::optional<std::string> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::filesystem::path Resources::AssetsRoot()
{
    std::lock_guard lock(State().Mutex);
    // An empty root means none is chosen yet, so setting an empty path brings the default back.
    if (State().Root.empty())
    {
        State().Root = DefaultRoot();
    }
    return State().Root;
}

void Resources::SetAssetsRoot(std::filesystem::path root)
{
    std::lock_guard lock(State().Mutex);
    State().Root = std::move(root);
    ++State().Generation;
}

std::optional<std::string> Resources::LoadFileText(std::string_view relativePath)
{
    return ReadFile(AssetsRoot() / relativePath);
}

std::optional<std::string> Resources::LoadText(std::string_view relativePath)
{
    if (auto text = ReadFile(AssetsRoot() / relativePath))
    {
        return text;
    }
    std::vector<TextSource> sources;
    {
        std::lock_guard lock(State().Mutex);
        // Copied so that sources run with the mutex free: a source that calls LoadText would
        // otherwise lock it twice.
        sources = State().Sources;
    }
    for (const auto& source : sources)
    {
        if (auto text = source(relativePath))
        {
            return text;
        }
    }
    return std::nullopt;
}

void Resources::AddTextSource(TextSource source)
{
    std::lock_guard lock(State().Mutex);
    State().Sources.push_back(std::move(source));
}

void Resources::ClearCache()
{
    std::lock_guard lock(State().Mutex);
    ++State().Generation;
}

uint64_t Resources::CacheGeneration()
{
    std::lock_guard lock(State().Mutex);
    return State().Generation;
}

} // namespace Engine
