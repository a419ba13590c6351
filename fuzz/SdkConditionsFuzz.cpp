// sdk.json: how the outside world behaves, as every stand-in reads it.
#include "FuzzSupport.h"
#include "ServiceFileFuzz.h"

#include "sdk/SdkConditions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::QuietLogs quiet;
    Sdk::SdkConditions::Load(Fuzz::DataDirWith("sdk.json", data, size));
    return 0;
}
