/*
 * Turns template and scene names into parsed scene assets. A template is looked for in the cache,
 * then as a file, then from the registered makers, then in the remaining text sources, and the
 * outcome, good or bad, is cached. Scenes bypass that cache: each read loads the text again and
 * reuses a parse begun by Prefetch only when the two texts are equal. The cache and the prefetch
 * slot have a mutex each, held for lookups and swaps but not while parsing or waiting for a parse.
 */
#include "engine/scene/SceneAssets.h"

#include "engine/platform/Background.h"
#include "engine/platform/GameFiles.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <future>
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
    // A null value is a remembered failure, not an absent entry. The transparent std::less<> lets
    // find take a string_view without building a string.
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
    // The bound is <= so that a trailing slash is caught: "track/" leaves start at 6, equal to the
    // size, and the empty last part is refused. "track/Cube" gives "track" and "Cube", then start
    // is 11, past the size of 10, and the loop ends.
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
    // Makers run on a copy of the list with the mutex free; the mutex is not recursive, so a maker
    // that loaded a template itself would otherwise deadlock.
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

// A scene read and parsed ahead of its load: the text it was made from, and the parse or what was wrong with it.
struct PrefetchedScene
{
    std::optional<std::string> Text;
    std::shared_ptr<const SceneAsset> Asset;
    std::string Error;
};

struct PrefetchSlot
{
    std::mutex Mutex;
    std::string Name;
    std::future<PrefetchedScene> Parse;
};

PrefetchSlot& Prefetched()
{
    static PrefetchSlot prefetch;
    return prefetch;
}

bool IsSceneName(std::string_view name)
{
    // Stricter than a template name: no folders at all, and no leading dot, which also rules out
    // "..".
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos && name.front() != '.';
}

std::string ScenePath(std::string_view name)
{
    return "scenes/" + std::string(name) + ".json";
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
            // A cached failure is noted again at every request, though its error was logged only
            // by the load that failed.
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
    // The mutex was free during the load, so another thread may have stored this name meanwhile;
    // emplace then keeps the earlier entry, and this caller still gets its own parse.
    cache.Templates.emplace(std::string(name), asset);
    return asset;
}

void SceneAssets::Forget(std::string_view name)
{
    std::shared_ptr<const SceneAsset> forgotten;
    {
        TemplateCache& cache = Cache();
        std::lock_guard lock(cache.Mutex);
        if (auto it = cache.Templates.find(name); it != cache.Templates.end())
        {
            // Moved out so that erasing under the lock frees no parse; Release deals with it once
            // the mutex is free. Forgetting a cached failure makes the next load try again.
            forgotten = std::move(it->second);
            cache.Templates.erase(it);
        }
    }
    Release(std::move(forgotten));
}

void SceneAssets::Release(std::shared_ptr<const SceneAsset> asset)
{
    if (!asset || asset.use_count() > 1)
    {
        return;
    }
    static std::mutex mutex;
    static std::future<void> freeing;
    // Declared ahead of the lock, so it is destroyed after the mutex is released; if that
    // destructor has to wait for the earlier job, it does so without holding the mutex.
    std::future<void> previous;
    std::lock_guard lock(mutex);
    previous = std::move(freeing);
    // The reset inside the job makes the parse die on the worker, not wherever the job object
    // itself is destroyed.
    freeing = RunInBackground([parse = std::move(asset)]() mutable { parse.reset(); });
}

std::shared_ptr<const SceneAsset> SceneAssets::ReadSceneUncached(std::string_view name)
{
    if (!IsSceneName(name))
    {
        Log::Error("scene '" + ClipText(name) + "' is not a plain scene name; not loaded");
        return nullptr;
    }
    std::future<PrefetchedScene> ahead;
    {
        PrefetchSlot& prefetch = Prefetched();
        std::lock_guard lock(prefetch.Mutex);
        if (prefetch.Parse.valid() && prefetch.Name == name)
        {
            // Taking the future empties the slot, so one prefetch serves at most one read.
            ahead = std::move(prefetch.Parse);
            prefetch.Name.clear();
        }
    }
    const std::string relative = ScenePath(name);
    auto text = Resources::LoadText(relative);
    if (!text)
    {
        Log::Error("scene '" + std::string(name) + "' not found (looked for " + relative + ")");
        return nullptr;
    }
    if (ahead.valid())
    {
        PrefetchedScene made = ahead.get();
        // A file changed since the prefetch, or one that could not be read then, fails this test
        // and is parsed afresh below.
        if (made.Text && *made.Text == *text)
        {
            if (!made.Asset)
            {
                // The worker only stored its error; it is logged here, when the scene is really
                // asked for.
                Log::Error(made.Error);
            }
            return std::move(made.Asset);
        }
    }
    return ParseReporting(*text, relative);
}

void SceneAssets::Prefetch(std::string name)
{
    if (!IsSceneName(name))
    {
        return;
    }
    // The text is read here, so that what is parsed is what the file holds now; the parse is the long part.
    PrefetchedScene read;
    read.Text = Resources::LoadText(ScenePath(name));
    // The name is copied into the job because the original is moved into the slot below.
    std::future<PrefetchedScene> parse = RunInBackground([made = std::move(read), name]() mutable {
        if (made.Text)
        {
            made.Asset = ParseSceneText(*made.Text, ScenePath(name), &made.Error);
        }
        return std::move(made);
    });
    // Outlives the lock, as in Release, so letting go of the replaced parse does not block others
    // from the slot.
    std::future<PrefetchedScene> replaced;
    PrefetchSlot& prefetch = Prefetched();
    std::lock_guard lock(prefetch.Mutex);
    replaced = std::move(prefetch.Parse);
    prefetch.Name = std::move(name);
    prefetch.Parse = std::move(parse);
}

void SceneAssets::DropPrefetch()
{
    std::future<PrefetchedScene> dropped;
    {
        PrefetchSlot& prefetch = Prefetched();
        std::lock_guard lock(prefetch.Mutex);
        dropped = std::move(prefetch.Parse);
        prefetch.Name.clear();
    }
    // Waiting is allowed only on a valid future; the slot is empty when nothing was prefetched or
    // a load took it.
    if (dropped.valid())
    {
        dropped.wait();
    }
}

std::shared_ptr<const SceneAsset> SceneAssets::LoadScene(std::string_view name)
{
    return ReadSceneUncached(name);
}

} // namespace Engine
