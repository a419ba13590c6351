#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

namespace Engine
{

class GameObject;
struct BuildContext;

// A value that a scene file could not give as a field needs it; the loader adds file, object and field.
class FieldError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A read-only view of one value in a scene or template file, met while building it. Every accessor
// throws FieldError with "expected ..., got ..." when the value has another shape.
class FieldValue
{
public:
    FieldValue(const void* node, const BuildContext* context)
        : _node(node)
        , _context(context)
    {
    }

    bool IsNull() const;
    bool IsArray() const;
    bool IsObject() const;
    bool IsString() const;
    bool IsNumber() const;

    bool AsBool() const;
    int AsInt() const;
    float AsFloat() const;
    double AsDouble() const;
    std::string AsString() const;
    Vec2 AsVec2() const;
    Vec3 AsVec3() const;  // [x, y, z], or one number for all three
    Vec4 AsVec4() const;  // [x, y, z, w]; colours may also be "#RRGGBB" or "#RRGGBBAA"
    Quat AsRotation() const; // [x, y, z] Euler degrees, or {"x","y","z","w"}
    // The object at this path in the file being built; null gives nullptr, a missing path throws.
    GameObject* AsObject() const;

    size_t Size() const;
    FieldValue At(size_t index) const;
    std::optional<FieldValue> Member(std::string_view name) const;
    std::vector<std::string> MemberNames() const;

    // Short text of the value for messages.
    std::string Describe() const;

private:
    const void* _node;
    const BuildContext* _context;
};

} // namespace Engine
