#include "kit/ExTooltipDialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "kit/EditEnter.h"
#include "platform/Host.h"

CExTooltipDialog::CExTooltipDialog(QWidget* parent) : QDialog(parent) {}

void FitCaption(QWidget* window)
{
    // The title bar's font is the desktop's: the dialog font, bold, stands in for it.
    QFont font = window->font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 140;
    if (window->minimumWidth() < width) window->setMinimumWidth(width);
}

CExTooltipDialog::~CExTooltipDialog() = default;

int CExTooltipDialog::DoModal()
{
    const int r = exec();
    if (r == QDialog::Accepted) return IDOK;
    if (r == QDialog::Rejected) return IDCANCEL;
    return r;
}

void CExTooltipDialog::EndDialog(int result)
{
    done(result == IDCANCEL ? int(QDialog::Rejected) : result);
}

bool CExTooltipDialog::UpdateData(bool saveAndValidate)
{
    return RunDataExchange(this, saveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CExTooltipDialog::AddToolTip(QWidget* control, const QString& text)
{
    if (control) control->setToolTip(text);
}

QRect CExTooltipDialog::PlaceBeside(const QRect& r, const QRect& d, const QRect& s)
{
    const int w = d.width();
    const int rLeft = r.x();
    const int rRight = r.x() + r.width();
    const int sRight = s.x() + s.width();
    QRect out = d;
    if (rLeft > w) out.moveLeft(rLeft - w);            // room between x = 0 and the rectangle
    else if (sRight - rRight > w) out.moveLeft(rRight);   // room to its right
    return out;
}

void CExTooltipDialog::setVisible(bool visible)
{
    if (visible && !m_bInitDone) {
        m_bInitDone = true;
        ensurePolished();
        const bool sized = testAttribute(Qt::WA_Resized);
        if (!sized) {
            adjustSize();
            GrowToSizeHint();
        }
        OnInitDialog();
        RefreshSizeHints();
        if (!sized) GrowToSizeHint();   // the controls as filled (lists, texts) may ask for more
    }
    const bool first = visible && !isVisible() && !m_bShownOnce;
    QDialog::setVisible(visible);
    if (first) {
        m_bShownOnce = true;
        // Shown, the controls take the platform's fonts and styles: their sizes are read once more.
        QTimer::singleShot(0, this, [this] { RefreshSizeHints(); });
    }
}

void CExTooltipDialog::RefreshSizeHints()
{
    // Controls filled while the window is hidden (combo boxes, texts) change their hints without
    // telling the layouts that hold them: every kept hint is dropped, and a minimum size fixed at
    // opening grows to what the filled controls need.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->updateGeometry();
        if (w->layout()) w->layout()->invalidate();
    }
    if (!layout()) return;
    layout()->invalidate();
    const QSize need = layout()->totalMinimumSize().boundedTo(ScreenRoom());
    OnFilledSize(need);
    if (width() < need.width() || height() < need.height()) resize(size().expandedTo(need));
}

QSize CExTooltipDialog::ScreenRoom() const
{
    // The screen less the window's frame; no bound without a screen.
    const QScreen* s = screen();
    return s ? s->availableGeometry().size() - QSize(16, 40) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void CExTooltipDialog::GrowToSizeHint()
{
    // adjustSize keeps a window within two thirds of the screen, squeezing rows of controls (and
    // cutting the numbers of their boxes) that would fit: the dialog takes the room its controls ask
    // for, up to the screen's less the frame.
    if (!screen() || !sizeHint().isValid()) return;
    const QSize wanted = sizeHint().boundedTo(ScreenRoom()).expandedTo(size());
    if (wanted != size()) resize(wanted);
}

bool CExTooltipDialog::OnInitDialog()
{
    if (!m_Title.isEmpty()) setWindowTitle(m_Title);
    if (!IsAllZero(m_PlaceRect)) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect desktop = screen ? screen->geometry() : QRect();
        // Where the dialog would open: as placed by the opener, else centred over its parent's
        // window or the screen, as QDialog places it when shown.
        // The frame is known once the platform window exists.
        if (!windowHandle()) create();
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        QRect d = geometry().marginsAdded(frame);
        if (!testAttribute(Qt::WA_Moved)) {
            const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
            const QRect area = over ? over->frameGeometry() : (screen ? screen->availableGeometry() : QRect());
            d.moveCenter(area.center());
        }
        const QRect placed = PlaceBeside(m_PlaceRect, d, desktop);
        if (placed.x() != d.x()) move(placed.topLeft());   // move() places the frame
    }
    return true;
}

void CExTooltipDialog::DoDataExchange(CDataExchange*) {}

void CExTooltipDialog::accept()
{
    if (!UpdateData(true)) return;
    QDialog::accept();
}

void CExTooltipDialog::done(int result)
{
    // An edit has just refused an entry: its message comes next and the dialog stays open.
    if (result != QDialog::Rejected && CEditEnter::HasPendingRefusal(this)) return;
    QDialog::done(result);
}
