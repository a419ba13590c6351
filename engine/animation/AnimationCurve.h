#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

namespace Engine
{

class FieldValue;

template <class T>
struct FieldTraits;

// One key of a curve. Tangents are slopes (value units per second) on either side of the key.
struct Keyframe
{
    float Time = 0.0f;
    float Value = 0.0f;
    float InTangent = 0.0f;
    float OutTangent = 0.0f;
};

// A value over time: cubic Hermite segments between keys, held at the first and last key's value outside them.
class AnimationCurve
{
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (keys of equal time keep their order and make a step).
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Straight lines through the points (time, value): every key's tangents are the slopes of its segments.
    static AnimationCurve PiecewiseLinear(const std::vector<std::pair<float, float>>& points);

    // Value at time t (seconds); 0 for a curve without keys.
    float Evaluate(float t) const { return _constant ? _constantValue : EvaluateKeys(t); }

    // True when Evaluate gives the same value at every time (a held value, or no keys).
    bool Constant() const { return _constant; }

    const std::vector<Keyframe>& Keys() const { return _keys; }

    bool Empty() const { return _keys.empty(); }

    // Time of the last key, 0 without keys.
    float EndTime() const { return _keys.empty() ? 0.0f : _keys.back().Time; }

private:
    float EvaluateKeys(float t) const;
    // Works out whether the keys make a constant; called whenever the keys are set.
    void Prepare();

    std::vector<Keyframe> _keys;
    bool _constant = true;
    float _constantValue = 0.0f;
};

// Scene files and animation files write a curve as [[time, value, inTangent, outTangent], ...] or
// {"keys": [...]}. A key of two numbers [time, value] takes the slopes of its neighbouring segments as its
// tangents, so a curve of such keys runs in straight lines.
template <>
struct FieldTraits<AnimationCurve>
{
    static void Read(const FieldValue& v, AnimationCurve& out);
};

} // namespace Engine
