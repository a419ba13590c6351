#pragma once

#include "engine/animation/AnimationCurve.h"
#include "engine/animation/AnimationProperties.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class GameObject;

// A named call a clip makes when its playhead crosses Time (seconds into the clip).
struct AnimationEvent
{
    float Time = 0.0f;
    std::string FunctionName;
    EventArgument Argument;
};

// One curve of a clip and what it drives: Property of the object at Path below the animated object
// ("" is the animated object itself).
struct AnimatedProperty
{
    std::string Path;
    std::string Property;
    PropertyTarget Target;
    AnimationCurve Curve;
};

// The objects a clip writes to, resolved from one animated object (one entry per distinct path). The first
// few are kept in place, so that a step of a small clip reads them where its player keeps its own state.
class ClipBindings
{
public:
    void clear()
    {
        _size = 0;
        _more.clear();
    }

    // Room for count entries; rebinding then allocates nothing.
    void reserve(size_t count)
    {
        if (count > INLINE)
        {
            _more.reserve(count - INLINE);
        }
    }

    void emplace_back(GameObject* object)
    {
        if (_size < INLINE)
        {
            _inline[_size] = Handle<GameObject>(object);
        }
        else
        {
            _more.emplace_back(object);
        }
        ++_size;
    }

    size_t size() const { return _size; }

    bool empty() const { return _size == 0; }

    const Handle<GameObject>& operator[](size_t i) const { return i < INLINE ? _inline[i] : _more[i - INLINE]; }

private:
    static constexpr size_t INLINE = 3;

    Handle<GameObject> _inline[INLINE];
    std::vector<Handle<GameObject>> _more;
    size_t _size = 0;
};

// Where a held pose was last found held, kept by its player between steps: while every object it reaches is the
// one it was and keeps the components it had, the places the test read are read again directly.
class HeldProbes
{
public:
    void Clear() { _valid = false; }

    bool Valid() const { return _valid; }

    enum class Found : uint8_t
    {
        Held,
        NotHeld,
        Unsure, // an object is not the one it was, or its components changed: the whole test must tell
    };

    // The test of the probes on their own: root is the object the clip's targets were bound from.
    Found Test(const GameObject& root) const
    {
        if (!_valid)
        {
            return Found::Unsure;
        }
        for (size_t k = 0; k < _reachedCount; ++k)
        {
            const Reached& reached = _reached[k];
            const GameObject* object = &root;
            if (!reached.Self)
            {
                object = static_cast<const GameObject*>(HandleTable::Get().Resolve(reached.Id));
                if (object != reached.Object)
                {
                    return Found::Unsure;
                }
            }
            if (object->ComponentsVersion() != reached.Components)
            {
                return Found::Unsure;
            }
        }
        for (size_t k = 0; k < _placeCount; ++k)
        {
            const Place& place = _places[k];
            if (place.Number ? *place.Number != place.Value : *place.Flag != (place.Value >= 0.5f))
            {
                return Found::NotHeld;
            }
        }
        return Found::Held;
    }

private:
    friend class AnimationClip;

    struct Reached
    {
        const GameObject* Object = nullptr;
        uint32_t Components = 0;
        bool Self = false; // the animated object itself, alive while its player runs
        HandleId Id;       // otherwise, looked up again at each test
    };

    struct Place
    {
        const float* Number = nullptr;
        const bool* Flag = nullptr;
        float Value = 0.0f;
    };

    static constexpr size_t MAX_REACHED = 4;
    static constexpr size_t MAX_PLACES = 8;

    Reached _reached[MAX_REACHED];
    Place _places[MAX_PLACES];
    uint8_t _reachedCount = 0;
    uint8_t _placeCount = 0;
    bool _valid = false;
};

// Keyframed properties and events over Length seconds, played once or looping. Immutable once loaded and
// shared by every animator that plays it.
class AnimationClip
{
public:
    // source names the file (or code) the clip came from, for messages.
    AnimationClip(std::string name, float lengthSeconds, bool loop, std::string source = {});

