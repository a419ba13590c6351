#include "engine/animation/AnimationCurve.h"

#include "engine/scene/FieldValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace Engine
{

namespace
{

void SortByTime(std::vector<Keyframe>& keys)
{
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; });
}

float Slope(const Keyframe& a, const Keyframe& b)
{
    const float dt = b.Time - a.Time;
    return dt > 0.0f ? (b.Value - a.Value) / dt : 0.0f;
}

// Gives key i the slopes of the segments on either side; an end key takes its one segment's slope on both.
void SetLinearTangents(std::vector<Keyframe>& keys, size_t i)
{
    const bool hasPrevious = i > 0;
    const bool hasNext = i + 1 < keys.size();
    const float in = hasPrevious ? Slope(keys[i - 1], keys[i]) : (hasNext ? Slope(keys[i], keys[i + 1]) : 0.0f);
    const float out = hasNext ? Slope(keys[i], keys[i + 1]) : in;
    keys[i].InTangent = in;
    keys[i].OutTangent = out;
}

// Whether v times any of the Hermite weights, summed as EvaluateKeys sums them, gives v back to the bit.
// For +0 every term is a zero and one of them is +0. For a power of two of at least 1 every product is
// exact and the weights h00 = (c + 1) and h01 = -c, c = 2s³ - 3s², add up to exactly 1 in float: for c
// of at least 1/2 in size 1 + c is exact, and below that its rounding error is too small to move 1 + e
// off 1. Other values may come out an ulp away somewhere between the keys.
bool HeldExactly(float v)
{
    if (v == 0.0f)
    {
        return !std::signbit(v);
    }
    int exponent = 0;
    return std::frexp(std::fabs(v), &exponent) == 0.5f && exponent >= 1 && exponent <= 100;
}

} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys)
    : _keys(std::move(keys))
{
    SortByTime(_keys);
    Prepare();
}

void AnimationCurve::Prepare()
{
    _constant = true;
    _constantValue = 0.0f;
    if (_keys.empty())
    {
        return;
    }
    const float value = _keys.front().Value;
    _constant = HeldExactly(value);
    for (const Keyframe& k : _keys)
    {
        // Zero tangents add signed zeros only; the values must match to the bit, sign included.
        _constant = _constant && std::memcmp(&k.Value, &value, sizeof value) == 0 && k.InTangent == 0.0f &&
                    k.OutTangent == 0.0f;
    }
    _constantValue = value;
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys))
{}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    return PiecewiseLinear({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

AnimationCurve AnimationCurve::PiecewiseLinear(const std::vector<std::pair<float, float>>& points)
{
    std::vector<Keyframe> keys;
    keys.reserve(points.size());
    for (const auto& [time, value] : points)
    {
        keys.push_back({time, value, 0.0f, 0.0f});
    }
    SortByTime(keys);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        SetLinearTangents(keys, i);
    }
    AnimationCurve curve;
    curve._keys = std::move(keys);
    curve.Prepare();
    return curve;
}

float AnimationCurve::EvaluateKeys(float t) const
{
    if (_keys.empty())
    {
        return 0.0f;
    }
    if (t <= _keys.front().Time)
    {
        return _keys.front().Value;
    }
    if (t >= _keys.back().Time)
    {
        return _keys.back().Value;
    }
    // First key after t; keys of equal time make a step to the later one. Two keys (the common case) have
    // the second one.
    const auto next = _keys.size() == 2 ? _keys.begin() + 1
                                        : std::upper_bound(_keys.begin(), _keys.end(), t, [](float time, const Keyframe& k) {
                                              return time < k.Time;
                                          });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float duration = b.Time - a.Time;
    if (duration <= 0.0f)
    {
        return b.Value;
    }
    // Hermite basis on s in [0, 1]; the tangents are per second, so they scale with the segment's duration.
    const float s = (t - a.Time) / duration;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.Value + h10 * duration * a.OutTangent + h01 * b.Value + h11 * duration * b.InTangent;
}

void FieldTraits<AnimationCurve>::Read(const FieldValue& v, AnimationCurve& out)
{
    std::optional<FieldValue> list;
    if (v.IsObject())
    {
        for (const std::string& name : v.MemberNames())
        {
            if (name != "keys")
            {
                throw FieldError("unknown curve key '" + name + "' (a curve is {\"keys\": [...]})");
            }
        }
        list = v.Member("keys");
        if (!list)
        {
            throw FieldError("expected {\"keys\": [[time, value, inTangent, outTangent], ...]}, got " + v.Describe());
        }
    }
    else
    {
        list = v;
    }
    if (!list->IsArray())
    {
        throw FieldError("expected a list of keys [[time, value, inTangent, outTangent], ...], got " +
                         list->Describe());
    }

    struct ReadKey
    {
        Keyframe Key;
        bool LinearTangents;
    };

    std::vector<ReadKey> read;
    for (size_t i = 0; i < list->Size(); ++i)
    {
        const FieldValue item = list->At(i);
        const size_t size = item.IsArray() ? item.Size() : 0;
        if (size != 2 && size != 4)
        {
            throw FieldError("key " + std::to_string(i) +
                             ": expected [time, value] or [time, value, inTangent, outTangent], got " +
                             item.Describe());
        }
        float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t n = 0; n < size; ++n)
        {
            const FieldValue number = item.At(n);
            if (!number.IsNumber())
            {
                throw FieldError("key " + std::to_string(i) + ": expected numbers, got " + item.Describe());
            }
            numbers[n] = number.AsFloat();
            if (!std::isfinite(numbers[n]))
            {
                throw FieldError("key " + std::to_string(i) + ": numbers must be finite, got " + item.Describe());
            }
        }
        read.push_back({{numbers[0], numbers[1], numbers[2], numbers[3]}, size == 2});
    }
    std::stable_sort(read.begin(), read.end(),
                     [](const ReadKey& a, const ReadKey& b) { return a.Key.Time < b.Key.Time; });
    std::vector<Keyframe> keys;
    keys.reserve(read.size());
    for (const ReadKey& r : read)
    {
        keys.push_back(r.Key);
    }
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (read[i].LinearTangents)
        {
            SetLinearTangents(keys, i);
        }
    }
    out = AnimationCurve(std::move(keys));
}

} // namespace Engine
