/*
 * Turns a type_info into a short readable name by demangling it and trimming the qualifiers.
 */
#include "game/core/TypeName.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

namespace Brindlemoss::Casual::SDK
{

std::string SimpleTypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop template arguments, then namespaces.
    if (const size_t angle = name.find('<'); angle != std::string::npos)
    {
        // This comes first because arguments may hold "::": "A::Box<B::C>" must end as "Box", not
        // "C>".
        name.erase(angle);
    }
    if (const size_t colon = name.rfind("::"); colon != std::string::npos)
    {
        name.erase(0, colon + 2);
    }
    return name;
}

} // namespace Brindlemoss::Casual::SDK
