#include "engine/scene/SceneAssets.h"

#include "engine/platform/GameFiles.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Engine
{

namespace
{

struct TemplateCache
{
    std::mutex Mutex;
    uint64_t Generation = 0;
    std::map<std::string, std::shared_ptr<const SceneAsset>, std::less<>> Templates;
    std::vector<SceneAssets::TemplateMaker> Makers;

    // Drops the parses of an older generation of texts; call with Mutex held.
    void Refresh()
    {
        const uint64_t current = Resources::CacheGeneration();
        if (current != Generation)
        {
            Templates.clear();
            Generation = current;
        }
    }
};

TemplateCache& Cache()
{
    static TemplateCache cache;
    return cache;
}

// Templates live in folders under templates/ ("track/Cube"); a name never climbs out of it.
bool IsTemplateName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
    {
        return false;
    }
    size_t start = 0;
    while (start <= name.size())
    {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
        {
            return false;
        }
        start = end + 1;
    }
    return true;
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

// The first document a maker gives for the template name.
std::optional<nlohmann::json> Made(std::string_view name)
{
    std::vector<SceneAssets::TemplateMaker> makers;
    {
        std::lock_guard lock(Cache().Mutex);
        makers = Cache().Makers;
    }
    for (const auto& maker : makers)
    {
        if (auto document = maker(name))
        {
            return document;
        }
    }
    return std::nullopt;
}

} // namespace

void SceneAssets::AddTemplateMaker(TemplateMaker maker)
{
    std::lock_guard lock(Cache().Mutex);
    Cache().Makers.push_back(std::move(maker));
}

std::shared_ptr<const SceneAsset> SceneAssets::LoadTemplate(std::string_view name)
{
    TemplateCache& cache = Cache();
    {
        std::lock_guard lock(cache.Mutex);
        cache.Refresh();
        if (auto it = cache.Templates.find(name); it != cache.Templates.end())
        {
            if (!it->second)
            {
                GameFiles::NoteUnloadable("template '" + ClipText(name) + "' could not be loaded");
            }
            return it->second;
        }
    }
    const std::string relative = "templates/" + std::string(name) + ".json";
    std::shared_ptr<const SceneAsset> asset;
    if (!IsTemplateName(name))
    {
        Log::Error("template '" + ClipText(name) + "' is not a template name inside templates/; not loaded");
    }
    else if (auto text = Resources::LoadFileText(relative))
    {
        asset = ParseReporting(*text, relative);
    }
    else if (std::optional<nlohmann::json> document = Made(name))
    {
        std::string error;
        asset = SceneFromDocument(std::move(*document), relative, &error);
        if (!asset)
        {
            Log::Error(error);
        }
    }
    else if (auto text = Resources::LoadText(relative))
    {
        asset = ParseReporting(*text, relative);
    }
    else
    {
        Log::Error("template '" + std::string(name) + "' not found (looked for " + relative + ")");
    }
    if (!asset)
    {
        GameFiles::NoteUnloadable("template '" + ClipText(name) + "' could not be loaded");
    }
    // Failures are cached too, so a missing template is reported once.
    std::lock_guard lock(cache.Mutex);
    cache.Refresh();
    cache.Templates.emplace(std::string(name), asset);
    return asset;
}

void SceneAssets::Forget(std::string_view name)
{
    TemplateCache& cache = Cache();
    std::lock_guard lock(cache.Mutex);
    if (auto it = cache.Templates.find(name); it != cache.Templates.end())
    {
        cache.Templates.erase(it);
    }
}

std::shared_ptr<const SceneAsset> SceneAssets::ReadSceneUncached(std::string_view name)
{
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.front() == '.')
    {
        Log::Error("scene '" + ClipText(name) + "' is not a plain scene name; not loaded");
        return nullptr;
    }
    const std::string relative = "scenes/" + std::string(name) + ".json";
    auto text = Resources::LoadText(relative);
    if (!text)
    {
        Log::Error("scene '" + std::string(name) + "' not found (looked for " + relative + ")");
        return nullptr;
    }
    return ParseReporting(*text, relative);
}

std::shared_ptr<const SceneAsset> SceneAssets::LoadScene(std::string_view name)
{
    return ReadSceneUncached(name);
}

} // namespace Engine
