// Building scene files: each parse is planned once (its keys, component types and fields looked up), then
// every build walks the plan.
#include "engine/scene/SceneFileData.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_map>

#include "engine/platform/Log.h"
#include "engine/scene/EventBinding.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneAssets.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{

using namespace std::string_view_literals;

using Json = nlohmann::json;

namespace
{

// One component entry of a file, with its type and fields looked up.
struct EntryPlan
{
    const Json* Entry = nullptr;
    bool HasType = false;               // an object with a text "type"
    std::string TypeName;
    const ComponentType* Type = nullptr; // null: no such component type
    struct Field
    {
        const std::string* Key;
        const Json* Value;
        bool Enabled;           // the "enabled" switch every component has
        const FieldInfo* Info;  // null (and not Enabled): no such field
    };
    std::vector<Field> Fields; // in the entry's order, without "type"
};

// The keys an object entry may hold besides its components and children.
enum class ObjectKey
{
    Unknown,
    Name,
    Tag,
    Layer,
    Active,
    Position,
    Rotation,
    Scale,
    Other // components, children, template: read apart
};

// One object entry of a file, its keys sorted out and its components' types resolved.
struct ObjectPlan
{
    const Json* Node = nullptr;
    std::string Name;              // empty when the entry has no text "name"
    const Json* Template = nullptr; // the "template" value, when there is one
    const Json* Components = nullptr;
    const Json* Children = nullptr;
    struct Key
    {
        ObjectKey Kind;
        const std::string* Text;
        const Json* Value;
    };
    std::vector<Key> Keys;          // in the entry's order
    std::vector<EntryPlan> Entries; // when Components is a list
    std::vector<ObjectPlan> ChildPlans; // when Children is a list
};

} // namespace

// A file's objects as the builder walks them, made once per parse (and again when component types are added).
struct FilePlan
{
    uint64_t RegistryGeneration = 0;
    std::vector<ObjectPlan> Roots;
    size_t EntryCount = 0; // component entries in the whole file
};

// ---------------------------------------------------------------------------------------------------------
// Planning: what every build of a file would look up again (keys, component types, fields), looked up once.

