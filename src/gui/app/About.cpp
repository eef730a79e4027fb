#include "app/About.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <algorithm>

QString TrimProductVersion(const QString& version)
{
    // Only whole trailing ".0" parts go, down to two parts: "12.5.9.10" keeps its "10".
    QString v = version.trimmed();
    while (v.endsWith(QStringLiteral(".0")) && v.count(QLatin1Char('.')) > 1) v.chop(2);
    while (v.endsWith(QLatin1Char('.'))) v.chop(1);
    return v;
}

QString GetProductVersionText()
{
    static const QString text = TrimProductVersion(QCoreApplication::applicationVersion());
    return text;
}

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, int points, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label->setPalette(p);
    label->setAutoFillBackground(true);
    label->setFont(QFont(QStringLiteral("Verdana"), points));
    label->setWordWrap(true);
    // The layout's sizes suit its original face; a wider stand-in face gets room to show the text.
    const QSize fits = label->fontMetrics().boundingRect(QRect(0, 0, geometry.width(), 1000), Qt::TextWordWrap, text).size();
    QRect r = geometry;
    if (label->fontMetrics().horizontalAdvance(text.section(QLatin1Char(' '), 0, 0)) > r.width())
        r.setWidth(label->fontMetrics().horizontalAdvance(text) + 4);
    r.setHeight(std::max(r.height(), fits.height()));
    label->setGeometry(r);
    return label;
}

} // namespace

CAbout::CAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Skelmora"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setFixedSize(575, 467);
    move(0, 0);
    MakeLabel(this, QStringLiteral("Skelmora"), 32, QRect(12, 14, 187, 76));
    MakeLabel(this, tr("Viewing and analysing electrophysiological recordings"), 16, QRect(334, 14, 210, 92));
    m_pVersion = MakeLabel(this, tr("Version: ") + GetProductVersionText(), 16, QRect(12, 380, 142, 26));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    ok->move(457, 378);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
