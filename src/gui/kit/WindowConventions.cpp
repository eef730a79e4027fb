#include "kit/WindowConventions.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QValidator>
#include <QVariant>

#include "kit/DataExchange.h"
#include "kit/DoubleEdit.h"
#include "kit/EditEnter.h"
#include "kit/TypedEntry.h"
#include "kit/WindowPlacement.h"

namespace {

bool IsInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w);
}

// An input box, or a small widget made of one (an edit with its spin buttons).
bool IsControl(QWidget* w)
{
    if (!w || qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QTabWidget*>(w) ||
        qobject_cast<QStackedWidget*>(w))
        return false;
    if (IsInput(w)) return true;
    if (qstrcmp(w->metaObject()->className(), "QWidget") == 0) return false;   // a plain container
    const QList<QWidget*> inner = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* c : inner)
        if (IsInput(c)) return true;
    return false;
}

QWidget* FirstWidget(QLayoutItem* item)
{
    if (!item) return nullptr;
    if (QWidget* w = item->widget()) return w;
    if (QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (QWidget* w = FirstWidget(l->itemAt(i))) return w;
    return nullptr;
}

// The widget after label in the row of layout (or of a layout inside it) that holds label.
QWidget* NextInRow(QLayout* layout, QLabel* label)
{
    if (!layout) return nullptr;
    const int index = layout->indexOf(label);
    if (index >= 0) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            return FirstWidget(grid->itemAtPosition(row, column + columns));
        }
        if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getWidgetPosition(label, &row, &role);
            return role == QFormLayout::LabelRole ? FirstWidget(form->itemAt(row, QFormLayout::FieldRole)) : nullptr;
        }
        if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            const auto dir = box->direction();
            if (dir != QBoxLayout::LeftToRight && dir != QBoxLayout::RightToLeft) return nullptr;
            for (int i = index + 1; i < box->count(); ++i)
                if (QWidget* w = FirstWidget(box->itemAt(i))) return w;
        }
        return nullptr;
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            if (QWidget* w = NextInRow(inner, label)) return w;
    return nullptr;
}

