#pragma once

#include "Settings.h"

#include <cstdint>

namespace drovanev2
{
// The note engine. Only the seed state exists so far; scheduling follows.
class GenerativeEngine
{
public:
    std::uint32_t seedRandom = 1;
};
} // namespace drovanev2
