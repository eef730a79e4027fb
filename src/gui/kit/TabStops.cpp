/*
 * Converts tab widths between dialog units and pixels, and supplies the copy and caret steps for
 * text edits. Fitting measures text and returns a width that Apply can turn into Qt's pixel
 * distance. The buttons from AddControls only run the callbacks they are given, so the caller
 * keeps the width and applies it.
 */
#include "kit/TabStops.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

void TabStops::Apply(QPlainTextEdit* edit, int width)
{
    if (!edit) return;
    const QFontMetricsF fm(edit->font());
    // Qt wants pixels: with an average character of 8 pixels, a width of 16 gives 32.
    edit->setTabStopDistance(width * fm.averageCharWidth() / 4.0);
    edit->viewport()->update();
}

int TabStops::Fitting(const QPlainTextEdit* edit, const QString& text)
{
    // The windows set their stops from the font's whole average character width.
    const QFontMetrics fm(edit->font());
    // At least 1, since it is the divisor below.
    const int average = std::max(1, fm.averageCharWidth());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        // The last cell of a line has no tab after it, so its length does not count.
        for (int i = 0; i + 1 < cells.size(); ++i) widest = std::max(widest, fm.horizontalAdvance(cells[i]));
    }
    // For a widest cell of 50 pixels and an average of 7, (50 + 14) * 4 / 7 is 36.57, rounded up
    // to 37 so that the gap is not cut short.
    return int(std::ceil((widest + 2 * average) * 4.0 / average));
}

void TabStops::AddControls(QBoxLayout* row, QWidget* owner, std::function<void()> wider, std::function<void()> narrower)
{
    auto* widerButton = new QPushButton(QStringLiteral("<>"), owner);
    widerButton->setToolTip(QObject::tr("Increment tab stops"));
    auto* narrowerButton = new QPushButton(QStringLiteral("><"), owner);
    narrowerButton->setToolTip(QObject::tr("Decrement tab stops"));
    // In a dialog, Enter would otherwise press one of these buttons.
    for (QPushButton* b : {widerButton, narrowerButton}) b->setAutoDefault(false);
    row->addWidget(new QLabel(QObject::tr("Tabs"), owner));
    row->addWidget(widerButton);
    row->addWidget(narrowerButton);
    // With owner as context, the callbacks are no longer called once it is destroyed.
    QObject::connect(widerButton, &QPushButton::clicked, owner, std::move(wider));
    QObject::connect(narrowerButton, &QPushButton::clicked, owner, std::move(narrower));
}

void CopyEditTextToClipboard(QPlainTextEdit* edit)
{
    QTextCursor c = edit->textCursor();
    QApplication::clipboard()->setText(c.hasSelection() ? c.selection().toPlainText() : edit->toPlainText());
    c.clearSelection();
    // textCursor returns a copy, so the cleared selection shows only after it is set back.
    edit->setTextCursor(c);
}

void SetEditTextAtEnd(QPlainTextEdit* edit, const QString& text)
{
    edit->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QTextCursor c = edit->textCursor();
    c.movePosition(QTextCursor::End);
    edit->setTextCursor(c);
    edit->ensureCursorVisible();
}
