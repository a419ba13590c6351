/*
 * Finds the assets folder and reads text from it, falling back on registered generators when a
 * path has no file. One process-wide state, guarded by a mutex, holds the root, the generators and
 * a generation counter. Texts are not kept here: whoever holds parsed data compares the counter to
 * learn that it is stale.
 */
#include "engine/platform/Resources.h"

#include "engine/platform/DataFile.h"
#include "engine/platform/Log.h"

#include <cstdlib>
#include <mutex>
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
    // The environment variable beats the folder set at build time, which beats a plain relative
    // path.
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

// A file that is there but cannot be used (a directory, a FIFO, far too large) is said once each time it is asked
// for, and reads as nothing: a generated stand-in never covers for a damaged file.
DataFileRead ReadFile(const std::filesystem::path& path)
{
    DataFileRead file = ReadDataFile(path, MAX_ASSET_FILE_BYTES);
    if (file.Result == DataFileRead::Outcome::Refused)
    {
        Log::Error(path.string() + " " + file.Problem + "; it is not read");
    }
    return file;
}

} // namespace

std::filesystem::path Resources::AssetsRoot()
{
    std::lock_guard lock(State().Mutex);
    // An empty root means not chosen yet, so setting an empty path brings the default back at the
    // next call.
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
    DataFileRead file = ReadFile(AssetsRoot() / relativePath);
    return file.Ok() ? std::optional<std::string>(std::move(file.Text)) : std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view relativePath)
{
    DataFileRead file = ReadFile(AssetsRoot() / relativePath);
    // Only a missing file lets the generators answer; any other failure ends here with nothing.
    if (file.Result != DataFileRead::Outcome::Missing)
    {
        return file.Ok() ? std::optional<std::string>(std::move(file.Text)) : std::nullopt;
    }
    std::vector<TextSource> sources;
    {
        std::lock_guard lock(State().Mutex);
        // Copied so that the generators run without the lock: the mutex is not recursive, and a
        // generator that calls back into Resources would deadlock.
        sources = State().Sources;
    }
    for (const auto& source : sources)
    {
        // Generators are asked in the order they were added, and the first with text wins.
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