    const std::string& Name() const { return _name; }

    const std::string& Source() const { return _source; }

    float Length() const { return _length; }

    bool Loop() const { return _loop; }

    // Adds a curve for a property of the object at path; false (nothing added) when no property of that name
    // is registered.
    bool AddCurve(std::string path, std::string property, AnimationCurve curve);
    // Adds an event, kept in time order (events of equal time keep the order they were added in).
    void AddEvent(AnimationEvent event);

    const std::vector<AnimatedProperty>& Curves() const { return _curves; }

    const std::vector<AnimationEvent>& Events() const { return _events; }

    bool HasCurves() const { return !_curves.empty(); }

    // Whether sampling may run code of the objects' own (a registered property's setter, an "active" change);
    // transform channels never do.
    bool SamplingCallsOut() const { return _callsOut; }

    // Resolves the clip's paths below root; a missing object is warned about once per clip and path and
    // its curves are skipped.
    ClipBindings Bind(GameObject& root) const;
    // The same into targets, whose room is kept: rebinding allocates nothing once it was large enough.
    void Bind(GameObject& root, ClipBindings& targets) const;

    size_t TrackCount() const { return _tracks.size(); }

    // Writes every animated property at clip time t (seconds, clamped to [0, Length]). Transform channels of
    // one object are written together; "active" goes last, since it may run the object's callbacks. root is
    // the object targets were bound from: it is alive while its player runs, so the path "" writes to it
    // without looking its handle up.
    void Sample(GameObject& root, const ClipBindings& targets, float t) const;
    // Whether every curve holds one value all along and every object it reaches holds that value already, so
    // that Sample at any time would change nothing and run nothing. False for a clip that is not held
    // throughout, or turns objects by angles (writing those back can move a rotation by a rounding).
    bool AlreadyHeld(GameObject& root, const ClipBindings& targets) const;
    // The same, for a player that keeps probes between steps: a pose found held leaves in probes where it was
    // read, and the next test reads only those places while they are still the places. Probes are the player's
    // for this clip and these targets: it clears them when either changes.
    bool AlreadyHeld(GameObject& root, const ClipBindings& targets, HeldProbes& probes) const;

    // True the first time a given fault of this clip is reported, so that a looping clip warns once.
    bool FirstReport(const std::string& key) const { return _reported.insert(key).second; }

private:
    // What Sample needs of one curve, kept together with the other curves of its track so that a step reads
    // few places; a held value is read here rather than from the curve.
    struct Channel
    {
        PropertyKind Kind = PropertyKind::Custom;
        bool Constant = false;
        float Value = 0.0f;                     // the curve's value when Constant
        uint32_t Curve = 0;                     // index into _curves
        const PropertySetter* Setter = nullptr; // for Custom
        const PropertyHolds* Holds = nullptr;   // for Custom
        const PropertyHeldAt* HeldAt = nullptr; // for Custom
    };

    // Keeps in probes where a pose just found held was read; leaves them invalid when a place cannot be told.
    void KeepProbes(GameObject& root, const ClipBindings& targets, HeldProbes& probes) const;

    struct Track
    {
        uint32_t FirstChannel = 0; // this track's channels are _channels[FirstChannel, FirstChannel + Channels)
        uint32_t Channels = 0;
        bool Self = false; // the path "": the animated object itself
        bool Position = false;
        bool Scale = false;
        unsigned EulerAxes = 0; // bit per animated axis x, y, z; the others keep the object's angles
        std::string Path;
    };

    Track& TrackFor(const std::string& path);

    // What sampling reads first, together.
    float _length;
    bool _loop;
    bool _callsOut = false;
    bool _mayBeHeld = true; // every channel constant, none an angle, every custom one with a holds test
    std::vector<Track> _tracks;
    std::vector<Channel> _channels; // grouped by track, in the order each track's curves were added
    std::vector<AnimatedProperty> _curves;
    std::vector<AnimationEvent> _events;
    std::string _name;
    std::string _source;
    mutable std::set<std::string> _reported;
};

} // namespace Engine
