#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace Engine
{

class SceneAsset;

// Templates (templates/<name>.json or a registered generator such as the level builder) and scenes
// (scenes/<name>.json), read through Resources and parsed. Parsed templates are cached until
// Resources::ClearCache; a missing or malformed one is reported once per name.
class SceneAssets
{
public:
    static std::shared_ptr<const SceneAsset> LoadTemplate(std::string_view name);

    // A generator of templates that no file holds (the level builder): the document of the named template, or
    // nothing. Asked where Resources would ask its text sources, so a file of that name still wins; what it
    // makes is used as made, never written out as text to be parsed again. When every maker gives nothing, the
    // text sources are asked as before.
    using TemplateMaker = std::function<std::optional<nlohmann::json>(std::string_view name)>;
    static void AddTemplateMaker(TemplateMaker maker);
    // Drops the cached parse of one template (objects built from it keep what they share); the next load
    // reads it again.
    static void Forget(std::string_view name);
    // Lets go of a parse: one that is no one else's is freed on a worker thread (a big parse takes a millisecond or
    // so to free, which nothing needs to wait for). One at a time, each waiting for the one before; the last is
    // waited for as the program ends.
    static void Release(std::shared_ptr<const SceneAsset> asset);
    static std::shared_ptr<const SceneAsset> LoadScene(std::string_view name);
    // Reads and parses a scene without touching the cache (safe on a worker thread).
    static std::shared_ptr<const SceneAsset> ReadSceneUncached(std::string_view name);

    // Reads a scene and parses it on a worker thread ahead of its load, for a program that knows which scene comes
    // next while it is busy with other things: the next ReadSceneUncached of that name takes this parse (waiting
    // for it if need be) when the file still holds the text read now, and reads the file as usual when not.
    // Nothing is reported until then. One scene at a time: a second prefetch takes the place of the first.
    static void Prefetch(std::string name);
    // Waits for a prefetch that no load took and drops it (a run that ends before the scene is loaded).
    static void DropPrefetch();
};

} // namespace Engine
