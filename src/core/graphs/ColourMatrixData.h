#pragma once
// The rules of the colour matrix picture: a matrix of binned values drawn as a grid of cells
// coloured through the program-wide colour table (or a grey ramp), row 0 at the bottom, with lines
// parallel to the main diagonal. Also the colour of a point by its relative time, shared by the
// phase plane and trace-versus-trace plots.
#include <string>

#include "numerics/SharedMatrix.h"
#include "platform/GdiTypes.h"
#include "platform/Geometry.h"

// Entry (i x 256) / n of the 256-entry colour table for point i of n.
int TimeColourIndex(long long i, long long n);

// The colour level 0..255 of value for the scale lower .. lower + range; a zero range gives 0.
int MatrixColourLevel(float value, float lower, float range);
// The colour of a level: the grey ramp, or the program-wide table's entry; reversed mirrors it.
COLORREF LevelColour(int level, bool grey, bool reversed);

// The scale in use: both limits exactly 0 means the matrix's largest and smallest elements.
void ResolveMatrixScale(const CSharedFloatMatrix& m, float upperLimit, float lowerLimit, float& upper, float& lower);

// The cell of row r, column c in a client area w x h (row 0 at the bottom).
CRect MatrixCellRect(int r, int c, int rows, int cols, int w, int h);
// The two end points of the line for diagonal offset k (0 the main diagonal, bottom-left to top-right).
void MatrixDiagonalLine(int k, int rows, int cols, int w, int h, CPoint& a, CPoint& b);
// The value of the cell under client point (x, y); 0 when the matrix is empty. Points outside the
// client area are held to its edge cells.
float MatrixValueAt(const CSharedFloatMatrix& m, int x, int y, int w, int h);
// Each row from row 0 upward: every element as "%g\t", then "\n".
std::string MatrixAsText(const CSharedFloatMatrix& m);
