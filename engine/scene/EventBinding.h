#pragma once

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{

// A scene-made connection: calls the named handler on the components of the target object (the way
// buttons and helpers are bound in scene files: {"target": "Canvas/Gui", "method": "StartGame"}).
struct EventBinding
{
    Handle<GameObject> Target;
    std::string Method;
    EventArgument Argument;

    static void Reflect(StructFields<EventBinding>& f)
    {
        f.Field("target", &EventBinding::Target).Field("method", &EventBinding::Method);
    }
};

// Invokes every binding; a binding whose target is gone or has no such handler is reported.
void InvokeBindings(const std::vector<EventBinding>& bindings, const char* owner);

} // namespace Engine
