#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneFileData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/platform/Background.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/scene/FieldValue.h"
#include "engine/scene/GameObject.h"

namespace Engine
{

using Json = nlohmann::json;

SceneAsset::SceneAsset(std::unique_ptr<Impl> impl)
    : _impl(std::move(impl))
{
}

// Defaulted here rather than in the header because unique_ptr can only delete Impl where its
// definition is visible.
SceneAsset::~SceneAsset() = default;

const std::string& SceneAsset::Label() const
{
    return _impl->Label;
}

std::string ShortDump(const Json& j)
{
    if (j.is_array())
    {
        return "a list of " + std::to_string(j.size());
    }
    if (j.is_object())
    {
        return "an object of " + std::to_string(j.size()) + " keys";
    }
    if (j.is_string())
    {
        // The text is taken straight from the node, without the escapes dump would add; 38
        // characters plus two quotes match the 40 passed for other scalars.
        return "\"" + ClipText(j.get_ref<const std::string&>(), 38) + "\"";
    }
    return ClipText(j.dump(), 40);
}

namespace
{

const Json& NodeOf(const void* node)
{
    return *static_cast<const Json*>(node);
}

// A float from a number that fits one; anything else is a field error rather than an infinity.
float FloatOf(const Json& j, const std::string& what)
{
    const double d = j.get<double>();
    // Compared as a double, since converting a value beyond the float range is undefined: 1e39 is
    // above the largest float, about 3.4e38, and is refused here.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    {
        throw FieldError("expected " + what + ", got " + ShortDump(j) + " (out of range)");
    }
    return static_cast<float>(d);
}

float ComponentAt(const Json& j, size_t i)
{
    if (!j[i].is_number())
    {
        throw FieldError("expected numbers, got " + ShortDump(j));
    }
    return FloatOf(j[i], "numbers");
}

// Two hex digits make one channel, divided by 255: "#FF8000" gives 1, 128 / 255 = 0.502 and 0,
// with alpha 1 because the short form carries none.
Vec4 ParseHexColour(const std::string& text)
{
    const bool shortForm = text.size() == 7;
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    {
        throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + text + "\"");
    }
    auto digit = [&](size_t at) {
        const char c = text[at];
        // Only hex digits reach this point. Setting bit 0x20 lowers the case of a letter, so 'B'
        // and 'b' both give 11.
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    };
    auto channel = [&](size_t at) { return static_cast<float>(digit(at) * 16 + digit(at + 1)) / 255.0f; };
    return Vec4(channel(1), channel(3), channel(5), shortForm ? 1.0f : channel(7));
}

} // namespace

bool FieldValue::IsNull() const
{
    return NodeOf(_node).is_null();
}

bool FieldValue::IsArray() const
{
    return NodeOf(_node).is_array();
}

bool FieldValue::IsObject() const
{
    return NodeOf(_node).is_object();
}

bool FieldValue::IsString() const
{
    return NodeOf(_node).is_string();
}

bool FieldValue::IsNumber() const
{
    return NodeOf(_node).is_number();
}

std::string FieldValue::Describe() const
{
    return ShortDump(NodeOf(_node));
}

bool FieldValue::AsBool() const
{
    const Json& j = NodeOf(_node);
    if (!j.is_boolean())
    {
        throw FieldError("expected true or false, got " + Describe());
    }
    return j.get<bool>();
}

int FieldValue::AsInt() const
{
    const Json& j = NodeOf(_node);
    constexpr double LOWEST = std::numeric_limits<int>::min();
    constexpr double HIGHEST = std::numeric_limits<int>::max();
    // Unsigned values are tested first because is_number_integer is true for them too, and reading
    // a huge one as int64 could wrap into range: 18446744073709551615 would become -1.
    if (j.is_number_unsigned())
    {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        {
            throw FieldError("expected a whole number, got " + Describe() + " (out of range)");
        }
        return static_cast<int>(j.get<std::uint64_t>());
    }
    if (j.is_number_integer())
    {
        const std::int64_t v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        {
            throw FieldError("expected a whole number, got " + Describe() + " (out of range)");
        }
        return static_cast<int>(v);
    }
    if (j.is_number_float())
    {
        const double d = j.get<double>();
        // A number written with a point or exponent passes when it is whole, so 3.0 and 1e3 are
        // accepted and 3.5 falls through to the error. The range is checked before the cast, which
        // is undefined outside it.
        if (d >= LOWEST && d <= HIGHEST && d == std::floor(d))
        {
            return static_cast<int>(d);
        }
    }
    throw FieldError("expected a whole number, got " + Describe());
}

