#pragma once

#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::SDK
{

// One day of the daily calendar: coins, or a skin on the first pass through the calendar and coins after it.
struct DailyRewardEntity
{
    bool isSkin = false;
    int Value = 0;            // coins of a coin day; the skin index of a skin day
    int AlternativeValue = 0; // coins a skin day pays once its skin cannot be given

    static void Reflect(Engine::StructFields<DailyRewardEntity>& f)
    {
        f.Field("isSkin", &DailyRewardEntity::isSkin)
            .Field("Value", &DailyRewardEntity::Value)
            .Field("AlternativeValue", &DailyRewardEntity::AlternativeValue);
    }
};

} // namespace Brindlemoss::Casual::SDK
