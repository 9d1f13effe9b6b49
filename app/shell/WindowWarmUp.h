#pragma once

namespace Tessery {

// What the first document window of a process pays for once, as it first writes text,
// a percentage and a date and reads an image, done beforehand on a pool thread while the
// document is read: the font database and the fonts' matches and fallbacks, ICU's number
// and date data and the image readers' plugins, which the process shares between its
// threads. Each cache is filled under its own lock, so the window's own first use only
// finds it filled. Runs on any thread but main.
void warmWindowResources();

// The font engines the window's text is laid out with, which each thread loads for
// itself: the main thread's, in a turn of their own while the document is read.
void warmFontEngines();

} // namespace Tessery
