#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class GameObject;
class Runtime;
class Scene;

// A parsed scene or template file (JSON, comments allowed), ready to be built any number of times.
//
// A file holds one object (a template) or {"objects": [...]} (a scene). An object:
//   {"name": "Gate", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 0, 0] (Euler degrees), "scale": [1, 1, 1] or 1,
//    "components": [{"type": "BoxCollider", "size": [4, 0.5, 200], "isTrigger": false}, ...],
//    "children": [...]}
// or an instance of another template: {"template": "Cube", "name": ..., "position": ...,
//    "components": [...]} where each listed component sets fields on the template's component of that
//    type (or adds one). A reference to another object is its path from the file's roots, first name
//    being a root's ("Level/Track/Gate"); a reference to a component names the object that carries it.
class SceneAsset
{
public:
    struct Impl;

    explicit SceneAsset(std::unique_ptr<Impl> impl);
    ~SceneAsset();

    // The file name used in messages.
    const std::string& Label() const;
    const Impl& Data() const { return *_impl; }

private:
    std::unique_ptr<Impl> _impl;
};

// Parses text; on a syntax error returns nullptr and sets error to "<label>:<line>:<column>: <what>". A text
// nested deeper than CheckJsonDepth allows is refused with that as its error.
std::shared_ptr<const SceneAsset> ParseSceneText(std::string_view text, std::string label, std::string* error);
// From this size on a text's depth is checked on a worker thread while it is parsed.
inline constexpr size_t DEPTH_CHECKED_BESIDE_BYTES = 256 * 1024;
// The same from a document made in memory, as ParseSceneText would read its text; a root of the wrong shape
// gives nullptr and sets error to "<label>: <what>".
std::shared_ptr<const SceneAsset> SceneFromDocument(nlohmann::json root, std::string label, std::string* error);

// Builds the file's objects under parent (or as roots of scene when parent is null), sets their fields,
// resolves references, then wakes them. Each unknown component, unknown field, bad value or missing
// path is logged as one error line naming the file, the object and the field, and skipped.
// Returns the built root objects.
std::vector<GameObject*> BuildSceneAsset(const SceneAsset& asset, Runtime& runtime, Scene* scene,
                                         GameObject* parent, std::vector<std::string>* errors = nullptr);

// Builds the named template under parent (or as a root of the active scene); its root, or nullptr
// (reported) when the template is missing or malformed.
GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr);

} // namespace Engine

namespace Engine
{

class FieldValue;

// Reads the JSON text of a data file and hands its root value to read; a syntax error or a FieldError from
// read is one error line naming the label (and line:column, or the field), and gives false.
bool ReadDataText(std::string_view text, const std::string& label, const std::function<void(const FieldValue&)>& read);

} // namespace Engine
