#pragma once
// The settings kept between runs: QSettings with the organisation "Pendrell Applications" and the
// application "Skelmora" (the application object sets both). Section "Options" holds the five
// program-wide options of core/app/Globals.h; the recent-file list is kept by CRecentFileList.
class QSettings;

class CAppSettings {
public:
    // Reads the five options into the program-wide values; a missing, unreadable or out-of-range
    // value gives the option's default.
    static void LoadOptions(QSettings& settings);
    // Writes the five options, in their order.
    static void SaveOptions(QSettings& settings);
};
