/*
 * Tests the form layout helpers by laying real widgets out in a shown window and comparing their
 * geometry. The helpers cover rows of label and control whose controls share one leading line, and
 * captions placed below or above a control. They also include text helpers for optional values and
 * helpers that hide or disable views. Geometry is read only after layOut has shown the window and
 * run its layout, because before that it is not settled. The baseline test reads ink from rendered
 * pixels rather than font metrics, so it checks what is actually drawn.
 */
#include "QtPrinters.h"
#include "TextInk.h"
#include "ui_kit/ui_extensions/Labelled.h"
#include "ui_kit/ui_extensions/LabelledRows.h"
#include "ui_kit/ui_extensions/TextHelpers.h"
#include "ui_kit/ui_extensions/Visibility.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace TessUIExtensions;

namespace {

// Shows the window and forces its top-level layout to run now, so children have their final
// geometry before the test reads it. The window must already have a layout set.
void layOut(QWidget& window) {
    window.show();
    window.layout()->activate();
}

TEST(LabelledRows, contentsStartOnOneLeadingLine) {
    QWidget window;
    auto* rows = new LabelledRows(&window);
    std::vector<QLineEdit*> contents;
    std::vector<QLabel*> labels;
    // The labels differ widely in width, so a shared leading line cannot come from labels of equal
    // size.
    for (const char* label : {"A:", "A much longer label:", "Middle:"}) {
        auto* field = new QLineEdit;
        contents.push_back(field);
        labels.push_back(rows->labelledRow(field, Qt::AlignVCenter, QString::fromUtf8(label)));
    }
    window.resize(500, 200);
    layOut(window);
    // The first field's left edge is the reference that every other row must match.
    const int leadingLine = contents.front()->geometry().left();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        EXPECT_EQ(contents[i]->geometry().left(), leadingLine) << i;
        // Labels end the spacing before the line, whatever their widths.
        EXPECT_EQ(labels[i]->geometry().right(), labels.front()->geometry().right()) << i;
        EXPECT_LT(labels[i]->geometry().right(), leadingLine) << i;
    }
    // Confirms the labels really differ in width, so it is their right alignment that lines them
    // up.
    EXPECT_NE(labels[0]->geometry().width(), labels[1]->geometry().width());
    // right() is inclusive, so the gap between label and field is leadingLine - right - 1, and
    // that gap must equal the grid's horizontal spacing.
    EXPECT_EQ(leadingLine - labels[1]->geometry().right() - 1, rows->horizontalSpacing());
}

TEST(LabelledRows, growingControlsWidenWithTheWindowOthersKeepTheirWidth) {
    QWidget window;
    auto* rows = new LabelledRows(&window);
    auto* folder = new QLineEdit(QStringLiteral("/Volumes/Studio/Lookbook/Capture"));
    auto* pattern = new QLineEdit;
    auto* check = new QCheckBox(QStringLiteral("Import metadata automatically"));
    auto* button = new QPushButton(QStringLiteral("Choose…"));
    rows->labelledRow(folder, Qt::AlignVCenter, QStringLiteral("Capture Folder:"));
    rows->labelledRow(labelled(pattern, QStringLiteral("Files whose names match")), Qt::AlignVCenter,
                      QStringLiteral("Pattern:"));
    rows->labelledRow(check, Qt::AlignVCenter, QStringLiteral("Metadata:"));
    rows->controlRow(button);
    // The checks run at two widths, so growth with the window is tested, not just a single layout.
    for (const int width : {500, 900}) {
        window.resize(width, 300);
        layOut(window);
        // This is the last pixel column available to values: the window width minus the right
        // margin, minus 1 because right() is inclusive. At width 500 with margin m it is 499 - m.
        const int valueRight = window.width() - rows->contentsMargins().right() - 1;
        EXPECT_EQ(folder->geometry().right(), valueRight) << width;
        // The pattern field sits inside its caption wrapper, so its right edge is mapped into
        // window coordinates before comparing.
        EXPECT_EQ(pattern->mapTo(&window, QPoint(pattern->width() - 1, 0)).x(), valueRight) << width;
        EXPECT_EQ(check->width(), check->sizeHint().width()) << width;
        EXPECT_EQ(button->width(), button->sizeHint().width()) << width;
        // A control row with no label starts on the same leading line as the labelled rows.
        EXPECT_EQ(button->x(), folder->x()) << width;
    }
}

