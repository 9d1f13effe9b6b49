#pragma once

#include "platform/core/Error.h"

namespace Corvane {

// The three texts of an error on three lines, with the usual stand-ins for a missing
// one (a null text is missing; an empty text is present).
QString printableDescription(const Platform::Error& error);

} // namespace Corvane