float FieldValue::AsFloat() const
{
    const Json& j = NodeOf(_node);
    if (!j.is_number())
    {
        throw FieldError("expected a number, got " + Describe());
    }
    return FloatOf(j, "a number");
}

double FieldValue::AsDouble() const
{
    const Json& j = NodeOf(_node);
    if (!j.is_number())
    {
        throw FieldError("expected a number, got " + Describe());
    }
    // No float limit applies here, so 1e39 is accepted although AsFloat refuses it.
    return j.get<double>();
}

std::string FieldValue::AsString() const
{
    const Json& j = NodeOf(_node);
    if (!j.is_string())
    {
        throw FieldError("expected a text, got " + Describe());
    }
    return j.get<std::string>();
}

Vec2 FieldValue::AsVec2() const
{
    const Json& j = NodeOf(_node);
    if (!j.is_array() || j.size() != 2)
    {
        throw FieldError("expected [x, y], got " + Describe());
    }
    return Vec2(ComponentAt(j, 0), ComponentAt(j, 1));
}

Vec3 FieldValue::AsVec3() const
{
    const Json& j = NodeOf(_node);
    // A single number fills all three components, so a scale of 2 reads as (2, 2, 2).
    if (j.is_number())
    {
        return Vec3(FloatOf(j, "a number"));
    }
    if (!j.is_array() || j.size() != 3)
    {
        throw FieldError("expected [x, y, z], got " + Describe());
    }
    return Vec3(ComponentAt(j, 0), ComponentAt(j, 1), ComponentAt(j, 2));
}

Vec4 FieldValue::AsVec4() const
{
    const Json& j = NodeOf(_node);
    if (j.is_string())
    {
        return ParseHexColour(j.get_ref<const std::string&>());
    }
    if (!j.is_array() || (j.size() != 4 && j.size() != 3))
    {
        throw FieldError("expected [x, y, z, w] or \"#RRGGBB\", got " + Describe());
    }
    // Three entries leave alpha at 1, so [1, 0.5, 0] reads as (1, 0.5, 0, 1).
    return Vec4(ComponentAt(j, 0), ComponentAt(j, 1), ComponentAt(j, 2), j.size() == 4 ? ComponentAt(j, 3) : 1.0f);
}

Quat FieldValue::AsRotation() const
{
    const Json& j = NodeOf(_node);
    // The "w" key marks a quaternion. Any other value, an object without "w" included, goes to
    // AsVec3 as Euler angles and fails with its message.
    if (j.is_object() && j.contains("w"))
    {
        try
        {
            auto part = [&](const char* key) {
                const Json& v = j.at(key);
                if (!v.is_number())
                {
                    // The text is empty because the catch below replaces each failure, a missing
                    // key included, with one message about the whole object.
                    throw FieldError("");
                }
                return FloatOf(v, "numbers");
            };
            const Quat q(part("w"), part("x"), part("y"), part("z"));
            // A zero length cannot be normalised, and large finite parts can still overflow when
            // squared, as 1e30 does in a float.
            if (glm::dot(q, q) <= 0.0f || !std::isfinite(glm::dot(q, q)))
            {
                throw FieldError("");
            }
            return glm::normalize(q);
        }
        catch (const std::exception&)
        {
            throw FieldError("expected {\"x\", \"y\", \"z\", \"w\"} numbers, got " + Describe());
        }
    }
    return QuatFromEuler(AsVec3());
}

// Resolves a path against the context's roots: "/Level/Track/Gate" loses its leading slash,
// "Level" picks the root and "Track/Gate" goes to its Find. A JSON null gives nullptr, while a
// path that finds nothing throws.
GameObject* FieldValue::AsObject() const
{
    const Json& j = NodeOf(_node);
    if (j.is_null())
    {
        return nullptr;
    }
    if (!j.is_string())
    {
        throw FieldError("expected an object path, got " + Describe());
    }
    std::string_view path = j.get_ref<const std::string&>();
    while (!path.empty() && path.front() == '/')
    {
        path.remove_prefix(1);
    }
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : _context->Roots)
    {
        if (root->Name() != rootName)
        {
            continue;
        }
        GameObject* found = slash == std::string_view::npos ? root : root->Find(path.substr(slash + 1));
        // Roots may share a name, so a miss under one moves on to the next instead of failing.
        if (found)
        {
            return found;
        }
    }
    throw FieldError("no object at path '" + std::string(path) + "'");
}