namespace
{

EntryPlan PlanEntry(const Json& entry)
{
    EntryPlan plan;
    plan.Entry = &entry;
    if (!entry.is_object())
    {
        return plan;
    }
    const auto typeIt = entry.find("type"sv);
    if (typeIt == entry.end() || !typeIt->is_string())
    {
        return plan;
    }
    plan.HasType = true;
    plan.TypeName = typeIt->get<std::string>();
    plan.Type = TypeRegistry::Get().Find(plan.TypeName);
    if (!plan.Type)
    {
        return plan;
    }
    plan.Fields.reserve(entry.size() - 1);
    for (auto it = entry.begin(); it != entry.end(); ++it)
    {
        const std::string& key = it.key();
        if (key == "type"sv)
        {
            continue;
        }
        const bool enabled = key == "enabled"sv;
        plan.Fields.push_back({&key, &*it, enabled, enabled ? nullptr : plan.Type->FindField(key)});
    }
    return plan;
}

ObjectKey KindOf(std::string_view key)
{
    // Views, not C strings: each key is matched by length before any character is compared.
    static constexpr std::pair<std::string_view, ObjectKey> KNOWN[] = {
        {"name", ObjectKey::Name},          {"tag", ObjectKey::Tag},           {"layer", ObjectKey::Layer},
        {"active", ObjectKey::Active},      {"position", ObjectKey::Position}, {"rotation", ObjectKey::Rotation},
        {"scale", ObjectKey::Scale},        {"components", ObjectKey::Other},  {"children", ObjectKey::Other},
        {"template", ObjectKey::Other}};
    for (const auto& [text, kind] : KNOWN)
    {
        if (text == key)
        {
            return kind;
        }
    }
    return ObjectKey::Unknown;
}

size_t EntriesBelow(const ObjectPlan& plan)
{
    size_t count = plan.Entries.size();
    for (const ObjectPlan& child : plan.ChildPlans)
    {
        count += EntriesBelow(child);
    }
    return count;
}

ObjectPlan PlanObject(const Json& node)
{
    ObjectPlan plan;
    plan.Node = &node;
    if (!node.is_object())
    {
        return plan;
    }
    plan.Keys.reserve(node.size());
    for (auto it = node.begin(); it != node.end(); ++it)
    {
        const std::string& key = it.key();
        const Json& value = *it;
        plan.Keys.push_back({KindOf(key), &key, &value});
        if (key == "name"sv)
        {
            if (value.is_string())
            {
                plan.Name = value.get<std::string>();
            }
        }
        else if (key == "template"sv)
        {
            plan.Template = &value;
        }
        else if (key == "components"sv)
        {
            plan.Components = &value;
            if (value.is_array())
            {
                plan.Entries.reserve(value.size());
                for (const Json& entry : value)
                {
                    plan.Entries.push_back(PlanEntry(entry));
                }
            }
        }
        else if (key == "children"sv)
        {
            plan.Children = &value;
            if (value.is_array())
            {
                plan.ChildPlans.reserve(value.size());
                for (const Json& child : value)
                {
                    plan.ChildPlans.push_back(PlanObject(child));
                }
            }
        }
    }
    return plan;
}

// The plan of a parsed file, made on its first build; made again when component types were registered since,
// as the types and fields it points at may have moved.
std::shared_ptr<const FilePlan> PlanOf(const SceneAsset::Impl& data)
{
    const uint64_t generation = TypeRegistry::Get().Generation();
    std::lock_guard lock(data.PlanMutex);
    if (!data.Plan || data.Plan->RegistryGeneration != generation)
    {
        auto plan = std::make_shared<FilePlan>();
        plan->RegistryGeneration = generation;
        const Json& root = data.Root;
        if (root.contains("objects"sv))
        {
            const Json& objects = root["objects"];
            plan->Roots.reserve(objects.size());
            for (const Json& node : objects)
            {
                plan->Roots.push_back(PlanObject(node));
            }
        }
        else
        {
            plan->Roots.push_back(PlanObject(root));
        }
        for (const ObjectPlan& object : plan->Roots)
        {
            plan->EntryCount += EntriesBelow(object);
        }
        data.Plan = std::move(plan);
    }
    return data.Plan;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Bindings met while a file's fields are read, checked once the file is built

namespace
{

struct BindingNote
{
    GameObject* Owner;
    std::string Where; // "field 'onClick' of Button"
    Handle<GameObject> Target;
    std::string Method;
};

// The field being read and the bindings of the file being built (the innermost file, as templates nest).
struct FieldInRead
{
    GameObject* Owner = nullptr;
    const std::string* Key = nullptr;
    const Component* Target = nullptr;
};
thread_local FieldInRead t_reading;
thread_local std::vector<BindingNote>* t_bindings = nullptr;

// Names the field being read for the bindings it holds, while it lives.
class ReadingField
{
public:
    ReadingField(GameObject* owner, const std::string& key, const Component* target)
        : _outer(std::exchange(t_reading, FieldInRead{owner, &key, target}))
    {}

    ~ReadingField() { t_reading = _outer; }

    ReadingField(const ReadingField&) = delete;
    ReadingField& operator=(const ReadingField&) = delete;

private:
    FieldInRead _outer;
};

} // namespace

void NoteBindingRead(const EventBinding& binding)
{
    if (t_bindings && t_reading.Owner)
    {
        t_bindings->push_back({t_reading.Owner,
                               "field '" + *t_reading.Key + "' of " + std::string(t_reading.Target->TypeName()),
                               binding.Target, binding.Method});
    }
}

// ---------------------------------------------------------------------------------------------------------
// Building

class SceneBuilder
{
public:
    SceneBuilder(Runtime& runtime, std::vector<std::string>* errors)
        : _runtime(runtime)
        , _errors(errors)
    {
    }

    // Builds every root of the file, detached from any scene, with fields set and references resolved.
    std::vector<std::unique_ptr<GameObject>> BuildFile(const SceneAsset& asset, int depth)
    {
        FileBuild file{asset.Label(), PlanOf(asset.Data()), {}, {}};
        file.Pending.reserve(file.Plan->EntryCount);
        std::vector<std::unique_ptr<GameObject>> roots;
        roots.reserve(file.Plan->Roots.size());
        for (const ObjectPlan& node : file.Plan->Roots)
        {
            if (auto object = BuildObject(file, node, depth))
            {
                roots.push_back(std::move(object));
            }
        }
        file.Context.Roots.reserve(roots.size());
        for (auto& r : roots)
        {
            file.Context.Roots.push_back(r.get());
        }
        std::vector<BindingNote> bindings;
        std::vector<BindingNote>* outer = std::exchange(t_bindings, &bindings);
        ApplyFields(file);
        t_bindings = outer;
        CheckBindings(file, bindings);
        return roots;
    }

    void Attach(std::vector<std::unique_ptr<GameObject>> roots, Scene* scene, GameObject* parent,
                std::vector<GameObject*>& built)
    {
        built.reserve(built.size() + roots.size());
        for (auto& owned : roots)
        {
            GameObject* object = owned.get();
            built.push_back(object);
            if (parent)
            {
                object->_parent = parent;
                object->SetSceneRecursive(parent->_scene);
                parent->_children.push_back(std::move(owned));
            }
            else
            {
                object->SetSceneRecursive(scene);
                scene->_roots.push_back(std::move(owned));
            }
            object->_transform.MarkDirty();
        }
        // Wake after the whole file is in place, so Awake sees every object of it.
        for (GameObject* object : built)
        {
            object->PropagateActive(parent ? parent->_activeInHierarchy : true);
        }
    }

private:
    struct PendingComponent
    {
        GameObject* Object;
        Component* Target;
        const EntryPlan* Entry;
    };

    struct FileBuild
    {
        const std::string& Label;
        std::shared_ptr<const FilePlan> Plan;
        BuildContext Context;
        std::vector<PendingComponent> Pending;
    };

    static constexpr int MAX_TEMPLATE_DEPTH = 16;

    // A template's parse, asked of the cache once per build: a level places the same few templates thousands
    // of times. Only loaded ones are kept here, so a missing template is still asked for (and noted) each time.
    // The names are views into parses this build holds: the file built and the templates kept here.
    const SceneAsset* Template(const std::string& name)
    {
        if (auto it = _templates.find(std::string_view(name)); it != _templates.end())
        {
            return it->second.get();
        }
        auto asset = SceneAssets::LoadTemplate(name);
        const SceneAsset* raw = asset.get();
        if (asset)
        {
            _templates.emplace(std::string_view(name), std::move(asset));
        }
        return raw;
    }

    void Report(const std::string& label, const GameObject* object, const std::string& what)
    {
        std::string line = label + ": object '" + (object ? object->Path() : std::string("?")) + "': " + what;
        // A template built many times reports each fault once.
        static std::set<std::string> reported;
        if (reported.insert(line).second)
        {
            Log::Error(line);
        }
        if (_errors)
        {
            _errors->push_back(std::move(line));
        }
    }

    std::unique_ptr<GameObject> BuildObject(FileBuild& file, const ObjectPlan& plan, int depth)
    {
        const Json& node = *plan.Node;
        if (!node.is_object())
        {
            Report(file.Label, nullptr, "expected an object entry, got " + ShortDump(node));
            return nullptr;
        }
        // A "name" that is not a text is reported with the object's other keys (ApplyObjectKeys).
        const std::string& name = plan.Name;
        std::unique_ptr<GameObject> object;
        if (plan.Template)
        {
            object = BuildInstance(file, *plan.Template, depth);
        }
        if (!object)
        {
            object = std::make_unique<GameObject>(_runtime, name.empty() ? std::string("Object") : name);
        }
        else if (!name.empty())
        {
            object->SetName(name);
        }
        ApplyObjectKeys(file, plan, *object);

        if (plan.Components)
        {
            if (!plan.Components->is_array())
            {
                Report(file.Label, object.get(), "'components' must be a list");
            }
            else
            {
                const size_t first = file.Pending.size();
                for (const EntryPlan& entry : plan.Entries)
                {
                    AddComponentEntry(file, *object, entry, plan.Template != nullptr, first);
                }
            }
        }
        if (plan.Children)
        {
            if (!plan.Children->is_array())
            {
                Report(file.Label, object.get(), "'children' must be a list");
            }
            else
            {
                // Room for one more beside them: effects and dropped pieces are parented under built objects
                // in play, and a list grown then would take from the heap in the middle of a level.
                object->_children.reserve(object->_children.size() + plan.ChildPlans.size() + 1);
                for (const ObjectPlan& childPlan : plan.ChildPlans)
                {
                    if (auto child = BuildObject(file, childPlan, depth))
                    {
                        child->_parent = object.get();
                        object->_children.push_back(std::move(child));
                    }
                }
            }
        }
        return object;
    }

    std::unique_ptr<GameObject> BuildInstance(FileBuild& file, const Json& templateName, int depth)
    {
        if (!templateName.is_string())
        {
            Report(file.Label, nullptr, "'template' must be a template name, got " + ShortDump(templateName));
            return nullptr;
        }
        const std::string& name = templateName.get_ref<const std::string&>();
        if (depth >= MAX_TEMPLATE_DEPTH)
        {
            Report(file.Label, nullptr, "template '" + name + "' nests deeper than 16 levels (a template that contains itself?)");
            return nullptr;
        }
        const SceneAsset* nested = Template(name);
        if (!nested)
        {
            Report(file.Label, nullptr, "template '" + name + "' could not be loaded");
            return nullptr;
        }
        auto roots = BuildFile(*nested, depth + 1);
        if (roots.empty())
        {
            return nullptr;
        }
        return std::move(roots.front());
    }

    void ApplyObjectKeys(FileBuild& file, const ObjectPlan& plan, GameObject& object)
    {
        for (const ObjectPlan::Key& entry : plan.Keys)
        {
            const std::string& key = *entry.Text;
            if (entry.Kind == ObjectKey::Unknown)
            {
                Report(file.Label, &object, "unknown key '" + key + "'");
                continue;
            }
            const FieldValue value(entry.Value, &file.Context);
            try
            {
                switch (entry.Kind)
                {
                case ObjectKey::Tag:
                    object.SetTag(value.AsString());
                    break;
                case ObjectKey::Layer:
                {
                    const int layer = value.AsInt();
                    if (layer < 0 || layer > 31)
                    {
                        throw FieldError("expected a layer 0..31, got " + value.Describe());
                    }
                    object.SetLayer(layer);
                    break;
                }
                case ObjectKey::Active:
                    object._activeSelf = value.AsBool();
                    break;
                case ObjectKey::Position:
                    object._transform.SetLocalPosition(value.AsVec3());
                    break;
                case ObjectKey::Rotation:
                    object._transform.SetLocalRotation(value.AsRotation());
                    break;
                case ObjectKey::Scale:
                    object._transform.SetLocalScale(value.AsVec3());
                    break;
                case ObjectKey::Name:
                    value.AsString();
                    break;
                case ObjectKey::Unknown:
                case ObjectKey::Other:
                    break;
                }
            }
            catch (const std::exception& e)
            {
                Report(file.Label, &object, "field '" + key + "': " + e.what());
            }
        }
    }

    // first: where this object's entries start in Pending (only they can have set one of its components).
    void AddComponentEntry(FileBuild& file, GameObject& object, const EntryPlan& entry, bool isInstance, size_t first)
    {
        if (!entry.HasType)
        {
            Report(file.Label, &object, "component entry needs a \"type\", got " + ShortDump(*entry.Entry));
            return;
        }
        if (!entry.Type)
        {
            Report(file.Label, &object, "unknown component '" + entry.TypeName + "'");
            return;
        }
        Component* target = nullptr;
        if (isInstance)
        {
            // Settings for a template's own component go to the first one of that type not yet set here.
            const auto mine = file.Pending.begin() + static_cast<std::ptrdiff_t>(first);
            for (size_t i = 0; i < object.ComponentCount() && !target; ++i)
            {
                Component& c = object.ComponentAt(i);
                if (entry.TypeName == c.TypeName() &&
                    std::none_of(mine, file.Pending.end(), [&](const PendingComponent& p) { return p.Target == &c; }))
                {
                    target = &c;
                }
            }
        }
        if (!target)
        {
            target = object.AttachComponent(entry.Type->Create(), false);
        }
        file.Pending.push_back({&object, target, &entry});
    }

    // A button or toggle bound to a handler its target lacks would do nothing at every press: said at load, once.
    void CheckBindings(FileBuild& file, const std::vector<BindingNote>& bindings)
    {
        for (const BindingNote& note : bindings)
        {
            const GameObject* target = note.Target.Get();
            if (!target)
            {
                Report(file.Label, note.Owner, note.Where + ": the binding to '" + note.Method + "' has no target");
            }
            else if (!HasHandler(*target, note.Method))
            {
                Report(file.Label, note.Owner,
                       note.Where + ": no handler '" + note.Method + "' on '" + target->Path() + "'");
            }
        }
    }

    void ApplyFields(FileBuild& file)
    {
        for (const PendingComponent& p : file.Pending)
        {
            for (const EntryPlan::Field& field : p.Entry->Fields)
            {
                const std::string& key = *field.Key;
                const FieldValue value(field.Value, &file.Context);
                try
                {
                    if (field.Enabled)
                    {
                        p.Target->_enabled = value.AsBool();
                        continue;
                    }
                    if (!field.Info)
                    {
                        Report(file.Label, p.Object,
                               std::string("unknown field '") + key + "' of " + p.Target->TypeName());
                        continue;
                    }
                    const ReadingField reading(p.Object, key, p.Target);
                    field.Info->Read(*p.Target, value);
                }
                catch (const std::exception& e)
                {
                    Report(file.Label, p.Object,
                           "field '" + key + "' of " + p.Target->TypeName() + ": " + e.what());
                }
            }
        }
    }

    Runtime& _runtime;
    std::vector<std::string>* _errors;
    std::unordered_map<std::string_view, std::shared_ptr<const SceneAsset>> _templates;
};

std::vector<GameObject*> BuildSceneAsset(const SceneAsset& asset, Runtime& runtime, Scene* scene,
                                         GameObject* parent, std::vector<std::string>* errors)
{
    SceneBuilder builder(runtime, errors);
    auto roots = builder.BuildFile(asset, 0);
    std::vector<GameObject*> built;
    builder.Attach(std::move(roots), scene ? scene : &runtime.ActiveScene(), parent, built);
    return built;
}

} // namespace Engine

namespace Engine
{

GameObject* Instantiate(std::string_view templateName, GameObject* parent)
{
    auto asset = SceneAssets::LoadTemplate(templateName);
    if (!asset)
    {
        return nullptr;
    }
    Runtime& runtime = parent ? parent->GetRuntime() : Runtime::Current();
    auto built = BuildSceneAsset(*asset, runtime, nullptr, parent);
    return built.empty() ? nullptr : built.front();
}

} // namespace Engine
