#pragma once
// Text taken from foreign files (header fields, annotation texts, lines of text tables) as the
// UTF-8 strings that core holds.
#include <string>
#include <string_view>

// Bytes of a foreign text as UTF-8: valid UTF-8 sequences are kept, every other byte is read as
// Latin-1, so the result is always valid UTF-8.
std::string ForeignTextToUtf8(std::string_view bytes);
// The text without trailing blanks, tabs and line ends.
std::string TrimRight(std::string_view text);
