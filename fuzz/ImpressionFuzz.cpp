// Ad impression records as the mediation service hands them over: read, or refused with a runtime_error
// (which its caller reports); anything else escaping is a fault.
#include "FuzzSupport.h"

#include "game/services/ads/AdsImpressionData.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        Brindlemoss::Services::AdsImpressionData::FromJson(std::string(Fuzz::Text(data, size)));
    }
    catch (const std::runtime_error&)
    {}
    return 0;
}
