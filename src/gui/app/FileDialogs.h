#pragma once
// The one place where the program's file dialogs are made. Every dialog that chooses a file, to open
// or to save, starts where the user's files are:
//  - an open dialog in the folder the user last opened a file from or saved one to (kept in the
//    settings), else beside the active document, else in the home folder;
//  - a save dialog beside the active document with a name proposed: the one the command gives, else
//    the document's own name with the dialog's extension; without a document (or for a recording
//    still in its temporary folder) in the last folder used.
// Whatever folder a dialog is left in with a choice becomes the last folder used.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFileDialog;
class QSettings;
class QWidget;

struct SFileDialogRequest {
    QString title;
    QString filter;        // the dialog's own form: "text (*.txt);;all files (*)"
    QString defaultExt;    // without the dot
    QString initialName;   // a name (placed in the start folder) or a whole path
    bool save = false;
    bool multiSelect = false;
    bool confirmOverwrite = true;
};

struct SFileDialogChoice {
    QStringList files;
    int filter = 1;   // the filter chosen, 1 for the first
};

class CFileDialogs {
public:
    // documentPath gives the active document's file (empty when there is none or it is not the
    // user's file, as a recording in progress).
    explicit CFileDialogs(std::function<QString()> documentPath) : m_DocumentPath(std::move(documentPath)) {}

    // Runs the dialog modally on parent; nothing on Cancel.
    std::optional<SFileDialogChoice> Run(QWidget* parent, const SFileDialogRequest& request) const;
    // Sets the dialog's folder and proposed name as described above (Run calls it).
    void Prepare(QFileDialog& dlg, const SFileDialogRequest& request) const;

    // The 1-based index among filters of the filter a file dialog reports as chosen, whether it
    // names it whole or without its patterns; 1 when none matches.
    static int ChosenFilterIndex(const QStringList& filters, const QString& chosen);

    // The folder last opened from or saved to, empty when none is kept or it is gone.
    static QString LastFolder();
    // Keeps the folder of path as the last one used.
    static void RememberFolderOf(const QString& path);

private:
    QString DocumentFolder() const;
    std::function<QString()> m_DocumentPath;
};

// The extension a save dialog gives a proposed name: the default extension, else the single
// extension of the first filter ("*.skmr-dat" gives "skmr-dat"), else none.
QString ProposedExtension(const SFileDialogRequest& request);
