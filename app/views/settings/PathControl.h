#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;

namespace Tessery {

// A folder shown as a pop-up of its path: the folder first, then each folder above it
// up to the root, then "Choose…" for a folder dialog. Picking an entry or a folder
// sets the control's folder and reports it; only folders can be chosen. The dialog
// starts in the folder the control was made with, or in `defaultURL` without one,
// for as long as the control lives.
class PathControl : public QWidget {
    Q_OBJECT

public:
    PathControl(std::optional<QUrl> url, std::optional<QUrl> defaultURL, QWidget* parent = nullptr);

    const std::optional<QUrl>& url() const { return m_url; }
    // Shows `url` without reporting it.
    void setURL(std::optional<QUrl> url);
    // Shows `url` as the folder the control starts with, for a control made before its
    // folder was known: the dialog starts there from now on (in the default folder when
    // there is none), as it would in a control made with it.
    void setStartingURL(std::optional<QUrl> url);
    // Where the folder dialog starts.
    const std::optional<QUrl>& dialogDirectory() const { return m_dialogDirectory; }

    QComboBox* popUp() const { return m_popUp; }
    // The text of the "Choose…" entry.
    static QString chooseTitle();

signals:
    // The user chose a folder (or nothing, when a folder was cleared).
    void urlChosen(const std::optional<QUrl>& url);

private:
    void rebuild();
    void activated(int index);
    void choose(const std::optional<QUrl>& url);

    std::optional<QUrl> m_url;
    std::optional<QUrl> m_defaultURL;
    std::optional<QUrl> m_dialogDirectory;
    QComboBox* m_popUp = nullptr;
};

} // namespace Tessery