TEST(LabelledRows, aCaptionWrapsWholeAndTheLabelStaysOnTheControlsLine) {
    const QString text = QStringLiteral(
        "Ignore files in this folder when indexing the capture folder. Leave blank to index all RAW files.");
    // The widths run from narrow to wide, so the caption wraps onto several lines in some cases
    // and fits on one in others.
    for (const int width : {320, 420, 700, 1400}) {
        QWidget window;
        auto* rows = new LabelledRows(&window);
        auto* field = new QLineEdit;
        QWidget* captioned = labelled(field, text, Qt::AlignLeft);
        QLabel* label = rows->labelledRow(captioned, Qt::AlignVCenter, QStringLiteral("Test Folder:"));
        // Row 1, below the captioned row, takes the spare height, so the captioned row is not
        // stretched.
        rows->setRowStretch(1, 1);
        window.resize(width, 300);
        layOut(window);
        // The caption is found by the object name that labelled gives it.
        auto* caption = captioned->findChild<QLabel*>(QStringLiteral("caption"));
        // Every line of the caption fits in the height it was given.
        EXPECT_GE(caption->height(), caption->heightForWidth(caption->width())) << width;
        // The caption stays within its wrapper's width, so no text runs past the right edge.
        EXPECT_LE(caption->geometry().right(), captioned->width() - 1) << width;
        // The label is centred on the field, not on field and caption.
        const int fieldCentre = field->mapTo(&window, field->rect().center()).y();
        const int labelCentre = label->mapTo(&window, label->contentsRect().center()).y();
        EXPECT_LE(std::abs(fieldCentre - labelCentre), 1) << width;
        // The label's buddy is the inner field, not the wrapper around it.
        EXPECT_EQ(label->buddy(), field);
    }
}

// The label of a row aligned on the baseline sits on the line of its field's text, as
// drawn, whether the field has a caption below it, above it or none; so does a label
// centred on a captioned field.
TEST(LabelledRows, aLabelSitsOnItsFieldsBaseline) {
    const QString caption = QStringLiteral(
        "Ignore files in this folder when indexing the capture folder. Leave blank to index all RAW files.");
    // Each case gives a way to wrap the field, or nullptr to leave it unwrapped, and the alignment
    // the row uses for its label.
    const struct {
        const char* name;
        QWidget* (*wrap)(QWidget*, const QString&, Qt::Alignment);
        Qt::Alignment alignment;
    } cases[] = {
        {"caption below, baseline", labelled, Qt::AlignBaseline},
        {"caption above, baseline", labelledAbove, Qt::AlignBaseline},
        {"no caption, baseline", nullptr, Qt::AlignBaseline},
        {"caption below, centred", labelled, Qt::AlignVCenter},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QWidget window;
        auto* rows = new LabelledRows(&window);
        // Text without descenders: the lowest ink is the baseline.
        auto* field = new QLineEdit(QStringLiteral("Tests"));
        QWidget* content = testCase.wrap ? testCase.wrap(field, caption, Qt::AlignLeft) : field;
        QLabel* label = rows->labelledRow(content, testCase.alignment, QStringLiteral("Test Folder Name:"));
        rows->setRowStretch(1, 1);
        window.resize(520, 240);
        layOut(window);
        // Clears focus so that the field is drawn in its unfocused state when its ink is read.
        field->clearFocus();
        const std::optional<int> labelLine = Testing::inkBaseline(window, *label);
        const std::optional<int> fieldLine = Testing::inkBaseline(window, *field, 4);
        ASSERT_TRUE(labelLine && fieldLine);
        // Both baselines are in window coordinates, and they may differ by at most one pixel.
        EXPECT_LE(std::abs(*labelLine - *fieldLine), 1) << *labelLine << " " << *fieldLine;
    }
}

TEST(Labelled, captionBelowWithoutSpacing) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    QWidget* wrapper = labelled(field, QStringLiteral("Leave blank to index all RAW files."), Qt::AlignLeft);
    layout->addWidget(wrapper);
    layOut(window);
    auto* caption = wrapper->findChild<QLabel*>(QStringLiteral("caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Leave blank to index all RAW files."));
    // A caption top equal to the field's bottom() + 1 means there is no spacing between field and
    // caption.
    EXPECT_EQ(caption->geometry().top(), field->geometry().bottom() + 1);
    EXPECT_EQ(caption->geometry().left(), field->geometry().left());
    // The caption is set in a smaller font than the field.
    EXPECT_LT(caption->font().pointSizeF(), field->font().pointSizeF());
}

TEST(Labelled, trailingCaptionEndsWithTheContent) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    // The fixed width is narrower than the window, so a right-aligned caption must follow the
    // field's edge, not the window's.
    field->setFixedWidth(260);
    QWidget* wrapper = labelled(field, QStringLiteral("Short"), Qt::AlignRight);
    layout->addWidget(wrapper);
    window.resize(400, 100);
    layOut(window);
    auto* caption = wrapper->findChild<QLabel*>(QStringLiteral("caption"));
    EXPECT_EQ(caption->geometry().right(), field->geometry().right());
    // The short caption is narrower than the field, which shows it is aligned to the right rather
    // than stretched to the field's width.
    EXPECT_LT(caption->geometry().width(), field->geometry().width());
}

TEST(Labelled, captionAbove) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    QWidget* wrapper = labelledAbove(field, QStringLiteral("Above"));
    layout->addWidget(wrapper);
    layOut(window);
    auto* caption = wrapper->findChild<QLabel*>(QStringLiteral("caption"));
    // With the caption above, the field starts on the row right after the caption's inclusive
    // bottom.
    EXPECT_EQ(field->geometry().top(), caption->geometry().bottom() + 1);
}

