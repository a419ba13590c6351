#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentCast.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

namespace Engine
{

class Runtime;
class Scene;

// A scene object: name, tag, layer, active flag, transform, components and children.
// The scene owns root objects, an object owns its children and components.
class GameObject
{
public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    // Layer 0..31, used by the physics collision matrix and queries.
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }

    // Where ActiveSelf is kept, for a reader that looks at it again and again (a held pose).
    const bool& ActiveSelfRef() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Deactivating stops the callbacks of the object and its children and ends their routines.
    void SetActive(bool active);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    GameObject* Parent() const { return _parent; }
    size_t ChildCount() const { return _children.size(); }
    GameObject& Child(size_t i) const { return *_children[i]; }
    // Room for this many children, for an object that gathers many (the ball's cubes) without allocating.
    void ReserveChildren(size_t count) { _children.reserve(count); }
    // Child by name, or by a path of names separated by '/'; nullptr if absent.
    GameObject* Find(std::string_view path) const;
    // Re-parents under newParent (nullptr: a root of this object's scene), keeping world placement unless asked.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    bool IsChildOf(const GameObject& ancestor) const;
    // Slash-separated names from the root, for messages ("/Level/Track/Gate").
    std::string Path() const;

    Scene* GetScene() const { return _scene; }
    Runtime& GetRuntime() const { return *_runtime; }

    // Adds a component; it wakes at once when the object is active (after the scene loader has set its
    // fields when it builds a file).
    template <class T, class... Args>
    T* AddComponent(Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component, bool wake = true);

    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : _components)
        {
            if (auto* t = ComponentCast<T>(c.get()))
            {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const
    {
        for (const auto& c : _components)
        {
            if (auto* t = ComponentCast<T>(c.get()))
            {
                out.push_back(t);
            }
        }
    }
    // Depth-first over this object and its descendants; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !_activeInHierarchy)
        {
            return nullptr;
        }
        if (auto* t = GetComponent<T>())
        {
            return t;
        }
        for (const auto& child : _children)
        {
            if (auto* t = child->GetComponentInChildren<T>(includeInactive))
            {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !_activeInHierarchy)
        {
            return;
        }
        GetComponents(out);
        for (const auto& child : _children)
        {
            child->GetComponentsInChildren(out, includeInactive);
        }
    }
    template <class T>
    T* GetComponentInParent() const
    {
        for (const GameObject* o = this; o; o = o->_parent)
        {
            if (auto* t = o->GetComponent<T>())
            {
                return t;
            }
        }
        return nullptr;
    }
    size_t ComponentCount() const { return _components.size(); }
    Component& ComponentAt(size_t i) const { return *_components[i]; }
    // Changes whenever a component is added to this object or taken off it: an answer about its components
    // that was remembered together with this number still holds while it reads the same.
    uint32_t ComponentsVersion() const { return _componentsVersion; }

    HandleId GetHandleId() const { return _id; }
    Handle<GameObject> GetHandle() { return Handle<GameObject>(this); }
    bool IsDestroyMarked() const { return _destroyMarked; }
    bool IsDontDestroyOnLoad() const;

private:
    friend class Runtime;
    friend class Scene;
    friend class Transform;
    friend class SceneBuilder;

    void PropagateActive(bool parentActive);
    void WakeComponents();
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);

    Runtime* _runtime;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    HandleId _id;
    uint32_t _componentsVersion = 0;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false; // true once placed in an active hierarchy of a scene
    bool _destroyMarked = false;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<GameObject>> _children;
};

template <class T>
T* Component::GetComponent() const
{
    return _owner->GetComponent<T>();
}

// The placement reads that physics and the queries make of many objects every step: inline, as each is a few
// multiplications once the parent is up to date.
inline Vec3 Transform::Position() const
{
    UpdateWorld();
    return Vec3(_localToWorld[3]);
}

inline Vec3 Transform::PositionUncached() const
{
    if (!_dirty)
    {
        return Vec3(_localToWorld[3]);
    }
    const GameObject* parentObject = _owner->Parent();
    if (!parentObject)
    {
        return _localPosition;
    }
    const Transform& parent = parentObject->GetTransform();
    parent.UpdateWorld();
    // The last column of parent * local, summed in the order the matrix product sums it.
    const Mat4& m = parent._localToWorld;
    const Vec4 p = m[0] * _localPosition.x + m[1] * _localPosition.y + m[2] * _localPosition.z + m[3] * 1.0f;
    return Vec3(p);
}

inline float Transform::PositionZUncached() const
{
    if (!_dirty)
    {
        return _localToWorld[3].z;
    }
    const GameObject* parentObject = _owner->Parent();
    if (!parentObject)
    {
        return _localPosition.z;
    }
    const Transform& parent = parentObject->GetTransform();
    parent.UpdateWorld();
    // PositionUncached's sum for this one coordinate, term by term in its order.
    const Mat4& m = parent._localToWorld;
    return m[0].z * _localPosition.x + m[1].z * _localPosition.y + m[2].z * _localPosition.z + m[3].z * 1.0f;
}

inline Quat Transform::RotationUncached() const
{
    if (!_dirty)
    {
        return _worldRotation;
    }
    const GameObject* parentObject = _owner->Parent();
    if (!parentObject)
    {
        return _localRotation;
    }
    const Transform& parent = parentObject->GetTransform();
    parent.UpdateWorld();
    return glm::normalize(parent._worldRotation * _localRotation);
}

inline void Transform::PlacementUncached(Vec3& position, Quat& rotation, Vec3& scale) const
{
    if (!_dirty)
    {
        position = Vec3(_localToWorld[3]);
        rotation = _worldRotation;
        scale = _lossyScale;
        return;
    }
    const GameObject* parentObject = _owner->Parent();
    if (!parentObject)
    {
        position = _localPosition;
        rotation = _localRotation;
        scale = _localScale;
        return;
    }
    const Transform& parent = parentObject->GetTransform();
    parent.UpdateWorld();
    // As UpdateWorld computes each of them.
    const Mat4& m = parent._localToWorld;
    position = Vec3(m[0] * _localPosition.x + m[1] * _localPosition.y + m[2] * _localPosition.z + m[3] * 1.0f);
    rotation = glm::normalize(parent._worldRotation * _localRotation);
    scale = parent._lossyScale * _localScale;
}

inline void Transform::PositionAndScaleUncached(Vec3& position, Vec3& scale) const
{
    if (!_dirty)
    {
        position = Vec3(_localToWorld[3]);
        scale = _lossyScale;
        return;
    }
    const GameObject* parentObject = _owner->Parent();
    if (!parentObject)
    {
        position = _localPosition;
        scale = _localScale;
        return;
    }
    const Transform& parent = parentObject->GetTransform();
    parent.UpdateWorld();
    const Mat4& m = parent._localToWorld;
    position = Vec3(m[0] * _localPosition.x + m[1] * _localPosition.y + m[2] * _localPosition.z + m[3] * 1.0f);
    scale = parent._lossyScale * _localScale;
}

// Switches a referenced object on or off; an absent (deleted or never set) reference is left alone.
inline void SetActive(const Handle<GameObject>& object, bool active)
{
    if (GameObject* o = object.Get())
    {
        o->SetActive(active);
    }
}

} // namespace Engine
