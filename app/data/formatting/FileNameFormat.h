#pragma once

#include <QString>

namespace Tessery {

// A file's name (or path) as the window shows it, in a title, a menu item or a cell:
// what would change how the name reads without showing itself is shown instead.
// Control characters become visible (C0 and DEL as their pictures, "␉", "␊"; C1 and the
// line and paragraph separators as "�"), so a tab cannot split a menu item and a
// newline cannot cut a cell. Bidirectional embeddings, overrides and isolates become
// "�", so "Invoice\u202Egpj.exe" cannot read as "Invoiceexe.jpg". A name holding
// right-to-left text is isolated (U+2068 … U+2069), so it cannot reorder the text
// around it. Other names are shown as they stand.
QString formatFileName(const QString& name);

} // namespace Tessery