// The user leaves the box: the focus goes elsewhere in its window, or Return or Enter is pressed.
bool Leaves(const QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The message of a spin box whose text is no value it can take (the data exchange's texts); empty
// for a box the rule does not cover.
QString SpinRefusal(const QAbstractSpinBox* box)
{
    bool number = false;
    if (auto* whole = qobject_cast<const QSpinBox*>(box)) {
        QLocale::c().toInt(whole->cleanText().trimmed(), &number);
        if (!number) return QString::fromLatin1(kParseIntMessage);
        return QString::fromStdString(IntRangeMessage(whole->minimum(), whole->maximum()));
    }
    if (auto* real = qobject_cast<const QDoubleSpinBox*>(box)) {
        QLocale::c().toDouble(real->cleanText().trimmed(), &number);
        if (!number) return QString::fromLatin1(kParseRealMessage);
        return QString::fromStdString(RealRangeMessage(real->minimum(), real->maximum(), 6));
    }
    return {};
}

// A box of numbers of an exchange, as the user types in it (not one that checks its own entries).
QLineEdit* NumberBox(QObject* object)
{
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (!edit || edit->isReadOnly() || !edit->isEnabled() || !edit->isVisible()) return nullptr;
    const QMetaObject* type = edit->metaObject();
    if (qobject_cast<CEditEnter*>(edit) && type != &CEditEnter::staticMetaObject &&
        type != &CDoubleEdit::staticMetaObject)
        return nullptr;
    return edit;
}

const char* const kTextOnEntry = "skmTextOnEntry";

// The value a spin box held before the user began typing over it. A spin box takes each number its
// text makes as it is typed (12 on the way to 129): the value in force is the one before the typing.
const char* const kValueBeforeTyping = "skmValueBeforeTyping";

QVariant SpinValue(const QAbstractSpinBox* box)
{
    if (auto* whole = qobject_cast<const QSpinBox*>(box)) return whole->value();
    if (auto* real = qobject_cast<const QDoubleSpinBox*>(box)) return real->value();
    return {};
}

// A key that changes the text of the box it is typed in.
bool EditsText(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// Shows the value box holds in force again: the one before the typing that is refused.
void ShowValueInForce(QAbstractSpinBox* box)
{
    const QVariant before = box->property(kValueBeforeTyping);
    box->setProperty(kValueBeforeTyping, QVariant());
    if (auto* whole = qobject_cast<QSpinBox*>(box))
        whole->setValue(before.isValid() ? before.toInt() : whole->value());
    else if (auto* real = qobject_cast<QDoubleSpinBox*>(box))
        real->setValue(before.isValid() ? before.toDouble() : real->value());
}

// The validator a spin box's own edit is given in place of the box's: it passes on the box's own
// check, except that a text the box would refuse as it is typed (a number out of range, a letter)
// is kept as an entry not yet finished. So every key typed shows, and leaving the box takes the text
// or refuses it aloud (RefuseSpinEntry), instead of the key being dropped without a word.
class CTypedSpinValidator : public QValidator {
public:
    CTypedSpinValidator(const QValidator* own, QObject* parent) : QValidator(parent), m_pOwn(own) {}
    State validate(QString& input, int& pos) const override
    {
        if (!m_pOwn) return Intermediate;
        const State s = m_pOwn->validate(input, pos);
        return s == Invalid ? Intermediate : s;
    }
    void fixup(QString& input) const override
    {
        if (m_pOwn) m_pOwn->fixup(input);
    }

private:
    QPointer<const QValidator> m_pOwn;
};

// Gives the edit of a number spin box the validator above (once).
void KeepTypedText(QAbstractSpinBox* spin)
{
    auto* whole = qobject_cast<QSpinBox*>(spin);
    auto* real = qobject_cast<QDoubleSpinBox*>(spin);
    if (!whole && !real) return;
    // A box that shows its values as words (letters for channels) keeps its own check.
    bool number = false;
    const QString shown = (whole ? whole->cleanText() : real->cleanText()).trimmed();
    QLocale::c().toDouble(shown, &number);
    if (!number) spin->locale().toDouble(shown, &number);
    if (!number) return;
    auto* edit = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!edit || dynamic_cast<const CTypedSpinValidator*>(edit->validator())) return;
    edit->setValidator(new CTypedSpinValidator(edit->validator(), edit));
}

// The button Return presses in dialog, as the dialog finds it: its first visible default button.
QPushButton* ReturnButton(const QDialog* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible()) return b;
    return nullptr;
}

// Set on the default buttons a dialog chose itself, before its first showing: the one Qt makes the
// default at the showing of a dialog that chose none (its first auto-default button) is not one.
constexpr const char* kChosenDefault = "skmChosenDefault";

// A button that ends its window: OK, Close, Done or Cancel.
bool EndsWindow(const QPushButton* button)
{
    const QString text = QString(button->text()).remove(QLatin1Char('&')).trimmed();
    for (const char* end : {"OK", "Close", "Done", "Cancel"})
        if (text == QLatin1String(end)) return true;
    return false;
}

// Return or Enter typed in a box (a line, spin or combo box, a check box or radio button; not the
// program's own edits, in which Enter already acts as Tab) of a modeless dialog whose default button
// would end the window. A window that stays open beside the view is not closed by the key that
// finishes an entry.
bool ReturnWouldEndModeless(QObject* object, const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    auto* box = qobject_cast<QWidget*>(object);
    if (!box || qobject_cast<CEditEnter*>(box)) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        QWidget* parent = edit->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) return false;
    } else if (!qobject_cast<QAbstractSpinBox*>(box) && !qobject_cast<QComboBox*>(box) &&
               !qobject_cast<QCheckBox*>(box) && !qobject_cast<QRadioButton*>(box)) {
        return false;
    }
    const auto* dialog = qobject_cast<const QDialog*>(box->window());
    if (!dialog || dialog->isModal()) return false;
    const QPushButton* button = ReturnButton(dialog);
    if (!button) return false;
    // A button the window never made its default (Load, Clear) is not pressed by finishing an entry.
    if (!button->property(kChosenDefault).toBool()) return true;
    return button->isEnabled() && EndsWindow(button);
}

// Leaves box as Tab (Shift+Return as Shift+Tab) does: the box takes its value as it loses the focus.
bool LeaveAsWithTab(QObject* box, const QEvent* event)
{
    const bool back = static_cast<const QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
    QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(box, &tab);
    return true;
}

// Set on a window while the click that left one of its spin boxes with a refused text is delivered.
constexpr const char* kRefusedByClick = "skmRefusedByClick";

// Set on a window once it has been placed as it first showed.
constexpr const char* kPlacedProperty = "skmPlaced";

