#include "app/RecentFileList.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Recent File List");
QString Key(int i) { return QStringLiteral("File%1").arg(i + 1); }
} // namespace

void CRecentFileList::Add(const QString& name)
{
    if (name.isEmpty()) return;
    // Always the full path (a file named on the command line may come as a bare name), compared as
    // it is.
    const QString path = QFileInfo(name).absoluteFilePath();
    m_Files.removeAll(path);
    m_Files.prepend(path);
    while (m_Files.size() > m_nSize) m_Files.removeLast();
}

void CRecentFileList::Remove(const QString& path) { m_Files.removeAll(path); }

void CRecentFileList::ReadList(QSettings& settings)
{
    m_Files.clear();
    settings.beginGroup(kSection);
    for (int i = 0; i < m_nSize; ++i) {
        const QString f = settings.value(Key(i)).toString();
        if (!f.isEmpty() && !m_Files.contains(f)) m_Files.append(f);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const
{
    settings.remove(kSection);
    settings.beginGroup(kSection);
    for (int i = 0; i < m_Files.size(); ++i) settings.setValue(Key(i), m_Files[i]);
    settings.endGroup();
    settings.sync();
}
