/*
 * Decodes the bytes, then turns CR LF pairs into LF; a lone CR stays.
 */
#include "formats/FileText.h"

QString FromFileText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}
