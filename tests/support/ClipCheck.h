#pragma once
// Texts cut by their widgets: for every visible label, button, check box, line edit, combo box, group
// box title and column heading of a window, the width its text needs (the font's advance) against the
// room the widget's style gives it; and controls cut by their layout or reaching past the window.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <string>
#include <vector>

namespace clipcheck {

inline int Widest(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// The room for text in a line edit: its contents rectangle less the inner margin of 2 pixels a side
// and its text margins.
inline int EditRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    return r.width() - 4 - e->textMargins().left() - e->textMargins().right();
}

inline QString ButtonText(QString t)
{
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    return t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

}   // namespace clipcheck

// One line per cut text of window's visible widgets: "title: class 'text' needs N px, has M px".
inline std::vector<std::string> ClippedTexts(QWidget* window)
{
    using namespace clipcheck;
    std::vector<std::string> cut;
    const auto note = [&](QWidget* w, const QString& text, int needs, int has) {
        if (needs <= has) return;
        cut.push_back(window->windowTitle().toStdString() + ": " + w->metaObject()->className() + " '" +
                      text.toStdString() + "' needs " + std::to_string(needs) + " px, has " + std::to_string(has));
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0 || w->window() != window) continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label with a buddy shows its '&' as the underline of a mnemonic, not as a character.
            const QString text = label->buddy() ? ButtonText(label->text()) : label->text();
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text)) continue;
            const int indent = label->indent() > 0 ? label->indent() : 0;
            note(w, text, Widest(fm, text), label->contentsRect().width() - 2 * label->margin() - indent);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString text = edit->displayText();
            if (text.isEmpty() || edit->echoMode() != QLineEdit::Normal) continue;
            note(w, text, fm.horizontalAdvance(text), EditRoom(edit));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable() || combo->currentText().isEmpty()) continue;
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.rect = combo->rect();
            opt.frame = combo->hasFrame();
            opt.subControls = QStyle::SC_All;
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
            note(w, combo->currentText(), fm.horizontalAdvance(combo->currentText()) + icon, field.width());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            // The title's rectangle as the style lays it out from the text: it must lie within the box.
            if (box->title().isEmpty()) continue;
            QStyleOptionGroupBox opt;
            opt.initFrom(box);
            opt.rect = box->rect();
            opt.text = box->title();
            opt.lineWidth = 1;
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            if (box->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
            opt.textAlignment = box->alignment();
            const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
            const QRect check = box->isCheckable() ? box->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                                                  QStyle::SC_GroupBoxCheckBox, box)
                                                   : QRect();
            const QRect title = label.united(check);
            note(w, ButtonText(box->title()), title.right() + 1, box->width());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            // Each shown section's heading against its width (heights of vertical headers are left out).
            if (header->orientation() != Qt::Horizontal || !header->model()) continue;
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || header->sectionSize(i) <= 0) continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                if (text.isEmpty()) continue;
                QStyleOptionHeader opt;
                opt.initFrom(header);
                opt.section = i;
                opt.text = text;
                opt.orientation = Qt::Horizontal;
                const QSize needs = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header);
                note(w, text, needs.width(), header->sectionSize(i));
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const QString text = ButtonText(button->text());
            if (text.isEmpty() || qobject_cast<QToolButton*>(w)) continue;
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.rect = button->rect();
            opt.text = text;
            opt.iconSize = button->iconSize();
            QStyle::SubElement contents = QStyle::SE_PushButtonContents;
            int extra = 0;
            if (qobject_cast<QCheckBox*>(w))
                contents = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(w))
                contents = QStyle::SE_RadioButtonContents;
            else
                extra = 4;   // the push button's own text margin
            if (!button->icon().isNull()) extra += button->iconSize().width() + 4;
            const QRect r = button->style()->subElementRect(contents, &opt, button);
            note(w, text, Widest(fm, text) + extra, r.width());
        }
    }
    return cut;
}

// One line per pair of the window's own visible controls (its direct children) that cover each other.
inline std::vector<std::string> OverlappingControls(QWidget* window)
{
    std::vector<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(window) && !w->isWindow() && !w->geometry().isEmpty()) shown.push_back(w);
    std::vector<std::string> overlaps;
    const auto name = [](const QWidget* w) {
        QString text;
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<const QLabel*>(w))
            text = l->text();
        return std::string(w->metaObject()->className()) + " '" +
               (text.isEmpty() ? w->objectName() : text).toStdString() + "'";
    };
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                overlaps.push_back(name(shown[i]) + " covers " + name(shown[j]));
    return overlaps;
}

// One line per control of the window that its layout cuts: a visible control placed by a layout
// that is narrower or lower than its smallest size, or any control outside a scroll area's contents
// that reaches past the window's edge.
inline std::vector<std::string> CutControls(QWidget* window)
{
    std::vector<std::string> cut;
    // Whether w sits in the scrolled contents of a scroll area, where reaching past the edge is
    // what scrolling is for.
    const auto scrolled = [window](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
                return true;
        return false;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (!w->isVisibleTo(window) || w->isWindow() || w->window() != window || !parent || w->size().isEmpty())
            continue;
        const QString what = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" '") +
                             (w->objectName().isEmpty() ? w->toolTip().left(40) : w->objectName()) +
                             QStringLiteral("'");
        if (!scrolled(w)) {
            const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!window->rect().contains(inWindow))
                cut.push_back(window->windowTitle().toStdString() + ": " + what.toStdString() +
                              " reaches past the edge (" + std::to_string(inWindow.right()) + ", " +
                              std::to_string(inWindow.bottom()) + ") of " + std::to_string(window->width()) + " x " +
                              std::to_string(window->height()));
        }
        if (!parent->layout() || parent->layout()->indexOf(w) < 0) continue;
        // As a layout reckons it: a control that may not shrink needs its size hint, another its
        // minimum size hint; a minimum it was given comes first.
        const QSizePolicy policy = w->sizePolicy();
        const auto least1 = [](int given, QSizePolicy::Policy p, int hint, int minHint) {
            if (given > 0) return given;
            if (p == QSizePolicy::Ignored) return 0;
            return std::max(0, (p & QSizePolicy::ShrinkFlag) ? minHint : hint);
        };
        const QSize hint = w->sizeHint(), minHint = w->minimumSizeHint();
        QSize least(least1(w->minimumWidth(), policy.horizontalPolicy(), hint.width(), minHint.width()),
                    least1(w->minimumHeight(), policy.verticalPolicy(), hint.height(), minHint.height()));
        least = least.boundedTo(w->maximumSize());
        if (w->width() < least.width() || w->height() < least.height())
            cut.push_back(window->windowTitle().toStdString() + ": " + what.toStdString() + " is " +
                          std::to_string(w->width()) + " x " + std::to_string(w->height()) + " px, needs " +
                          std::to_string(least.width()) + " x " + std::to_string(least.height()));
    }
    return cut;
}
