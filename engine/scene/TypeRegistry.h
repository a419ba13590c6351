#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldValue.h"
#include "engine/scene/GameObject.h"

namespace Engine
{

// Names of an enumeration's values as scene files may write them; specialise for enums that want names.
// Without it an enum field is read as its integer.
template <class E>
struct EnumNames
{
    static constexpr bool Defined = false;
};

template <class T>
struct FieldTraits;

template <class T>
class StructFields;

// A plain struct with `static void Reflect(StructFields<T>&)` reads from a JSON object by field names.
template <class T>
concept ReflectedStruct = requires(StructFields<T>& f) { T::Reflect(f); };

template <class T>
struct FieldTraits
{
    static void Read(const FieldValue& v, T& out)
    {
        if constexpr (std::is_enum_v<T>)
        {
            if constexpr (EnumNames<T>::Defined)
            {
                if (v.IsString())
                {
                    const std::string name = v.AsString();
                    for (const auto& [text, value] : EnumNames<T>::Values)
                    {
                        if (name == text)
                        {
                            out = value;
                            return;
                        }
                    }
                    throw FieldError("expected one of the names of the enumeration, got \"" + name + "\"");
                }
            }
            out = static_cast<T>(v.AsInt());
        }
        else if constexpr (ReflectedStruct<T>)
        {
            StructFields<T> fields;
            T::Reflect(fields);
            fields.ReadInto(v, out);
        }
        else
        {
            static_assert(sizeof(T) == 0, "no FieldTraits for this field type");
        }
    }
};

template <>
struct FieldTraits<bool>
{
    static void Read(const FieldValue& v, bool& out) { out = v.AsBool(); }
};
template <>
struct FieldTraits<int>
{
    static void Read(const FieldValue& v, int& out) { out = v.AsInt(); }
};
template <>
struct FieldTraits<float>
{
    static void Read(const FieldValue& v, float& out) { out = v.AsFloat(); }
};
template <>
struct FieldTraits<double>
{
    static void Read(const FieldValue& v, double& out) { out = v.AsDouble(); }
};
template <>
struct FieldTraits<std::string>
{
    static void Read(const FieldValue& v, std::string& out) { out = v.AsString(); }
};
template <>
struct FieldTraits<Vec2>
{
    static void Read(const FieldValue& v, Vec2& out) { out = v.AsVec2(); }
};
template <>
struct FieldTraits<Vec3>
{
    static void Read(const FieldValue& v, Vec3& out) { out = v.AsVec3(); }
};
template <>
struct FieldTraits<Vec4>
{
    static void Read(const FieldValue& v, Vec4& out) { out = v.AsVec4(); }
};
template <>
struct FieldTraits<Quat>
{
    static void Read(const FieldValue& v, Quat& out) { out = v.AsRotation(); }
};
template <>
struct FieldTraits<Handle<GameObject>>
{
    static void Read(const FieldValue& v, Handle<GameObject>& out) { out = Handle<GameObject>(v.AsObject()); }
};
// A component reference names the object that carries the component.
template <class C>
    requires std::is_base_of_v<Component, C>
struct FieldTraits<Handle<C>>
{
    static void Read(const FieldValue& v, Handle<C>& out)
    {
        GameObject* object = v.AsObject();
        if (!object)
        {
            out = nullptr;
            return;
        }
        C* component = object->GetComponent<C>();
        if (!component)
        {
            throw FieldError(std::string("expected an object with a ") + C::StaticTypeName + ", '" +
                             object->Path() + "' has none");
        }
        out = Handle<C>(component);
    }
};
template <class T>
struct FieldTraits<std::vector<T>>
{
    static void Read(const FieldValue& v, std::vector<T>& out)
    {
        if (!v.IsArray())
        {
            throw FieldError("expected a list, got " + v.Describe());
        }
        std::vector<T> items(v.Size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            try
            {
                FieldTraits<T>::Read(v.At(i), items[i]);
            }
            catch (const FieldError& e)
            {
                throw FieldError("item " + std::to_string(i) + ": " + e.what());
            }
        }
        out = std::move(items);
    }
};

// Fields of a reflected plain struct.
template <class T>
class StructFields
{
public:
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    StructFields& Field(std::string name, M B::*member)
    {
        _fields.emplace_back(std::move(name), [member](const FieldValue& v, T& out) {
            FieldTraits<M>::Read(v, out.*member);
        });
        return *this;
    }

