/*
 * Shows a folder as a pop-up of its path and reports the folder the user chooses. rebuild fills
 * the pop-up with the folder and each folder above it (or one blank row), a separator and a last
 * "Choose…" entry, and always selects the first row. activated either opens the folder dialog for
 * "Choose…" or takes the folder of the row picked; choose stores the folder, rebuilds and emits
 * urlChosen, while setURL only shows a folder. The dialog's starting folder is set at construction
 * and by setStartingURL only.
 */
#include "app/views/settings/PathControl.h"

#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace Tessery {
namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("PathControl"));
    return instance;
}

// The folder and every folder above it, deepest first.
QStringList ancestry(const QString& path) {
    // Example: "/a/b" gives "/a/b", then "/a", then "/", where isRoot stops the loop; a relative
    // path is first made absolute.
    QStringList paths;
    QDir dir(path);
    for (;;) {
        paths << QDir::cleanPath(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp()) {
            break;
        }
    }
    return paths;
}

} // namespace

QString PathControl::chooseTitle() {
    return QStringLiteral("Choose…");
}

PathControl::PathControl(std::optional<QUrl> url, std::optional<QUrl> defaultURL, QWidget* parent)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_defaultURL(std::move(defaultURL)) {
    setObjectName(QStringLiteral("path_control"));
    // Fixed here; setURL and choose leave it alone, so the dialog keeps starting in the first
    // folder.
    m_dialogDirectory = m_url ? m_url : m_defaultURL;
    m_popUp = new QComboBox(this);
    m_popUp->setObjectName(QStringLiteral("path_control_popup"));
    m_popUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_popUp->setMinimumContentsLength(16);
    m_popUp->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popUp);
    setFocusProxy(m_popUp);
    rebuild();
    connect(m_popUp, &QComboBox::activated, this, &PathControl::activated);
}

void PathControl::setURL(std::optional<QUrl> url) {
    m_url = std::move(url);
    rebuild();
}

void PathControl::setStartingURL(std::optional<QUrl> url) {
    m_dialogDirectory = url ? url : m_defaultURL;
    setURL(std::move(url));
}

void PathControl::rebuild() {
    const QSignalBlocker blocker(m_popUp);
    m_popUp->clear();
    const QFileIconProvider icons;
    // Without a local folder the pop-up shows a blank first row, so row 0 is always the current
    // folder or nothing.
    if (m_url && m_url->isLocalFile()) {
        for (const QString& path : ancestry(m_url->toLocalFile())) {
            // The root keeps "/" as its name, since QDir gives the root an empty name.
            const QString name = path == QStringLiteral("/") ? path : QDir(path).dirName();
            m_popUp->addItem(icons.icon(QFileIconProvider::Folder), name, QUrl::fromLocalFile(path));
            m_popUp->setItemData(m_popUp->count() - 1, path, Qt::ToolTipRole);
        }
        m_popUp->insertSeparator(m_popUp->count());
    } else {
        m_popUp->addItem(QString());
        m_popUp->insertSeparator(m_popUp->count());
    }
    m_popUp->addItem(chooseTitle());
    // The pop-up always returns to row 0, so after any pick it shows the control's folder, not the
    // row picked.
    m_popUp->setCurrentIndex(0);
    m_popUp->setToolTip(m_url ? m_url->toLocalFile() : QString());
}

void PathControl::activated(int index) {
    // Only the last row counts as "Choose…", so a folder row with the same name is taken as a
    // folder.
    if (m_popUp->itemText(index) == chooseTitle() && index == m_popUp->count() - 1) {
        TessUI::Dialogs::FileRequest request;
        request.title = QStringLiteral("Choose a Folder");
        if (m_dialogDirectory) {
            request.directory = m_dialogDirectory->toLocalFile();
        }
        const auto chosen = TessUI::Dialogs::chooseFolder(this, request);
        if (!chosen) {
            // A cancelled dialog only rebuilds, putting the shown folder back in place of the
            // "Choose…" row, and reports nothing.
            rebuild();
            return;
        }
        choose(QUrl::fromLocalFile(QDir::cleanPath(*chosen)));
        return;
    }
    const QVariant data = m_popUp->itemData(index);
    // Row 0 is the folder already shown (or the blank row) and separators carry no data, so
    // picking them only resets the pop-up.
    if (!data.isValid() || index == 0) {
        rebuild();
        return;
    }
    choose(data.toUrl());
}

void PathControl::choose(const std::optional<QUrl>& url) {
    m_url = url;
    rebuild();
    if (m_url) {
        logger().debug("Setting PathControl url to %s", m_url->toLocalFile());
    } else {
        logger().debug("Setting PathControl url to nil");
    }
    // Sent for every dialog pick, even of the folder already shown, and for each folder row
    // picked.
    emit urlChosen(m_url);
}

} // namespace Tessery
