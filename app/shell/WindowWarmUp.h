#pragma once

class QObject;
class QWidget;

namespace Tessery {

// What the first document window of a process pays for once, as it first writes text,
// a percentage and a date and reads an image, done beforehand on a pool thread while the
// document is read: the font database and the fonts' matches and fallbacks, ICU's number
// and date data and the image readers' plugins, which the process shares between its
// threads. Each cache is filled under its own lock, so the window's own first use only
// finds it filled. Runs on any thread but main.
void warmWindowResources();

// What the main thread loads for itself before its first window, while the document is
// read: the font engines the window's text is laid out with (each thread loads its own),
// and the accessibility bridge; each font in an event-loop turn of its own, in `context`.
void warmMainThread(QObject* context);

// Sizes the backing store of `window`, a shown top-level window not yet painted, and has
// a pool thread map its pages: its first paint, which fills every pixel, then finds them
// mapped instead of faulting each in on the main thread.
void mapBackingStore(QWidget& window);

} // namespace Tessery
