#pragma once
// The trace view's exports, as the File, Edit, View and Sound menus run them on a view: hi-def
// graphics (EPS or SVG, HP-GL, enhanced metafile), the picture as PNG and on the clipboard, the
// shown traces as text, the display size, the scrolling film (AVI) and the sound (WAV files and
// playback with a moving cursor line).
//
// The writers themselves are in core (view/VectorExport.h, HpglExport.h, TextExport.h,
// SoundExport.h, VideoPlan.h) and in the export library (pictures, clipboard, sound out, films);
// here the view hands them its state and draws its picture for them. Errors end the command with
// a message; a file is written completely or not at all.
#include <QString>

#include "view/VectorExport.h"

class CSkelmora;

// What the writers read of the view.
CViewExportState MakeViewExportState(const CSkelmora& view);
// The zero-based traces whose axes are shown, in trace order.
std::vector<int> ShownTraces(const CSkelmora& view);

// File > Write hi-def graphics > EPS or SVG, HPGL, Metafile (and Edit > Save > View (vector: emf)).
void OnWriteEpsOrSvg(CSkelmora& view);
void OnWriteHpgl(CSkelmora& view);
void OnWriteMetafile(CSkelmora& view);
// Records the view's drawing as an enhanced metafile: into path, or onto the clipboard (with the
// same picture as SVG and pixels) when path is empty.
void WriteViewMetafile(CSkelmora& view, const QString& path);

// Edit > Save > View (bitmap: png), View (text: txt); Edit > Copy > Copy view as bitmap, Copy view
// as metafile, Copy traces as text.
void OnSaveViewPng(CSkelmora& view);
void OnSaveViewText(CSkelmora& view);
void OnCopyViewBitmap(CSkelmora& view);
void OnCopyViewMetafile(CSkelmora& view);
void OnEditCopyText(CSkelmora& view);
// The view's picture as the exports draw it (axes and time texts included), at its size.
QImage ViewPictureImage(CSkelmora& view);

// View > Set size.
void OnViewSetSize(CSkelmora& view);

// File > Write video file (avi).
void OnWriteVideo(CSkelmora& view);

// File > Write audio file (wav); Sound > Play, Play 5 KHz, Play 11.025 KHz, Stop.
void OnWriteWav(CSkelmora& view);
void OnSoundPlay(CSkelmora& view);
void OnSoundPlay5k(CSkelmora& view);
void OnSoundPlay11k(CSkelmora& view);
void OnSoundStop(CSkelmora& view);
// Plays the displayed window of the first trace whose axis is selected at 1000 / interval samples
// a second, with a cursor line running across the data area.
void PlaySound(CSkelmora& view, double intervalMs);
bool IsSoundPlaying(const CSkelmora& view);
// Play is offered when nothing plays and an axis is selected; Stop while a sound plays.
bool CanPlaySound(const CSkelmora& view);
// The x of the sound cursor line, or -1 when none is shown.
int SoundCursorX(const CSkelmora& view);
