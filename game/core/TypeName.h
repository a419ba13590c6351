#pragma once

#include <string>
#include <typeinfo>

namespace Brindlemoss::Casual::SDK
{

// The simple (unqualified) name of a type, as the singleton logs print it: "GameManager".
std::string SimpleTypeName(const std::type_info& type);

template <class T>
std::string SimpleTypeName()
{
    return SimpleTypeName(typeid(T));
}

} // namespace Brindlemoss::Casual::SDK
