#pragma once
// CDialogPalette: the colour ramp editor. The 256 entries of a CColourRamp are shown as a 16 x 16
// grid of cells (nodes framed in red, the selected entry in white) above the ramp itself; the
// entries between nodes are interpolated. Ramps are saved to and loaded from ".PAL" files.
// The grid and ramp are drawn into a cached image, which painting copies to the window.
#include <QImage>

#include "app/ColourRamp.h"
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class QPushButton;

class CDialogPalette : public CExTooltipDialog {
    Q_OBJECT
public:
    static constexpr int kGap = 2;
    static constexpr int kCellHeight = 20;
    static constexpr int kCellWidth = 20;
    static constexpr int kPitch = kCellWidth + kGap;
    static constexpr int kImageWidth = 352;
    static constexpr int kImageHeight = 382;
    static constexpr int kRampTop = 362;
    static constexpr int kOrigin = 10;   // where the image sits in the dialog

    explicit CDialogPalette(QWidget* parent = nullptr);

    // The caller fills the ramp before DoModal and reads it after IDOK.
    CColourRamp m_Ramp;

    int GetSelected() const { return m_nSelected; }
    // The cell under a point of the dialog; false outside the 16 x 16 grid (the ramp strip included).
    static bool HitCell(const QPoint& dialogPoint, int& entry);
    // Selects the entry (as a click on its cell does).
    void SelectEntry(int entry);
    const QImage& GetImage() const { return m_Image; }

    void OnModify();
    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    void OnLoad();
    void OnSave();

    CEditEnter* m_pRedEdit;
    CEditEnter* m_pGreenEdit;
    CEditEnter* m_pBlueEdit;
    CEditEnter* m_pSelectionEdit;
    QPushButton* m_pModifyButton;
    QPushButton* m_pAddButton;
    QPushButton* m_pDeleteButton;
    QPushButton* m_pDeleteAllButton;
    QPushButton* m_pLoadButton;
    QPushButton* m_pSaveButton;
    QPushButton* m_pOkButton;
    QPushButton* m_pCancelButton;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void DrawCell(int entry);
    void DrawRamp();
    void DrawAll();
    void ShowEntry();
    void InterpolateAndRedraw();

    int m_nPrevColumn = 0;
    int m_nPrevRow = 0;
    int m_nSelected = 0;
    QImage m_Image;
    QString m_Blue, m_Green, m_Red;
};
