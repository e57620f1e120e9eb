#include "SpectralTable.h"

#include <algorithm>
#include <vector>

namespace kv
{
const float* SpectralTable::data (int family)
{
    static const std::vector<float> banks ((size_t) families * frames * levels * (size + 1), 0.0f);
    family = std::clamp (family, 0, families - 1);
    return banks.data() + (size_t) family * frames * levels * (size + 1);
}
} // namespace kv
