/*
 * Defines the delegate interface's virtual destructor out of line, defaulted.
 */
#include "tokens/token_naming_ui/TokenControlDelegate.h"

namespace QuillmarkUI {

TokenControlDelegate::~TokenControlDelegate() = default;

} // namespace QuillmarkUI
