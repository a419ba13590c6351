/*
 * Keeps component types in a table by name and uses it to turn a name into a call on an object.
 * InvokeBindings resolves a binding's target and passes the method name to SendEvent, which looks
 * up the type of each component and calls the handler it registered. HasHandler does the same
 * lookup without calling anything.
 */
#include "engine/scene/TypeRegistry.h"

#include "engine/platform/Log.h"

namespace Engine
{

const FieldInfo* ComponentType::FindField(std::string_view name) const
{
    for (const FieldInfo& field : Fields)
    {
        if (field.Name == name)
        {
            return &field;
        }
    }
    return nullptr;
}

const EventInfo* ComponentType::FindEvent(std::string_view name) const
{
    for (const EventInfo& event : Events)
    {
        if (event.Name == name)
        {
            return &event;
        }
    }
    return nullptr;
}

int SendEvent(GameObject& object, std::string_view name, const EventArgument& argument)
{
    int called = 0;
    for (size_t i = 0; i < object.ComponentCount(); ++i)
    {
        // A component whose type is not registered, or registered no such handler, is skipped and
        // not counted.
        Component& c = object.ComponentAt(i);
        const ComponentType* type = TypeRegistry::Get().Find(c.TypeName());
        const EventInfo* event = type ? type->FindEvent(name) : nullptr;
        if (!event)
        {
            continue;
        }
        // Counted before the call, so a handler that throws still counts and InvokeBindings does
        // not report it as missing.
        ++called;
        try
        {
            event->Call(c, argument);
        }
        catch (const std::exception& e)
        {
            Log::Exception(e);
        }
    }
    return called;
}

TypeRegistry& TypeRegistry::Get()
{
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(ComponentType type)
{
    // Copied first, because the next line moves type, its Name included, into the map.
    const std::string name = type.Name;
    // A name registered again has its entry overwritten in place, so FieldInfo and EventInfo
    // pointers taken from the old entry go stale; the generation tells their holders.
    _types.insert_or_assign(name, std::move(type));
    ++_generation;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const
{
    auto it = _types.find(name);
    return it == _types.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::Names() const
{
    std::vector<std::string> names;
    // The map is ordered by key, so the names come out sorted.
    for (const auto& [name, type] : _types)
    {
        names.push_back(name);
    }
    return names;
}

} // namespace Engine

#include "engine/scene/EventBinding.h"

namespace Engine
{

bool HasHandler(const GameObject& target, std::string_view method)
{
    for (size_t i = 0; i < target.ComponentCount(); ++i)
    {
        const ComponentType* type = TypeRegistry::Get().Find(target.ComponentAt(i).TypeName());
        if (type && type->FindEvent(method))
        {
            return true;
        }
    }
    return false;
}

void InvokeBindings(const std::vector<EventBinding>& bindings, const char* owner)
{
    for (const EventBinding& binding : bindings)
    {
        GameObject* target = binding.Target.Get();
        if (!target)
        {
            Log::Warning(std::string(owner) + ": binding to '" + binding.Method + "' has no target object");
            continue;
        }
        if (SendEvent(*target, binding.Method, binding.Argument) == 0)
        {
            Log::Warning(std::string(owner) + ": no handler '" + binding.Method + "' on '" + target->Path() + "'");
        }
    }
}

} // namespace Engine
