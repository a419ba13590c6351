#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{

// A field holding a data record that scene files give inline ({...}) or by the name of a file in
// assets/data/ ("skins_catalogue" → data/skins_catalogue.json), shared by everyone who names it.
template <class T>
class DataAsset
{
public:
    const T* Get() const { return _value.get(); }
    // The record itself, for holders that outlive this field's next change.
    const std::shared_ptr<const T>& Shared() const { return _value; }
    const T* operator->() const { return _value.get(); }
    explicit operator bool() const { return static_cast<bool>(_value); }
    const std::string& Name() const { return _name; }

    void Set(std::shared_ptr<const T> value, std::string name = {})
    {
        _value = std::move(value);
        _name = std::move(name);
    }

    // Loads data/<name>.json once per name; nullptr (reported) when it is missing or malformed.
    static std::shared_ptr<const T> Load(const std::string& name)
    {
        static std::map<std::string, std::shared_ptr<const T>> cache;
        if (auto it = cache.find(name); it != cache.end())
        {
            return it->second;
        }
        std::shared_ptr<const T> loaded;
        const std::string path = "data/" + name + ".json";
        if (auto text = Resources::LoadText(path))
        {
            auto value = std::make_shared<T>();
            if (ReadDataText(*text, path, [&](const FieldValue& v) { FieldTraits<T>::Read(v, *value); }))
            {
                loaded = std::move(value);
            }
        }
        else
        {
            Log::Error("data file '" + path + "' not found");
        }
        cache.emplace(name, loaded);
        return loaded;
    }

private:
    std::shared_ptr<const T> _value;
    std::string _name;
};

template <class T>
struct FieldTraits<DataAsset<T>>
{
    static void Read(const FieldValue& v, DataAsset<T>& out)
    {
        if (v.IsNull())
        {
            out.Set(nullptr);
        }
        else if (v.IsString())
        {
            const std::string name = v.AsString();
            auto loaded = DataAsset<T>::Load(name);
            if (!loaded)
            {
                throw FieldError("data '" + name + "' could not be loaded");
            }
            out.Set(std::move(loaded), name);
        }
        else
        {
            auto value = std::make_shared<T>();
            FieldTraits<T>::Read(v, *value);
            out.Set(std::move(value));
        }
    }
};

} // namespace Engine
