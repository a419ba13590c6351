/*
 * Numbers the graphics presets and gives each one a text name, so that code working from strings
 * can find the value and the reverse.
 */
#pragma once

#include <utility>

#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::SDK
{

enum class GraphicsPresetsEnum
{
    Default = 0,
    Preset_1 = 1,
    Preset_2 = 2,
    Preset_3 = 3,
    Preset_4 = 4,
    Preset_5 = 5,
    Preset_6 = 6,
    Preset_7 = 7,
};

const char* ToString(GraphicsPresetsEnum preset);

} // namespace Brindlemoss::Casual::SDK

template <>
struct Engine::EnumNames<Brindlemoss::Casual::SDK::GraphicsPresetsEnum>
{
    using E = Brindlemoss::Casual::SDK::GraphicsPresetsEnum;
    static constexpr bool Defined = true;
    // A value added to the enum needs its pair here as well, or this table has no name for it.
    static constexpr std::pair<const char*, E> Values[] = {
        {"Default", E::Default},   {"Preset_1", E::Preset_1}, {"Preset_2", E::Preset_2}, {"Preset_3", E::Preset_3},
        {"Preset_4", E::Preset_4}, {"Preset_5", E::Preset_5}, {"Preset_6", E::Preset_6}, {"Preset_7", E::Preset_7}};
};
