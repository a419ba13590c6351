// The one file of the animation module that reads JSON; everything past parsing goes through FieldValue,
// so curves read exactly as they do in scene files.
#include "engine/animation/AnimationLibrary.h"

#include "engine/platform/GameFiles.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/FieldValue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <mutex>
#include <utility>

namespace Engine
{

namespace
{

using Json = nlohmann::json;

// Event times a little past the clip's end still count as at its end (float keys written by hand).
constexpr float EVENT_TIME_TOLERANCE = 1e-4f;

// The outcome of one load, kept for failures as well: a null Asset means the load failed and Error
// says why. Later requests are then answered from the map without touching the file again.
template <class T>
struct Entry
{
    std::shared_ptr<const T> Asset;
    std::string Error;
    // Set once Error has been logged. A failure first met by a silent load (report false) leaves
    // it unset, so the first reporting request still logs it.
    bool Reported = false;
};

// Mutex guards both maps. The transparent std::less<> lets find take a string_view without
// building a std::string.
struct LibraryState
{
    std::mutex Mutex;
    std::map<std::string, Entry<AnimatorController>, std::less<>> Controllers;
    std::map<std::string, Entry<AnimationClip>, std::less<>> Clips;
};

// Built on the first call, which C++ makes thread-safe for a function-local static, so no other
// static's initialization order matters.
LibraryState& State()
{
    static LibraryState state;
    return state;
}

// The name goes in unchanged, so "hero/run" gives "animations/hero/run.json". Cache keys are the
// bare names, not these paths.
std::string RelativePath(std::string_view name)
{
    return "animations/" + std::string(name) + ".json";
}

// Only the address of j is passed on, so the document must outlive the view. The Parse functions
// keep it in a local for the whole read.
FieldValue View(const Json& j)
{
    return FieldValue(&j, nullptr);
}

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// Parses JSON with comments; a syntax error becomes "<label>:<line>:<column>: <what>".
bool ParseJson(std::string_view text, const std::string& label, Json& out, std::string& error)
{
    // Runs before the parser, so text that fails the depth check never reaches it. An empty string
    // means the check passed.
    error = CheckJsonDepth(text, label);
    if (!error.empty())
    {
        return false;
    }
    try
    {
        // The arguments after the text are: no callback, throw on errors, and skip comments.
        out = Json::parse(text.begin(), text.end(), nullptr, true, true);
        return true;
    }
    catch (const Json::parse_error& e)
    {
        // The byte offset in parse_error is what the line and column are worked out from. This
        // type derives from Json::exception, so its handler has to come first.
        error = DescribeJsonSyntaxError(text, label, e.byte, e.what());
        return false;
    }
    catch (const Json::exception& e)
    {
        error = DescribeJsonError(label, e.what());
        return false;
    }
}

void RequireObject(const FieldValue& v, std::string_view what)
{
    if (!v.IsObject())
    {
        throw FieldError("expected " + std::string(what) + " as an object {...}, got " + v.Describe());
    }
}

// An unknown key fails the load instead of being ignored, so a misspelt "lenght" cannot pass
// unnoticed. A newly supported key must be added to its caller's list as well as read there.
void CheckKeys(const FieldValue& v, std::initializer_list<std::string_view> allowed)
{
    for (const std::string& key : v.MemberNames())
    {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        {
            std::string list;
            for (std::string_view a : allowed)
            {
                list += list.empty() ? "" : ", ";
                list += a;
            }
            throw FieldError("unknown key " + Quoted(key) + " (expected " + list + ")");
        }
    }
}

// Reads member `key` when present; the error names the key.
template <class Fn>
void WithMember(const FieldValue& v, std::string_view key, Fn&& fn)
{
    // An absent member is no error here: fn does not run and the caller's variable keeps its
    // default. Required members are checked by the callers.
    if (auto member = v.Member(key))
    {
        try
        {
            fn(*member);
        }
        catch (const FieldError& e)
        {
            // Each level puts its own name in front as the error passes outwards. A bad exit
            // target ends up as "animations/hero.json: layer 'Base': state 'Idle': exit: to: no
            // state 'Run' in this layer".
            throw FieldError(std::string(key) + ": " + e.what());
        }
    }
}

// Refuses infinity and NaN at the door. NaN would slip through the range checks further on, since
// it compares false with both "< 0" and "> length".
float ReadFloat(const FieldValue& v)
{
    const float f = v.AsFloat();
    if (!std::isfinite(f))
    {
        throw FieldError("expected a finite number, got " + v.Describe());
    }
    return f;
}

// ---------------------------------------------------------------------------------------------------------
// Clips

AnimatedProperty ReadCurve(const FieldValue& v)
{
    RequireObject(v, "a curve");
    CheckKeys(v, {"path", "property", "keys"});
    AnimatedProperty p;
    WithMember(v, "path", [&](const FieldValue& m) { p.Path = m.AsString(); });
    WithMember(v, "property", [&](const FieldValue& m) { p.Property = m.AsString(); });
    // A missing and an empty "property" look the same here, and both are refused. The path may be
    // left out and then stays as AnimatedProperty sets it up.
    if (p.Property.empty())
    {
        throw FieldError("a curve needs a \"property\"");
    }
    // Fetched directly rather than through WithMember, because the keys are required and their
    // errors should name the property they animate.
    const auto keys = v.Member("keys");
    if (!keys)
    {
        throw FieldError("curve of " + Quoted(p.Property) + " needs \"keys\"");
    }
    try
    {
        FieldTraits<AnimationCurve>::Read(*keys, p.Curve);
    }
    catch (const FieldError& e)
    {
        throw FieldError("curve of " + Quoted(p.Property) + ": " + e.what());
    }
    return p;
}

// Checks the event by itself only. Whether its time fits the clip is left to ReadClip, as the
// length may depend on the events.
AnimationEvent ReadEvent(const FieldValue& v)
{
    RequireObject(v, "an event");
    CheckKeys(v, {"time", "function", "float", "int", "string"});
    AnimationEvent event;
    WithMember(v, "time", [&](const FieldValue& m) { event.Time = ReadFloat(m); });
    WithMember(v, "function", [&](const FieldValue& m) { event.FunctionName = m.AsString(); });
    WithMember(v, "float", [&](const FieldValue& m) { event.Argument.Float = ReadFloat(m); });
    WithMember(v, "int", [&](const FieldValue& m) { event.Argument.Int = m.AsInt(); });
    WithMember(v, "string", [&](const FieldValue& m) { event.Argument.String = m.AsString(); });
    if (event.FunctionName.empty())
    {
        throw FieldError("an event needs a \"function\"");
    }
    return event;
}

// Throws FieldError naming the clip and the fault.
std::shared_ptr<const AnimationClip> ReadClip(const FieldValue& v, const std::string& name, const std::string& label)
{
    try
    {
        RequireObject(v, "a clip");
        CheckKeys(v, {"name", "length", "loop", "curves", "events"});
        // Optional, to tell a length left out (worked out below) from one written as 0.
        std::optional<float> length;
        bool loop = false;
        std::vector<AnimatedProperty> curves;
        std::vector<AnimationEvent> events;
        WithMember(v, "length", [&](const FieldValue& m) { length = ReadFloat(m); });
        WithMember(v, "loop", [&](const FieldValue& m) { loop = m.AsBool(); });
        // The value is read and dropped: the clip gets its name from the caller, which is the file
        // name, the key in "clips" or the state's name.
        WithMember(v, "name", [&](const FieldValue& m) { m.AsString(); });
        WithMember(v, "curves", [&](const FieldValue& m) {
            if (!m.IsArray())
            {
                throw FieldError("expected a list, got " + m.Describe());
            }
            for (size_t i = 0; i < m.Size(); ++i)
            {
                curves.push_back(ReadCurve(m.At(i)));
            }
        });
        WithMember(v, "events", [&](const FieldValue& m) {
            if (!m.IsArray())
            {
                throw FieldError("expected a list, got " + m.Describe());
            }
            for (size_t i = 0; i < m.Size(); ++i)
            {
                events.push_back(ReadEvent(m.At(i)));
            }
        });

        // The length of a clip that gives none is its latest key or event: curves ending at 0.8
        // and 1.2 with an event at 1.5 make 1.5. Starting from 0 keeps it from going negative.
        float end = 0.0f;
        for (const AnimatedProperty& p : curves)
        {
            end = std::max(end, p.Curve.EndTime());
        }
        for (const AnimationEvent& e : events)
        {
            end = std::max(end, e.Time);
        }
        // Only a written length can be negative, as the derived one starts at 0.
        if (length && *length < 0.0f)
        {
            throw FieldError("length must not be negative, got " + std::to_string(*length));
        }
        const float clipLength = length.value_or(end);

        auto clip = std::make_shared<AnimationClip>(name, clipLength, loop, label);
        for (AnimatedProperty& p : curves)
        {
            // Copied because AddCurve takes the strings by move, and the error below still needs
            // them.
            const std::string property = p.Property;
            const std::string path = p.Path;
            if (!clip->AddCurve(std::move(p.Path), std::move(p.Property), std::move(p.Curve)))
            {
                throw FieldError("unknown property " + Quoted(property) + " (path " + Quoted(path) + ")");
            }
        }
        for (AnimationEvent& e : events)
        {
            // With a length of 1, an event at 1.00005 is accepted and one at 1.001 is refused.
            if (e.Time < 0.0f || e.Time > clipLength + EVENT_TIME_TOLERANCE)
            {
                throw FieldError("event " + Quoted(e.FunctionName) + " at " + std::to_string(e.Time) +
                                 " s lies outside the clip's 0.." + std::to_string(clipLength) + " s");
            }
            // Pulled back to the end so that a looping clip cannot miss it. FireEvents starts at
            // the pass that holds the step's start: with length 1 and an event left at 1.00005, a
            // step ending at 1.00002 would not reach it, and the next would begin with pass 1 and
            // look for it at 2.00005.
            e.Time = std::min(e.Time, clipLength);
            clip->AddEvent(std::move(e));
        }
        return clip;
    }
    catch (const FieldError& e)
    {
        throw FieldError("clip " + Quoted(name) + ": " + e.what());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Controllers

struct ClipLookup
{
    // A reference, so the map must outlive the lookup. ReadController holds both as locals, with
    // the map declared first.
    const std::map<std::string, std::shared_ptr<const AnimationClip>>& Inline;
};

// Declared ahead because ResolveClip needs the cache, while the cache's functions need the
// parsers.
std::pair<std::shared_ptr<const AnimationClip>, std::string> LoadClipEntry(std::string_view name, bool report);

// A state's clip comes in three forms: null for none, an object for a clip written in place, or a
// name. A clip written in place takes the state's name and goes into neither the inline map nor
// the cache.
std::shared_ptr<const AnimationClip> ResolveClip(const FieldValue& v, const std::string& stateName,
                                                 const ClipLookup& clips, const std::string& label)
{
    if (v.IsNull())
    {
        return nullptr;
    }
    if (v.IsObject())
    {
        return ReadClip(v, stateName, label);
    }
    const std::string name = v.AsString();
    // The controller's own clips come first, so one of them hides a clip file of the same name.
    if (auto it = clips.Inline.find(name); it != clips.Inline.end())
    {
        return it->second;
    }
    // Loaded silently, because a failure becomes part of the controller's error and would
    // otherwise be logged twice.
    auto [clip, error] = LoadClipEntry(name, false);
    if (!clip)
    {
        throw FieldError("clip " + Quoted(name) + " is neither in this file's \"clips\" nor loadable: " + error);
    }
    return clip;
}

// Turns FindState's negative "not found" into an error, so an index returned from here is 0 or
// more.
int StateIndex(const AnimatorLayer& layer, const std::string& name)
{
    const int index = layer.FindState(name);
    if (index < 0)
    {
        throw FieldError("no state " + Quoted(name) + " in this layer");
    }
    return index;
}

// Returns the index of the trigger, adding it when new. Indices stay valid because names are only
// appended. With "triggers": ["jump"], a transition on "run" adds index 1, and a second one on
// "run" gets 1 again.
int AddTrigger(AnimatorController& controller, const std::string& name)
{
    if (name.empty())
    {
        throw FieldError("a trigger needs a name");
    }
    int index = controller.FindTrigger(name);
    if (index < 0)
    {
        index = static_cast<int>(controller.Triggers.size());
        controller.Triggers.push_back(name);
    }
    return index;
}

AnimatorLayer ReadLayer(const FieldValue& v, size_t index, AnimatorController& controller, const ClipLookup& clips,
                        const std::string& label)
{
    AnimatorLayer layer;
    // A name is settled before anything is checked, so that the errors below can say which layer
    // they mean, even when v is not an object.
    layer.Name = "Layer " + std::to_string(index);
    if (v.IsObject())
    {
        if (auto name = v.Member("name"); name && name->IsString())
        {
            layer.Name = name->AsString();
        }
    }
    try
    {
        RequireObject(v, "a layer");
        CheckKeys(v, {"name", "default", "states", "transitions"});
        const auto states = v.Member("states");
        if (!states || !states->IsArray() || states->Size() == 0)
        {
            throw FieldError("expected \"states\": a list of at least one state");
        }
        // Names first, so that exits may point at states listed later.
        std::vector<FieldValue> exits;
        for (size_t i = 0; i < states->Size(); ++i)
        {
            const FieldValue s = states->At(i);
            AnimatorState state;
            try
            {
                RequireObject(s, "a state");
                CheckKeys(s, {"name", "clip", "speed", "exit"});
                WithMember(s, "name", [&](const FieldValue& m) { state.Name = m.AsString(); });
                if (state.Name.empty())
                {
                    throw FieldError("a state needs a \"name\"");
                }
                // Exits, transitions and the default refer to states by name, so a name must be
                // unique within its layer. The state itself is not in the list yet, so only
                // earlier ones are compared.
                if (layer.FindState(state.Name) >= 0)
                {
                    throw FieldError("a second state of this name");
                }
                if (auto clip = s.Member("clip"))
                {
                    state.Clip = ResolveClip(*clip, state.Name, clips, label);
                }
                WithMember(s, "speed", [&](const FieldValue& m) {
                    state.Speed = ReadFloat(m);
                    if (state.Speed < 0.0f)
                    {
                        throw FieldError("expected a speed of 0 or more, got " + m.Describe());
                    }
                });
            }
            catch (const FieldError& e)
            {
                // The index stands in when the fault came before a name was read.
                throw FieldError("state " + (state.Name.empty() ? std::to_string(i) : Quoted(state.Name)) + ": " +
                                 e.what());
            }
            layer.States.push_back(std::move(state));
        }
        // The second pass, with all names known, so an exit may lead to a later state or back to
        // its own. The first pass adds one state per element or throws, so States[i] belongs to
        // At(i).
        for (size_t i = 0; i < states->Size(); ++i)
        {
            AnimatorState& state = layer.States[i];
            try
            {
                WithMember(states->At(i), "exit", [&](const FieldValue& m) {
                    RequireObject(m, "an exit");
                    CheckKeys(m, {"to", "time"});
                    ExitTransition exit;
                    WithMember(m, "to", [&](const FieldValue& to) { exit.To = StateIndex(layer, to.AsString()); });
                    // StateIndex never gives a negative index, so a negative one here means that
                    // "to" was left out.
                    if (exit.To < 0)
                    {
                        throw FieldError("an exit needs \"to\"");
                    }
                    WithMember(m, "time", [&](const FieldValue& t) {
                        exit.ExitTime = ReadFloat(t);
                        if (exit.ExitTime < 0.0f)
                        {
                            throw FieldError("expected a normalized time of 0 or more, got " + t.Describe());
                        }
                    });
                    // Stored only once the whole exit has been read and checked.
                    state.Exit = exit;
                });
            }
            catch (const FieldError& e)
            {
                throw FieldError("state " + Quoted(state.Name) + ": " + e.what());
            }
        }
        // Read after the states, since the name is looked up among them.
        WithMember(v, "default", [&](const FieldValue& m) { layer.DefaultState = StateIndex(layer, m.AsString()); });
        WithMember(v, "transitions", [&](const FieldValue& m) {
            if (!m.IsArray())
            {
                throw FieldError("expected a list, got " + m.Describe());
            }
            for (size_t i = 0; i < m.Size(); ++i)
            {
                const FieldValue t = m.At(i);
                try
                {
                    RequireObject(t, "a transition");
                    CheckKeys(t, {"trigger", "from", "to"});
                    TriggerTransition transition;
                    std::string trigger;
                    WithMember(t, "trigger", [&](const FieldValue& x) { trigger = x.AsString(); });
                    // A missing "trigger" arrives as an empty name, which AddTrigger refuses. The
                    // index counts within the controller, so layers naming the same trigger share
                    // it.
                    transition.Trigger = AddTrigger(controller, trigger);
                    WithMember(t, "from", [&](const FieldValue& x) {
                        const std::string from = x.AsString();
                        // "any" is a reserved word here: it stands for every state and is not
                        // looked up among the names.
                        transition.From = from == "any" ? TriggerTransition::ANY_STATE : StateIndex(layer, from);
                    });
                    const auto to = t.Member("to");
                    if (!to)
                    {
                        throw FieldError("a transition needs \"to\"");
                    }
                    WithMember(t, "to", [&](const FieldValue& x) { transition.To = StateIndex(layer, x.AsString()); });
                    layer.Transitions.push_back(transition);
                }
                catch (const FieldError& e)
                {
                    // Gives the position in the list. WithMember then adds the key, as in
                    // "transitions: 2: to: no state 'Run' in this layer".
                    throw FieldError(std::to_string(i) + ": " + e.what());
                }
            }
        });
    }
    catch (const FieldError& e)
    {
        throw FieldError("layer " + Quoted(layer.Name) + ": " + e.what());
    }
    return layer;
}

// The order of reading matters. Listed triggers come first and so get their indices in the order
// written, inline clips come before the layers that name them, and the layers may still append
// triggers of their own.
std::shared_ptr<const AnimatorController> ReadController(const FieldValue& root, std::string name,
                                                         const std::string& label)
{
    RequireObject(root, "a controller");
    CheckKeys(root, {"triggers", "clips", "layers"});
    auto controller = std::make_shared<AnimatorController>();
    controller->Name = std::move(name);
    controller->Source = label;

    WithMember(root, "triggers", [&](const FieldValue& m) {
        if (!m.IsArray())
        {
            throw FieldError("expected a list of names, got " + m.Describe());
        }
        for (size_t i = 0; i < m.Size(); ++i)
        {
            AddTrigger(*controller, m.At(i).AsString());
        }
    });
    // Lives only for this read; ResolveClip hands out shared pointers to the clips in it.
    std::map<std::string, std::shared_ptr<const AnimationClip>> inlineClips;
    if (auto clips = root.Member("clips"))
    {
        if (!clips->IsObject())
        {
            throw FieldError("clips: expected {\"<name>\": {clip}, ...}, got " + clips->Describe());
        }
        for (const std::string& clipName : clips->MemberNames())
        {
            inlineClips[clipName] = ReadClip(*clips->Member(clipName), clipName, label);
        }
    }
    const auto layers = root.Member("layers");
    if (!layers || !layers->IsArray() || layers->Size() == 0)
    {
        throw FieldError("expected \"layers\": a list of at least one layer");
    }
    const ClipLookup lookup{inlineClips};
    for (size_t i = 0; i < layers->Size(); ++i)
    {
        controller->Layers.push_back(ReadLayer(layers->At(i), i, *controller, lookup, label));
    }
    return controller;
}

// ---------------------------------------------------------------------------------------------------------
// The cache

template <class T, class Parse>
std::pair<std::shared_ptr<const T>, std::string> LoadEntry(std::map<std::string, Entry<T>, std::less<>>& entries,
                                                           std::string_view name, bool report, const char* kind,
                                                           Parse&& parse)
{
    // Looks in the map, loads on a miss, then stores the outcome. The lock is taken twice and not
    // held between, so entries must be one of State()'s own maps, which this mutex guards.
    LibraryState& state = State();
    {
        std::lock_guard lock(state.Mutex);
        if (auto it = entries.find(name); it != entries.end())
        {
            Entry<T>& entry = it->second;
            // std::exchange gives back the old flag while setting it, so the first reporting
            // request logs and later ones stay quiet. It is evaluated only for a reported failure,
            // so a silent request leaves the flag alone.
            if (report && !entry.Asset && !std::exchange(entry.Reported, true))
            {
                Log::Error(entry.Error);
            }
            // Unlike the log line, this is noted on every reporting request that fails.
            if (report && !entry.Asset)
            {
                GameFiles::NoteUnloadable(entry.Error);
            }
            return {entry.Asset, entry.Error};
        }
    }
    // Parsed without the lock: a controller's parse loads its clips through here.
    Entry<T> entry;
    const std::string relative = RelativePath(name);
    if (auto text = Resources::LoadText(relative))
    {
        // On failure the parser returns null and writes the reason to entry.Error, which keeps the
        // two fields in step.
        entry.Asset = parse(*text, std::string(name), relative, &entry.Error);
    }
    else
    {
        entry.Error = std::string(kind) + " " + Quoted(name) + " not found (looked for " + relative + ")";
    }
    if (report && !entry.Asset)
    {
        entry.Reported = true;
        Log::Error(entry.Error);
        GameFiles::NoteUnloadable(entry.Error);
    }
    // Copied out before the entry is moved into the map.
    std::pair<std::shared_ptr<const T>, std::string> result{entry.Asset, entry.Error};
    std::lock_guard lock(state.Mutex);
    // If another thread stored the same name in the meantime, emplace keeps that entry. This
    // caller then returns the asset it parsed itself, and later requests get the stored one.
    entries.emplace(std::string(name), std::move(entry));
    return result;
}

std::pair<std::shared_ptr<const AnimationClip>, std::string> LoadClipEntry(std::string_view name, bool report)
{
    return LoadEntry(State().Clips, name, report, "animation clip", AnimationLibrary::ParseClip);
}

} // namespace

std::shared_ptr<const AnimatorController> AnimationLibrary::LoadController(std::string_view name)
{
    // Callers get only the asset, null on failure; the reason has gone to the log.
    return LoadEntry(State().Controllers, name, true, "animation controller", ParseController).first;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::LoadClip(std::string_view name)
{
    return LoadClipEntry(name, true).first;
}

// Does not put its result in the cache, though clips the controller refers to by name are loaded
// through it and stay there. error may be null when the caller does not want the reason.
std::shared_ptr<const AnimatorController> AnimationLibrary::ParseController(std::string_view text, std::string name,
                                                                            std::string label, std::string* error)
{
    std::string message;
    Json root;
    if (!ParseJson(text, label, root, message))
    {
        if (error)
        {
            *error = std::move(message);
        }
        return nullptr;
    }
    try
    {
        // The view points into root, which lives until this function returns. The label is passed
        // without a move because the handler below still uses it.
        return ReadController(View(root), std::move(name), label);
    }
    catch (const FieldError& e)
    {
        // A FieldError does not know its file, so the label goes in front here; a syntax error
        // already begins with it.
        if (error)
        {
            *error = label + ": " + e.what();
        }
        return nullptr;
    }
}

// Reads a clip from text alone, without the cache. A faulty one gives, for example,
// "animations/run.json: clip 'run': length must not be negative, got -1.000000".
std::shared_ptr<const AnimationClip> AnimationLibrary::ParseClip(std::string_view text, std::string name,
                                                                 std::string label, std::string* error)
{
    std::string message;
    Json root;
    if (!ParseJson(text, label, root, message))
    {
        if (error)
        {
            *error = std::move(message);
        }
        return nullptr;
    }
    try
    {
        return ReadClip(View(root), name, label);
    }
    catch (const FieldError& e)
    {
        if (error)
        {
            *error = label + ": " + e.what();
        }
        return nullptr;
    }
}

// The next LoadController of this name reads the file again. Controllers already handed out live
// on through their shared pointers, and cached clips stay, so the new controller gets the same
// clip objects by name.
void AnimationLibrary::ForgetController(std::string_view name)
{
    std::lock_guard lock(State().Mutex);
    if (auto it = State().Controllers.find(name); it != State().Controllers.end())
    {
        State().Controllers.erase(it);
    }
}

// Drops remembered failures too, so a file that was missing is looked for again and its error can
// be logged again. A load under way on another thread may still add its entry after this.
void AnimationLibrary::ClearCache()
{
    std::lock_guard lock(State().Mutex);
    State().Controllers.clear();
    State().Clips.clear();
}

} // namespace Engine