    void ReadInto(const FieldValue& v, T& out) const
    {
        if (!v.IsObject())
        {
            throw FieldError("expected an object, got " + v.Describe());
        }
        for (const std::string& name : v.MemberNames())
        {
            auto it = std::find_if(_fields.begin(), _fields.end(), [&](const auto& f) { return f.first == name; });
            if (it == _fields.end())
            {
                throw FieldError("unknown field '" + name + "'");
            }
            try
            {
                it->second(*v.Member(name), out);
            }
            catch (const FieldError& e)
            {
                throw FieldError("field '" + name + "': " + e.what());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::function<void(const FieldValue&, T&)>>> _fields;
};

// A registered field of a component type.
struct FieldInfo
{
    std::string Name;
    std::function<void(Component&, const FieldValue&)> Read;
};

// The optional parameter an animation event passes to its handler.
struct EventArgument
{
    float Float = 0.0f;
    int Int = 0;
    std::string String;
};

// A named handler that animation events (and similar named calls) reach on a component.
struct EventInfo
{
    std::string Name;
    std::function<void(Component&, const EventArgument&)> Call;
};

// A component type that scene files can name.
struct ComponentType
{
    std::string Name;
    std::function<std::unique_ptr<Component>()> Create;
    std::vector<FieldInfo> Fields;
    std::vector<EventInfo> Events;

    const FieldInfo* FindField(std::string_view name) const;
    const EventInfo* FindEvent(std::string_view name) const;
};

template <class T>
class TypeBuilder
{
public:
    explicit TypeBuilder(ComponentType& type)
        : _type(type)
    {
    }

    // Registers a member under the name scene files use for it.
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Field(std::string name, M B::*member)
    {
        _type.Fields.push_back({std::move(name), [member](Component& c, const FieldValue& v) {
                                    FieldTraits<M>::Read(v, static_cast<T&>(c).*member);
                                }});
        return *this;
    }

    // A field read by a function of the component (a setter, or a value with its own parsing).
    TypeBuilder& Custom(std::string name, std::function<void(T&, const FieldValue&)> read)
    {
        _type.Fields.push_back({std::move(name), [read = std::move(read)](Component& c, const FieldValue& v) {
                                    read(static_cast<T&>(c), v);
                                }});
        return *this;
    }

    // Registers a method that animation events of this name call.
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Event(std::string name, void (B::*method)())
    {
        _type.Events.push_back({std::move(name), [method](Component& c, const EventArgument&) {
                                    (static_cast<T&>(c).*method)();
                                }});
        return *this;
    }
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Event(std::string name, void (B::*method)(float))
    {
        _type.Events.push_back({std::move(name), [method](Component& c, const EventArgument& a) {
                                    (static_cast<T&>(c).*method)(a.Float);
                                }});
        return *this;
    }
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Event(std::string name, void (B::*method)(int))
    {
        _type.Events.push_back({std::move(name), [method](Component& c, const EventArgument& a) {
                                    (static_cast<T&>(c).*method)(a.Int);
                                }});
        return *this;
    }
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Event(std::string name, void (B::*method)(const std::string&))
    {
        _type.Events.push_back({std::move(name), [method](Component& c, const EventArgument& a) {
                                    (static_cast<T&>(c).*method)(a.String);
                                }});
        return *this;
    }

private:
    ComponentType& _type;
};

// Calls the handler named `name` on every component of the object whose type registered one; returns
// how many were called. Handlers that throw are logged and do not stop the others.
int SendEvent(GameObject& object, std::string_view name, const EventArgument& argument = {});

template <class T>
concept ReflectedComponent = requires(TypeBuilder<T>& b) { T::Reflect(b); };

// Every component type that scene files may name, by its registered name.
class TypeRegistry
{
public:
    static TypeRegistry& Get();

    template <class T>
    void Register()
    {
        ComponentType type;
        type.Name = T::StaticTypeName;
        type.Create = [] { return std::make_unique<T>(); };
        if constexpr (ReflectedComponent<T>)
        {
            TypeBuilder<T> builder(type);
            T::Reflect(builder);
        }
        Add(std::move(type));
    }

    const ComponentType* Find(std::string_view name) const;
    std::vector<std::string> Names() const;
    // Counts the registrations: what was looked up before a change may point at a type that has moved.
    uint64_t Generation() const { return _generation; }

private:
    void Add(ComponentType type);

    std::map<std::string, ComponentType, std::less<>> _types;
    uint64_t _generation = 0;
};

} // namespace Engine
