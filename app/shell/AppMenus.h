#pragma once

class QMenuBar;

namespace Tessery {

class DocumentScene;
class DocumentWindow;

// Fills a document window's menu bar: File (documents, the import/export group,
// Settings, Quit), Edit, View (sidebar, the document additions, inspector, toolbar),
// "Shotlist", Window ("Shotlist Information") and Help. Menus show no icons.
void installAppMenus(QMenuBar* menuBar, DocumentScene& scene, DocumentWindow& window);

} // namespace Tessery
