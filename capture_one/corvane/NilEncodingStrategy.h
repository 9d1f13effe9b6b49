#pragma once

namespace Corvane {

// What an explicitly written empty value becomes: the null descriptor or the
// missing value.
enum class NilEncodingStrategy { null, missingValue };

} // namespace Corvane
