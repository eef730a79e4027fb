#pragma once
// Small helpers used all over the program: plot coordinates, number texts, and a few file helpers.
#include <string>
#include <vector>

#include "platform/Geometry.h"

class CArchive;
class CFile;

// ---- Plot coordinates (r is the plot area; results truncated toward zero) ----
// A zero value range or a zero-sized area maps everything to the area's left or bottom edge (pixels)
// or to min (values); results beyond the int range are clamped.
int ValueToPixelX(double value, double max, double min, const CRect& r);
double PixelToValueX(int x, double max, double min, const CRect& r);
int ValueToPixelY(double value, double max, double min, const CRect& r);
double PixelToValueY(int y, double max, double min, const CRect& r);

// ---- Numbers and text ----
// x rounded to `digits` significant digits, fixed notation: (1234.5678, 3) -> "1230",
// (0.0012345, 2) -> "0.0012", 0 -> "0". NaN and infinities give "nan", "inf", "-inf".
std::string FormatSignificant(double x, int digits);
// "%lf", then trailing zeros and a trailing '.' removed: 2.5 -> "2.5", 3.0 -> "3".
std::string FormatDoubleTrimmed(double x);
// -1 when the line holds a character other than white space, digits, '.', '+', '-', 'e', 'E';
// otherwise the number of white-space-separated fields.
int CountNumericFields(const std::string& line);
// value = the leading number of text; returns the count of leading white space plus the characters of
// the following token (up to white space or the end).
int ReadFloatToken(const char* text, float& value);
// Cuts line into tokens at any of the separator characters (consecutive separators count as one),
// reads each token as a number ("%lf", so a token that starts with a number reads as that number)
// and appends the numbers read to numbers (emptied first). Tokens take decimalSeparator as their
// decimal point. Returns the number of tokens, read or not.
int SplitLineToDoubles(const std::string& line, const std::string& separators, std::vector<double>& numbers,
                       const std::string& decimalSeparator = ".");
// qsort comparator of floats for descending order: 1 when *a < *b, -1 when *a > *b, else 0.
int CompareFloatsDescending(const void* a, const void* b);

// ---- Files ----
// Flushes source, goes to its start and copies all of it into the archive in pieces of 32,768 bytes.
void CopyFileIntoArchive(CFile* source, CArchive& archive);
// Writes the 4-byte values of source into destination in reverse order, reading source from its end in
// blocks of 65,536 bytes. Trailing bytes that make no whole value are left out. Both files are left
// at their start.
void ReverseFloatFile(CFile* source, CFile* destination);
// Writes text to path (an empty path asks for one), replacing the file completely or not at all.
// False when the file could not be opened or written (reported).
bool SaveTextToFile(const std::string& path, const std::string& text);
