/*
 * Splits a slash-separated text into a node's title and optional path; empty text stops the
 * program.
 */
#include "ui_kit/arborlin/BasicNode.h"

#include <QStringList>
#include <QtGlobal>

namespace Arborlin {

BasicNode::BasicNode(const QString& text) {
    if (text.isEmpty()) {
        qFatal("BasicNode: a node is made from a non-empty text");
    }
    // Only the last component becomes the title: "a//b" gives path "a/" and title "b".
    QStringList components = text.split(QLatin1Char('/'));
    m_title = components.takeLast();
    if (!components.isEmpty()) {
        m_path = components.join(QLatin1Char('/'));
    }
}

} // namespace Arborlin
