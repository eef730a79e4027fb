#pragma once
// Text from a reader (a comment, a preview, an information text) as an edit shows it: UTF-8, with
// its "\r\n" line ends made plain line breaks.
#include <QString>
#include <string>

QString FromFileText(const std::string& text);
