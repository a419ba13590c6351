/*
 * Keeps the object tree, its ownership and its active state in step. An object is effectively
 * active when its own flag is set and its parent is active, or, for a root, when it is in a scene.
 * SetActive and SetParent work out the parent's part and hand it to PropagateActive, which runs
 * the component callbacks and descends into the children. AttachComponent joins the same path
 * through WakeComponents, whose per-component flags let it run again over a list that is already
 * partly awake.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/platform/Log.h"
#include "engine/scene/Runtime.h"

namespace Engine
{

GameObject::GameObject(Runtime& runtime, std::string name)
    : _runtime(&runtime)
    , _name(std::move(name))
    , _transform(*this)
{
    _id = HandleTable::Get().Allocate(this);
}

GameObject::~GameObject()
{
    // Children and components are deleted with their owner; the world has already run their callbacks.
    _children.clear();
    _components.clear();
    // Released last, so a handle to this object still resolves while its children and components
    // are being destroyed.
    HandleTable::Get().Release(_id);
}

void GameObject::SetLayer(int layer)
{
    assert(layer >= 0 && layer < 32 && "layers are 0..31");
    // With asserts compiled out, a layer outside the range is pulled to the nearest end: 40
    // becomes 31.
    _layer = std::clamp(layer, 0, 31);
}

bool GameObject::IsDontDestroyOnLoad() const
{
    return _scene && _scene == &_runtime->PersistentScene();
}

void GameObject::SetActive(bool active)
{
    if (_activeSelf == active)
    {
        return;
    }
    _activeSelf = active;
    // A root counts as having an active parent only once it is in a scene, so no callbacks run
    // before placement.
    const bool parentActive = _parent ? _parent->_activeInHierarchy : _scene != nullptr;
    PropagateActive(parentActive);
}

void GameObject::PropagateActive(bool parentActive)
{
    const bool nowActive = parentActive && _activeSelf;
    // Children depend on this object only through this value, so when it is unchanged the whole
    // subtree can be skipped.
    if (nowActive == _activeInHierarchy)
    {
        return;
    }
    _activeInHierarchy = nowActive;
    if (nowActive)
    {
        WakeComponents();
    }
    else
    {
        // Index loop: callbacks may add components.
        for (size_t i = 0; i < _components.size(); ++i)
        {
            Component* c = _components[i].get();
            if (c->_enabledCalled)
            {
                // Cleared before the call, so a nested deactivation or an exception cannot lead to
                // a second OnDisable for the same OnEnable.
                c->_enabledCalled = false;
                try
                {
                    c->OnDisable();
                }
                catch (const std::exception& e)
                {
                    Log::Exception(e);
                }
            }
            c->StopAllCoroutines();
        }
    }
    for (size_t i = 0; i < _children.size(); ++i)
    {
        _children[i]->PropagateActive(nowActive);
    }
}

void GameObject::WakeComponents()
{
    // Callbacks may add components or deactivate the object, so size and active state are read
    // again on each pass. The raw pointer survives growth of the vector, which moves only the
    // owning pointers.
    for (size_t i = 0; i < _components.size() && _activeInHierarchy; ++i)
    {
        Component* c = _components[i].get();
        if (c->_destroyMarked)
        {
            continue;
        }
        if (!c->_awoken)
        {
            // Set before Awake, because an Awake that adds a component comes back here through
            // AttachComponent and would otherwise be called again.
            c->_awoken = true;
            try
            {
                c->Awake();
            }
            catch (const std::exception& e)
            {
                Log::Exception(e);
            }
        }
        // Tested again after Awake, which may have disabled the component or deactivated the
        // object.
        if (c->_enabled && !c->_enabledCalled && _activeInHierarchy)
        {
            c->_enabledCalled = true;
            try
            {
                c->OnEnable();
            }
            catch (const std::exception& e)
            {
                Log::Exception(e);
            }
            if (!c->_started)
            {
                _runtime->RegisterPendingStart(c);
            }
        }
    }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, bool wake)
{
    Component* raw = component.get();
    raw->_owner = this;
    raw->_id = HandleTable::Get().Allocate(raw);
    _components.push_back(std::move(component));
    ++_componentsVersion;
    if (wake && _activeInHierarchy)
    {
        WakeComponents();
    }
    return raw;
}

GameObject* GameObject::Find(std::string_view path) const
{
    const GameObject* current = this;
    while (!path.empty())
    {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // For "Canvas/Gui" the first pass takes "Canvas" and leaves "Gui"; the second takes "Gui"
        // and leaves nothing. An empty path returns this object itself.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty() || name == ".")
        {
            continue;
        }
        const GameObject* next = nullptr;
        for (const auto& child : current->_children)
        {
            if (child->_name == name)
            {
                // The first child of that name wins; a later namesake is not tried if the rest of
                // the path fails.
                next = child.get();
                break;
            }
        }
        if (!next)
        {
            return nullptr;
        }
        current = next;
    }
    return const_cast<GameObject*>(current);
}

bool GameObject::IsChildOf(const GameObject& ancestor) const
{
    for (const GameObject* o = _parent; o; o = o->_parent)
    {
        if (o == &ancestor)
        {
            return true;
        }
    }
    return false;
}

std::string GameObject::Path() const
{
    std::string path = _parent ? _parent->Path() : std::string();
    path += '/';
    path += _name;
    return path;
}

void GameObject::SetSceneRecursive(Scene* scene)
{
    _scene = scene;
    for (auto& child : _children)
    {
        child->SetSceneRecursive(scene);
    }
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child)
{
    auto& list = _children;
    auto it = std::find_if(list.begin(), list.end(), [child](const auto& p) { return p.get() == child; });
    assert(it != list.end());
    // Ownership moves out before the erase, which would otherwise delete the child.
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    return owned;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays)
{
    // Moving under itself or a descendant would make a cycle that no scene owns, so such calls
    // change nothing.
    if (newParent == _parent || newParent == this || (newParent && newParent->IsChildOf(*this)))
    {
        return;
    }
    // Read while the old parent still applies; these values are written back after the move.
    const Vec3 worldPosition = _transform.Position();
    const Quat worldRotation = _transform.Rotation();
    const Vec3 worldScale = _transform.LossyScale();

    std::unique_ptr<GameObject> self;
    if (_parent)
    {
        self = _parent->DetachChild(this);
    }
    else
    {
        auto& roots = _scene->_roots;
        auto it = std::find_if(roots.begin(), roots.end(), [this](const auto& p) { return p.get() == this; });
        assert(it != roots.end());
        self = std::move(*it);
        roots.erase(it);
    }

    _parent = newParent;
    if (newParent)
    {
        SetSceneRecursive(newParent->_scene);
        newParent->_children.push_back(std::move(self));
    }
    else
    {
        _scene->_roots.push_back(std::move(self));
    }
    _transform.MarkDirty();

    if (worldPositionStays)
    {
        _transform.SetPosition(worldPosition);
        _transform.SetRotation(worldRotation);
        const Vec3 parentScale = newParent ? newParent->_transform.LossyScale() : Vec3(1.0f);
        Vec3 local = worldScale;
        for (int i = 0; i < 3; ++i)
        {
            // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis gives 0
            // rather than a division by zero.
            local[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : 0.0f;
        }
        _transform.SetLocalScale(local);
    }
    // Comes last, so callbacks set off by the new parent's state see the final placement.
    PropagateActive(newParent ? newParent->_activeInHierarchy : true);
}

} // namespace Engine
