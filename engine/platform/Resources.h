#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine
{

// Data the game loads by name from the assets folder: text from files, or from a registered generator such
// as the level builder where no file has it. Scenes and templates are read through this (SceneAssets).
class Resources
{
public:
    static std::filesystem::path AssetsRoot();
    static void SetAssetsRoot(std::filesystem::path root);

    // Text of a file below the assets root ("localization/localization_english.json"), or of a generated
    // resource of that path when no file has it.
    static std::optional<std::string> LoadText(std::string_view relativePath);
    // Text of a file below the assets root only, never a generated one.
    static std::optional<std::string> LoadFileText(std::string_view relativePath);

    // A generator asked for paths that have no file ("templates/Level03_forest.json"); returns the text or
    // nothing. The level builder serves level templates and their track animations this way.
    using TextSource = std::function<std::optional<std::string>(std::string_view relativePath)>;
    static void AddTextSource(TextSource source);
    // Drops what was parsed from the loaded texts (the template cache): the next load reads them again.
    static void ClearCache();
    // Changes whenever cached parses must be dropped (ClearCache, a new assets root).
    static uint64_t CacheGeneration();
};

} // namespace Engine
