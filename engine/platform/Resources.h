#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine
{

class SceneAsset;

// Data the game loads by name from the assets folder: text, templates (templates/<name>.json or a
// registered generator such as the level builder) and scenes (scenes/<name>.json).
// Parsed templates are cached; a missing or malformed one is reported once per name.
class Resources
{
public:
    static std::filesystem::path AssetsRoot();
    static void SetAssetsRoot(std::filesystem::path root);

    // Text of a file below the assets root ("localization/localization_english.json"), or of a generated
    // resource of that path when no file has it.
    static std::optional<std::string> LoadText(std::string_view relativePath);

    static std::shared_ptr<const SceneAsset> LoadTemplate(std::string_view name);
    static std::shared_ptr<const SceneAsset> LoadScene(std::string_view name);
    // Reads and parses a scene without touching the cache (safe on a worker thread).
    static std::shared_ptr<const SceneAsset> ReadSceneUncached(std::string_view name);

    // A generator asked for paths that have no file ("templates/Level03_forest.json"); returns the text or
    // nothing. The level builder serves level templates and their track animations this way.
    using TextSource = std::function<std::optional<std::string>(std::string_view relativePath)>;
    static void AddTextSource(TextSource source);
    static void ClearCache();
};

} // namespace Engine
