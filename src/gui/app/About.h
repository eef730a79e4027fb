#pragma once
// CAbout: the About box: the product name, a credit line and the version on black, in yellow.
#include <QDialog>

class QLabel;

class CAbout : public QDialog {
    Q_OBJECT
public:
    explicit CAbout(QWidget* parent = nullptr);
    QLabel* VersionLabel() const { return m_pVersion; }

private:
    QLabel* m_pVersion = nullptr;
};

// The program's version with its final ".0" parts left out ("12.5.9.0" gives "12.5.9"); worked out
// once and kept for the run.
QString GetProductVersionText();
// The rule on its own, for any version text.
QString TrimProductVersion(const QString& version);