size_t FieldValue::Size() const
{
    const Json& j = NodeOf(_node);
    // Keys of an object are counted too, though At accepts only lists.
    return j.is_array() || j.is_object() ? j.size() : 0;
}

FieldValue FieldValue::At(size_t index) const
{
    const Json& j = NodeOf(_node);
    if (!j.is_array() || index >= j.size())
    {
        throw FieldError("no entry " + std::to_string(index) + " in " + Describe());
    }
    return FieldValue(&j[index], _context);
}

// Gives nothing both for a missing key and for a value that is no object; a key holding null still
// gives a FieldValue, whose IsNull is true.
std::optional<FieldValue> FieldValue::Member(std::string_view name) const
{
    const Json& j = NodeOf(_node);
    if (!j.is_object())
    {
        return std::nullopt;
    }
    auto it = j.find(name);
    if (it == j.end())
    {
        return std::nullopt;
    }
    return FieldValue(&*it, _context);
}

std::vector<std::string> FieldValue::MemberNames() const
{
    std::vector<std::string> names;
    const Json& j = NodeOf(_node);
    if (j.is_object())
    {
        // nlohmann::json keeps its keys in a sorted map, so the names come out in sorted order,
        // not in file order.
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            names.push_back(it.key());
        }
    }
    return names;
}

// ---------------------------------------------------------------------------------------------------------
// Parsing

namespace
{

// A parsed root takes the shape of a template or a scene, or is refused.
std::shared_ptr<const SceneAsset> Checked(std::unique_ptr<SceneAsset::Impl> impl, std::string* error)
{
    const Json& root = impl->Root;
    // An object without "objects" passes as a template; {"objects": 3} or a list at the root is
    // refused. contains comes first because operator[] on a const object needs the key to exist.
    if (!root.is_object() || (root.contains("objects") && !root["objects"].is_array()))
    {
        if (error)
        {
            *error = impl->Label + ": expected an object, or {\"objects\": [...]}";
        }
        return nullptr;
    }
    return std::make_shared<const SceneAsset>(std::move(impl));
}

} // namespace

std::shared_ptr<const SceneAsset> ParseSceneText(std::string_view text, std::string label, std::string* error)
{
    auto impl = std::make_unique<SceneAsset::Impl>();
    impl->Label = std::move(label);
    // The depth of a big text (a scene) is checked on a worker thread beside its parse: the parse holds any depth
    // (it keeps its own stack), what is built from it does not, so a text nested too deep is refused all the
    // same, with the depth as its one fault whatever else is wrong with it.
    std::future<std::string> depth;
    if (text.size() >= DEPTH_CHECKED_BESIDE_BYTES)
    {
        depth = RunInBackground([text, &label = impl->Label] { return CheckJsonDepth(text, label); });
    }
    else if (std::string deep = CheckJsonDepth(text, impl->Label); !deep.empty())
    {
        if (error)
        {
            *error = std::move(deep);
        }
        return nullptr;
    }
    std::string fault;
    try
    {
        impl->Root = Json::parse(text.begin(), text.end(), nullptr, true, true);
    }
    catch (const Json::parse_error& e)
    {
        fault = DescribeJsonSyntaxError(text, impl->Label, e.byte, e.what());
    }
    catch (const Json::exception& e)
    {
        fault = DescribeJsonError(impl->Label, e.what());
    }
    if (depth.valid())
    {
        if (std::string deep = depth.get(); !deep.empty())
        {
            fault = std::move(deep);
        }
    }
    if (!fault.empty())
    {
        if (error)
        {
            *error = std::move(fault);
        }
        return nullptr;
    }
    return Checked(std::move(impl), error);
}

std::shared_ptr<const SceneAsset> SceneFromDocument(Json root, std::string label, std::string* error)
{
    auto impl = std::make_unique<SceneAsset::Impl>();
    impl->Label = std::move(label);
    impl->Root = std::move(root);
    return Checked(std::move(impl), error);
}

} // namespace Engine
namespace Engine
{

bool ReadDataText(std::string_view text, const std::string& label, const std::function<void(const FieldValue&)>& read)
{
    std::string error;
    auto asset = ParseSceneText(text, label, &error);
    if (!asset)
    {
        Log::Error(error);
        return false;
    }
    // The context has no roots, so AsObject throws here for any string. The context and the asset
    // both end with this call, so read must not keep a FieldValue.
    const BuildContext context;
    try
    {
        read(FieldValue(&asset->Data().Root, &context));
    }
    catch (const std::exception& e)
    {
        Log::Error(label + ": " + e.what());
        return false;
    }
    return true;
}

} // namespace Engine
