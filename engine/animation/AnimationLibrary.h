#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine
{

// Loads animation assets by name from animations/<name>.json (a file below the assets root, or text a
// generator serves for that path through Resources), parses each once and shares it. A missing or malformed
// asset is one error line, logged the first time its name is asked for; later requests get nullptr quietly.
//
// A controller file:
//   {"triggers": ["Reset"],                       // optional; triggers named by transitions are added
//    "clips": {"Bounce": {clip}},                 // optional clips that states of this file name
//    "layers": [{"name": "Base", "default": "Idle",  // default: the first state
//                "states": [{"name": "Idle", "clip": "Idle"},    // a clip of this file, or animations/Idle.json
//                           {"name": "Jump", "clip": {clip}, "speed": 1.5, "exit": {"to": "Idle", "time": 1}}],
//                "transitions": [{"trigger": "Reset", "from": "any", "to": "Idle"}]}]}
// A clip (a file of its own, or inline as above):
//   {"length": 0.5, "loop": false,                // length defaults to the last key or event time
//    "curves": [{"path": "Ball", "property": "localPosition.y", "keys": [[0, 0, 0, 4], [0.5, 1, 0, 0]]}],
//    "events": [{"time": 0.5, "function": "ContinueJumping", "float": 1, "int": 2, "string": "x"}]}
// Comments are allowed; unknown keys are errors, so a misspelt key never goes unnoticed.
class AnimationLibrary
{
public:
    // The controller animations/<name>.json, or nullptr.
    static std::shared_ptr<const AnimatorController> LoadController(std::string_view name);
    // The clip animations/<name>.json, or nullptr.
    static std::shared_ptr<const AnimationClip> LoadClip(std::string_view name);

    // Parses a controller; on failure returns nullptr and sets error to one line naming label and the fault
    // ("<label>:<line>:<column>: ..." for JSON syntax). Clips named by states load through LoadClip.
    static std::shared_ptr<const AnimatorController> ParseController(std::string_view text, std::string name,
                                                                     std::string label, std::string* error);
    // Parses a clip file, as ParseController does.
    static std::shared_ptr<const AnimationClip> ParseClip(std::string_view text, std::string name, std::string label,
                                                          std::string* error);

    // Forgets one loaded controller (animators that play it keep it); the next request reads it again.
    static void ForgetController(std::string_view name);
    // Forgets every loaded asset, so the next request reads the file again (tests; a changed assets root).
    static void ClearCache();
};

} // namespace Engine
