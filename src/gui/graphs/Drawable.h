#pragma once
// CDrawable: the base of small owner-drawn child windows. It paints itself through one virtual
// drawing routine (Draw), draws a list of text items over its content (prompts such as "Click on
// desired threshold"), tells its parent of every mouse event through signals (called directly, as
// the sent window messages they stand for), can hold the mouse during a drag, and copies itself to
// the clipboard or a file as a vector picture.
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/Geometry.h"

class QPainter;

class CDrawable : public QWidget {
    Q_OBJECT
public:
    struct TextItem {
        QString text;
        COLORREF colour = 0;
        int pointSize = 10;
        int weight = 0;       // 0: the font's default, 400 normal, 700 bold
        bool italic = false;
        int position = 0;     // 1: the window's centre; otherwise centred two font heights above the bottom
    };

    explicit CDrawable(QWidget* parent = nullptr);

    void AddText(const QString& text, COLORREF colour, int pointSize, int position, bool italic, int weight);
    void ClearText();
    const std::vector<TextItem>& TextItems() const { return m_TextItems; }
    // Holds the mouse until the next left button release (or a right button release).
    void BeginDrag();
    bool IsDragging() const { return m_bCapture != 0; }
    // Records Draw as a vector picture: on the clipboard with an empty path, else into the file.
    bool CopyAsMetafile(const QString& path);

    virtual QString GetText() const = 0;
    // The base part draws the text items; subclasses draw their content and call it.
    virtual void Draw(QPainter& dc);

signals:
    void GraphLButtonDown(CDrawable* window, CPoint p);
    void GraphLButtonUp(CDrawable* window, CPoint p);
    void GraphMousePos(CDrawable* window, CPoint p);
    void GraphMouseLeave(CDrawable* window);
    // A right button release: the owner cancels what it was doing.
    void EscPressed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    // The font of a text item at dc's resolution, and its height in pixels.
    static QFont ItemFont(const QPainter& dc, int pointSize, int weight, bool italic, int& pixelHeight);
    void ReleaseDrag();

private:
    int m_bCapture = 0;
    std::vector<TextItem> m_TextItems;
};
