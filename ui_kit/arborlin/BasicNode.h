#pragma once

#include <QString>
#include <optional>

namespace Arborlin {

// An item made from a slash-separated text: "a/b/c" has the title "c" and the path
// "a/b"; "c" has no path; "/c" has the empty path.
class BasicNode {
public:
    // `text` must not be empty.
    BasicNode(const QString& text);
    BasicNode(const char* text)
        : BasicNode(QString::fromUtf8(text)) {}

    QString title() const { return m_title; }
    std::optional<QString> path() const { return m_path; }

    bool operator==(const BasicNode&) const = default;

private:
    QString m_title;
    std::optional<QString> m_path;
};

} // namespace Arborlin
