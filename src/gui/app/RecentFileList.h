#pragma once
// The recent-file list of the File menu: the most recent first, at most m_nSize entries, kept in the
// settings section "Recent File List" as "File1", "File2", ...
#include <QString>
#include <QStringList>

class QSettings;

class CRecentFileList {
public:
    explicit CRecentFileList(int size = 10) : m_nSize(size > 0 ? size : 1) {}

    // Puts path at the top; an entry for the same path moves up instead of appearing twice.
    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& Files() const { return m_Files; }
    int GetSize() const { return m_nSize; }

    // Reads the list (empty and surplus entries are skipped) / writes it, replacing the section.
    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

private:
    int m_nSize;
    QStringList m_Files;
};
