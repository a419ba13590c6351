#include "engine/platform/Resources.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/scene/SceneFile.h"

namespace Engine
{

namespace
{

struct ResourceState
{
    std::mutex Mutex;
    std::filesystem::path Root;
    std::map<std::string, std::shared_ptr<const SceneAsset>, std::less<>> Templates;
    std::vector<Resources::TextSource> Sources;
};

ResourceState& State()
{
    static ResourceState state;
    return state;
}

std::filesystem::path DefaultRoot()
{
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

std::shared_ptr<const SceneAsset> ParseReporting(const std::string& text, const std::string& label)
{
    std::string error;
    auto asset = ParseSceneText(text, label, &error);
    if (!asset)
    {
        Log::Error(error);
    }
    return asset;
}

} // namespace

std::filesystem::path Resources::AssetsRoot()
{
    std::lock_guard lock(State().Mutex);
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
    State().Templates.clear();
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

std::shared_ptr<const SceneAsset> Resources::LoadTemplate(std::string_view name)
{
    ResourceState& state = State();
    {
        std::lock_guard lock(state.Mutex);
        if (auto it = state.Templates.find(name); it != state.Templates.end())
        {
            return it->second;
        }
    }
    const std::string relative = "templates/" + std::string(name) + ".json";
    std::shared_ptr<const SceneAsset> asset;
    if (auto text = LoadText(relative))
    {
        asset = ParseReporting(*text, relative);
    }
    else
    {
        Log::Error("template '" + std::string(name) + "' not found (looked for " + relative + ")");
    }
    // Failures are cached too, so a missing template is reported once.
    std::lock_guard lock(state.Mutex);
    state.Templates.emplace(std::string(name), asset);
    return asset;
}

std::shared_ptr<const SceneAsset> Resources::ReadSceneUncached(std::string_view name)
{
    const std::string relative = "scenes/" + std::string(name) + ".json";
    auto text = LoadText(relative);
    if (!text)
    {
        Log::Error("scene '" + std::string(name) + "' not found (looked for " + relative + ")");
        return nullptr;
    }
    return ParseReporting(*text, relative);
}

std::shared_ptr<const SceneAsset> Resources::LoadScene(std::string_view name)
{
    return ReadSceneUncached(name);
}

void Resources::AddTextSource(TextSource source)
{
    std::lock_guard lock(State().Mutex);
    State().Sources.push_back(std::move(source));
}

void Resources::ClearCache()
{
    std::lock_guard lock(State().Mutex);
    State().Templates.clear();
}

} // namespace Engine
