/*
 * Builds a two-button Replace or Cancel question that names the file and its folder, and reports
 * whether Replace was picked.
 */
#include "app/shell/ReplaceConfirmation.h"

#include "ui_kit/ui_extensions/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace Tessery {

bool confirmReplacing(const QString& path, const QString& title, QWidget* parent) {
    TessUI::Dialogs::Question question;
    question.title = title;
    question.text =
        QStringLiteral("“%1” already exists. Do you want to replace it?").arg(QFileInfo(path).fileName());
    question.informativeText =
        QStringLiteral("A file with the same name already exists in “%1”. Replacing it "
                       "will overwrite its current contents.")
            .arg(QFileInfo(path).absoluteDir().dirName());
    question.buttons = {QStringLiteral("Replace"), QStringLiteral("Cancel")};
    // Cancel is button 1, both the default and the cancel answer, so pressing Return does not
    // overwrite the file.
    question.defaultButton = 1;
    question.cancelButton = 1;
    // A dialog dismissed with no answer counts as Cancel.
    return TessUI::Dialogs::ask(parent, question).value_or(1) == 0;
}

} // namespace Tessery
