#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class GameObject;

// Writes one animated value to an object.
using PropertySetter = std::function<void(GameObject&, float)>;
// Whether the object already holds the value: writing it would change nothing and run nothing. False whenever
// the setter would do anything at all (a warning included).
using PropertyHolds = std::function<bool(GameObject&, float)>;

// Where an object keeps what a holds test compares, when that is one place: a number equal to the value, or a flag
// equal to value >= 0.5. Neither when the test reads more than one place, or none (it then fails).
struct HeldPlace
{
    const float* Number = nullptr;
    const bool* Flag = nullptr;
};

// The place of a property's holds test on an object; it stays the place while the object keeps the components it
// has (GameObject::ComponentsVersion).
using PropertyHeldAt = HeldPlace (*)(GameObject&);

// The transform channels and the active flag are written by the clip sampler itself, so a clip moving x, y
// and z sets the position once; every other property goes through its registered setter.
enum class PropertyKind : uint8_t
{
    PositionX,
    PositionY,
    PositionZ,
    EulerX,
    EulerY,
    EulerZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    Active,
    Custom,
};

// What a clip's curve drives, resolved once when the clip is loaded.
struct PropertyTarget
{
    PropertyKind Kind = PropertyKind::Custom;
    // Set for Custom properties; stays valid for the life of the program (a new registration under the same
    // name replaces the function it points to).
    const PropertySetter* Setter = nullptr;
    // Set for Custom properties too, valid as long; empty when the property was registered without one.
    const PropertyHolds* Holds = nullptr;
    // Likewise; null when the property was registered without one.
    const PropertyHeldAt* HeldAt = nullptr;
};

// The names animation clips may animate. Built in: "localPosition.x/y/z", "localEulerAngles.x/y/z" (also
// written "localRotation.x/y/z", as Euler degrees), "localScale.x/y/z" and "active" (value >= 0.5 is active).
// Modules add theirs ("alpha", "fill", ...) at start-up, before any clip that uses them is loaded: a clip
// naming an unregistered property fails to load.
class AnimationProperties
{
public:
    // Adds or replaces the property `name` (main thread only). holds, when given, lets a clip that would write
    // what an object already holds pass it by; heldAt, when given with it, tells where holds looks, so that a
    // player can look there directly on later steps.
    static void Register(std::string name, PropertySetter setter, PropertyHolds holds = {},
                         PropertyHeldAt heldAt = nullptr);
    // The property registered under name, or nothing.
    static std::optional<PropertyTarget> Find(std::string_view name);
    // Every property name, built-in ones first.
    static std::vector<std::string> Names();
};

} // namespace Engine
