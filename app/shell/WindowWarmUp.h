#pragma once

namespace Tessery {

// What the first document window of a process pays for once, as it first writes text,
// a percentage and a date and reads an image, done beforehand on a pool thread while the
// document is read: the font database and the fonts' fallbacks, ICU's number and date
// data and the image readers' plugins, which the process shares between its threads.
// Each cache is filled under its own lock, so the window's own first use only finds it
// filled. Runs on any thread but main.
void warmWindowResources();

} // namespace Tessery
