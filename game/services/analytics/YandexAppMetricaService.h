#pragma once

#include <exception>

namespace Brindlemoss::Services
{

// The revenue-analytics sink. The service is activated by its own component in the scene; until then every
// call is dropped.
class YandexAppMetricaService
{
public:
    static void SetConsent(bool value);
    static void LogException(const std::exception& exception);
};

} // namespace Brindlemoss::Services