TEST(Labelled, wideLabelledViewCentresContentOverCaption) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Go"));
    auto* view = new WideLabelledView(QStringLiteral("Caption under the button"), button);
    layout->addWidget(view);
    window.resize(400, 100);
    layOut(window);
    EXPECT_EQ(view->caption()->geometry().top(), button->geometry().bottom() + 1);
    // The button centre may be within one pixel of the middle, allowing for integer division of
    // the width.
    EXPECT_NEAR(button->geometry().center().x(), view->width() / 2, 1);
}

TEST(TextHelpers, optionalValueThroughAFormat) {
    bool formatted = false;
    // The flag records whether the format ran, so the tests can show it is skipped when there is
    // no value.
    const auto format = [&formatted](double value) {
        formatted = true;
        return QStringLiteral("f/%1").arg(value);
    };
    EXPECT_EQ(optionalText(std::optional<double>(), format, QString()), QString());
    EXPECT_FALSE(formatted);
    // When the placeholder is left out, a missing value also gives an empty string.
    EXPECT_EQ(optionalText(std::optional<double>(), format), QString());
    EXPECT_FALSE(formatted);
    EXPECT_EQ(optionalText(std::optional<double>(2.8), format, QStringLiteral("None")),
              QStringLiteral("f/2.8"));
    EXPECT_TRUE(formatted);
    // A missing value returns the placeholder as given, unformatted.
    EXPECT_EQ(optionalText(std::optional<double>(), format, QStringLiteral("None")), QStringLiteral("None"));
}

TEST(TextHelpers, verbatimAndLocalizedPlaceholders) {
    // The verbatim form returns the given string as is.
    EXPECT_EQ(optionalVerbatimText(QStringLiteral("menu.file.open"), QString()),
              QStringLiteral("menu.file.open"));
    EXPECT_EQ(optionalVerbatimText(std::nullopt, QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(optionalLocalizedText(std::nullopt, QStringLiteral("Unknown")), QStringLiteral("Unknown"));
    EXPECT_EQ(optionalLocalizedText(QStringLiteral("Known"), QStringLiteral("Unknown")),
              QStringLiteral("Known"));
}

TEST(TextHelpers, joinedByNewline) {
    EXPECT_EQ(joinedByNewline(QStringLiteral("Check automatically"), QStringLiteral("Once a day")),
              QStringLiteral("Check automatically\nOnce a day"));
    // An empty first part still gets the newline, so the result starts with it.
    EXPECT_EQ(joinedByNewline(QString(), QStringLiteral("b")), QStringLiteral("\nb"));
    QLabel label(joinedByNewline(QStringLiteral("a"), QStringLiteral("b")));
    QLabel single(QStringLiteral("a"));
    // The joined text lays out as two lines, so its label is taller than a one-line label.
    EXPECT_GT(label.sizeHint().height(), single.sizeHint().height());
    EXPECT_TRUE(inverted(false));
    EXPECT_FALSE(inverted(true));
}

TEST(Visibility, debugOnlyFalseLeavesNoGap) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("one"));
    auto* hidden = new QPushButton(QStringLiteral("two"));
    auto* last = new QPushButton(QStringLiteral("three"));
    for (QWidget* widget :
         {static_cast<QWidget*>(first), static_cast<QWidget*>(hidden), static_cast<QWidget*>(last)}) {
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    // debugOnly returns the widget it was given, so it can wrap a widget inline, as the next test
    // does.
    EXPECT_EQ(debugOnly(hidden, false), hidden);
    window.resize(600, 60);
    layOut(window);
    EXPECT_FALSE(hidden->isVisible());
    // The hidden button takes neither space nor spacing: the last button starts one spacing after
    // the first button's inclusive right edge.
    EXPECT_EQ(last->geometry().left(), first->geometry().right() + 1 + layout->spacing());
}

TEST(Visibility, debugOnlyTrueKeepsTheView) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("kept"));
    layout->addWidget(debugOnly(button, true));
    layOut(window);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
}

TEST(Visibility, enabledFalseDisablesEveryControlInside) {
    QWidget outer;
    auto* layout = new QVBoxLayout(&outer);
    auto* group = new QWidget;
    auto* groupLayout = new QVBoxLayout(group);
    auto* check = new QCheckBox(QStringLiteral("x"));
    groupLayout->addWidget(check);
    layout->addWidget(group);
    // Disabling the group disables the check box inside it, and enabling the group restores the
    // check box.
    enabled(group, false);
    EXPECT_FALSE(check->isEnabled());
    enabled(group, true);
    EXPECT_TRUE(check->isEnabled());
    // An enclosing disabled view is not overridden.
    outer.setEnabled(false);
    // With the outer widget disabled, enabling the group leaves both the group and its child
    // disabled.
    enabled(group, true);
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(check->isEnabled());
}

} // namespace
