// Precompiled for every gui library and test: the core set and the Qt Widgets headers.
#include "core.h"
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
