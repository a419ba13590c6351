/*
 * Resolves the property names that clips use into targets, looking first in a fixed table of
 * built-in names and then in a map of registered ones. Find hands out pointers into the map's
 * entries, not copies, and Register overwrites an existing entry in place, so targets resolved
 * earlier call the new functions. Nothing here locks the map.
 */
#include "engine/animation/AnimationProperties.h"

#include <cassert>
#include <map>
#include <memory>

namespace Engine
{

namespace
{

struct BuiltIn
{
    const char* Name;
    PropertyKind Kind;
};

// Two names may share a kind: "localEulerAngles.x" and "localRotation.x" both give EulerX.
constexpr BuiltIn BUILT_IN[] = {
    {"localPosition.x", PropertyKind::PositionX},
    {"localPosition.y", PropertyKind::PositionY},
    {"localPosition.z", PropertyKind::PositionZ},
    {"localEulerAngles.x", PropertyKind::EulerX},
    {"localEulerAngles.y", PropertyKind::EulerY},
    {"localEulerAngles.z", PropertyKind::EulerZ},
    {"localRotation.x", PropertyKind::EulerX},
    {"localRotation.y", PropertyKind::EulerY},
    {"localRotation.z", PropertyKind::EulerZ},
    {"localScale.x", PropertyKind::ScaleX},
    {"localScale.y", PropertyKind::ScaleY},
    {"localScale.z", PropertyKind::ScaleZ},
    {"active", PropertyKind::Active},
};

struct CustomProperty
{
    PropertySetter Setter;
    PropertyHolds Holds;
    PropertyHeldAt HeldAt = nullptr;
};

// Properties live behind unique_ptr so that the pointers loaded clips hold survive later registrations.
std::map<std::string, std::unique_ptr<CustomProperty>, std::less<>>& Custom()
{
    // Built on the first call, so registration during static initialization works too; std::less<>
    // lets Find search by string_view without making a string.
    static std::map<std::string, std::unique_ptr<CustomProperty>, std::less<>> custom;
    return custom;
}

} // namespace

void AnimationProperties::Register(std::string name, PropertySetter setter, PropertyHolds holds, PropertyHeldAt heldAt)
{
    assert(setter && "an animation property needs a setter");
    for (const BuiltIn& b : BUILT_IN)
    {
        assert(name != b.Name && "built-in animation properties cannot be replaced");
        // With asserts compiled out, a built-in name is ignored here.
        if (name == b.Name)
        {
            return;
        }
    }
    auto& custom = Custom();
    if (auto it = custom.find(name); it != custom.end())
    {
        // All three are replaced together: registering again without holds or heldAt clears the
        // earlier ones.
        it->second->Setter = std::move(setter);
        it->second->Holds = std::move(holds);
        it->second->HeldAt = heldAt;
        return;
    }
    custom.emplace(std::move(name),
                   std::make_unique<CustomProperty>(CustomProperty{std::move(setter), std::move(holds), heldAt}));
}

std::optional<PropertyTarget> AnimationProperties::Find(std::string_view name)
{
    for (const BuiltIn& b : BUILT_IN)
    {
        if (name == b.Name)
        {
            return PropertyTarget{b.Kind, nullptr};
        }
    }
    auto& custom = Custom();
    if (auto it = custom.find(name); it != custom.end())
    {
        // These addresses are non-null even when holds or heldAt was omitted; test what they point
        // to.
        return PropertyTarget{PropertyKind::Custom, &it->second->Setter, &it->second->Holds, &it->second->HeldAt};
    }
    return std::nullopt;
}

std::vector<std::string> AnimationProperties::Names()
{
    std::vector<std::string> names;
    for (const BuiltIn& b : BUILT_IN)
    {
        names.emplace_back(b.Name);
    }
    // Registered names follow in the map's sorted order, not in order of registration.
    for (const auto& [name, property] : Custom())
    {
        names.push_back(name);
    }
    return names;
}

} // namespace Engine