class CWindowConventions : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            const auto it = m_Labels.constFind(object);
            if (it != m_Labels.constEnd()) Follow(static_cast<QWidget*>(object), *it);
        } else if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            QWidget* parent = w->parentWidget();
            if (w->isWindow() && !w->property(kPlacedProperty).toBool()) {
                w->setProperty(kPlacedProperty, true);
                if (qobject_cast<QDialog*>(w))
                    for (QPushButton* b : w->findChildren<QPushButton*>())
                        if (b->isDefault()) b->setProperty(kChosenDefault, true);
                FitTitleBar(w);
                PlaceNewWindow(w);
            }
            if (w->isWindow() || qobject_cast<QStackedWidget*>(parent) ||
                (parent && qobject_cast<QStackedWidget*>(parent->parentWidget()))) {
                LinkLabels(w);
                ShowBoxStarts(w);
            }
        }
        if (ClickOfARefusal(object, event)) return true;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) {
            if (event->type() == QEvent::Polish || event->type() == QEvent::FocusIn ||
                event->type() == QEvent::KeyPress)
                KeepTypedText(spin);
            if (EditsText(event) && !spin->property(kValueBeforeTyping).isValid())
                spin->setProperty(kValueBeforeTyping, SpinValue(spin));
            if (Leaves(event)) {
                if (!spin->hasAcceptableInput()) {
                    if (RefuseSpinEntry(spin, event)) return true;
                } else {
                    spin->setProperty(kValueBeforeTyping, QVariant());
                }
            }
        }
        if (event->type() == QEvent::FocusIn)
            if (QLineEdit* box = NumberBox(object)) box->setProperty(kTextOnEntry, box->text());
        if (Leaves(event))
            if (QLineEdit* box = NumberBox(object); box && RefuseNumberEntry(box, event)) return true;
        if (ReturnWouldEndModeless(object, event)) return LeaveAsWithTab(object, event);
        return false;
    }

private:
    // A spin box left with a text it cannot take (out of its range, not a number) goes back to its
    // value and says why, instead of going back in silence. Return is kept from the window's default
    // button: the value typed is not the one it would act on.
    static bool RefuseSpinEntry(QAbstractSpinBox* spin, QEvent* event)
    {
        const QString message = SpinRefusal(spin);
        if (message.isEmpty()) return false;
        ShowValueInForce(spin);
        RefuseEntryLater(spin, message);
        // Left by a click on a button (OK, Apply): the click that took the focus does nothing, as the
        // value it would act on is not the one typed; the message comes instead.
        if (event->type() == QEvent::FocusOut &&
            static_cast<const QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            QPointer<QWidget> window = spin->window();
            window->setProperty(kRefusedByClick, true);
            QTimer::singleShot(0, window, [window] {
                if (window) window->setProperty(kRefusedByClick, QVariant());
            });
        }
        return event->type() == QEvent::KeyPress;
    }

    // The press of the click that left a spin box with a refused text, on a button of its window.
    static bool ClickOfARefusal(QObject* object, const QEvent* event)
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
        auto* button = qobject_cast<QAbstractButton*>(object);
        if (!button || !button->window()->property(kRefusedByClick).toBool()) return false;
        button->window()->setProperty(kRefusedByClick, QVariant());
        return true;
    }

    // A box of numbers left with a text its exchange would refuse shows what it held when the user
    // entered it, and says why; the window's own handlers of the box then see that value.
    static bool RefuseNumberEntry(QLineEdit* box, QEvent* event)
    {
        const QString message = NumberBoxRefusal(box);
        if (message.isEmpty()) return false;
        const QVariant before = box->property(kTextOnEntry);
        if (before.isValid()) box->setText(before.toString());
        RefuseEntryLater(box, message);
        return event->type() == QEvent::KeyPress;
    }

    static void Follow(QWidget* control, const QList<QPointer<QLabel>>& labels)
    {
        for (const QPointer<QLabel>& l : labels)
            if (l) l->setEnabled(control->isEnabled());
    }

    // Boxes that show what a file holds; the boxes a user types in are filled by the data exchange,
    // which shows their starts too.
    static void ShowBoxStarts(QWidget* top)
    {
        for (QLineEdit* e : top->findChildren<QLineEdit*>())
            if (e->isReadOnly() && !e->hasFocus()) e->setCursorPosition(0);
    }

    void LinkLabels(QWidget* top)
    {
        for (QLabel* label : top->findChildren<QLabel*>()) {
            if (m_Linked.contains(label)) continue;
            QWidget* control = NamedControl(label);
            if (!control) continue;
            m_Linked.insert(label);
            connect(label, &QObject::destroyed, this, [this, label] { m_Linked.remove(label); });
            if (!m_Labels.contains(control))
                connect(control, &QObject::destroyed, this, [this, control] { m_Labels.remove(control); });
            m_Labels[control].append(label);
            label->setEnabled(control->isEnabled());
        }
    }

    QHash<QObject*, QList<QPointer<QLabel>>> m_Labels;   // control -> the labels that name it
    QSet<QObject*> m_Linked;
};

}   // namespace

QWidget* NamedControl(QLabel* label)
{
    if (!label) return nullptr;
    if (QWidget* buddy = label->buddy()) return buddy;
    QWidget* parent = label->parentWidget();
    QWidget* next = parent ? NextInRow(parent->layout(), label) : nullptr;
    return IsControl(next) ? next : nullptr;
}

bool IsChosenDefault(const QPushButton* button)
{
    return button && button->isDefault() && button->property(kChosenDefault).toBool();
}

void InstallWindowConventions()
{
    static QPointer<CWindowConventions> conventions;
    if (conventions || !qApp) return;
    conventions = new CWindowConventions(qApp);
    qApp->installEventFilter(conventions);
}
