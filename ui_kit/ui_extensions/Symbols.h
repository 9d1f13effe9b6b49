#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

namespace TessUIExtensions {

// Our own small symbol set, named after the symbols the views ask for ("plus",
// "minus", "photo", "doc.plaintext", ...). Symbols are drawn in one colour.
bool hasSymbol(const QString& name);

// The symbol at `size` device-independent pixels in `color`, for the screen's
// pixel ratio `devicePixelRatio`; a null image for an unknown name.
QImage symbolImage(const QString& name, const QSize& size, const QColor& color, qreal devicePixelRatio = 1);

// An icon of the symbol in the application palette's text colour, with a dimmed form for
// disabled buttons. The colour is taken each time the icon is drawn, so a palette change
// recolours it.
QIcon symbolIcon(const QString& name);

// How strongly an icon's symbol is drawn at rest: in the text colour (`primary`), or dimmed
// (`secondary`, as the small buttons under a sidebar are) and in the text colour while hovered.
enum class SymbolTone { primary, secondary };
QIcon symbolIcon(const QString& name, SymbolTone tone);

// The application's named colours ("AccentColor": the background of a drop target); an
// invalid colour for an unknown name. Taken from the current palette, so they follow it.
QColor namedColor(const QString& name);

} // namespace TessUIExtensions
