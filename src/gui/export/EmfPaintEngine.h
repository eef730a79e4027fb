#pragma once
// The enhanced-metafile paint engine (libEMF behind it). Its Windows types stay inside its own
// source file: this header names only Qt types.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>

class CVectorPaintEngine;

// A metafile of size device units; an empty path keeps it in memory only.
std::unique_ptr<CVectorPaintEngine> MakeEmfPaintEngine(const QString& path, QSize size, int dpi);
// The bytes of the last metafile the engine made (empty before the painter ended).
QByteArray EmfEngineBytes(const CVectorPaintEngine& engine);
