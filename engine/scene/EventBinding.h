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

// A binding read from a scene or template file is noted for the file's build, which reports one whose target has no
// such handler when the file loads, rather than at every call.
void NoteBindingRead(const EventBinding& binding);

template <>
struct FieldTraits<EventBinding>
{
    static void Read(const FieldValue& v, EventBinding& out)
    {
        StructFields<EventBinding> fields;
        EventBinding::Reflect(fields);
        fields.ReadInto(v, out);
        NoteBindingRead(out);
    }
};

// Whether some component of target registered a handler of that name.
bool HasHandler(const GameObject& target, std::string_view method);

// Invokes every binding; a binding whose target is gone or has no such handler is reported.
void InvokeBindings(const std::vector<EventBinding>& bindings, const char* owner);

} // namespace Engine
