#pragma once
// Analyse (external data) > Histogram opened through its menu item, with text pasted in as its data.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

#include "app/Shell.h"
#include "commands/CommandTable.h"
#include "fitting/GeneralHist.h"
#include "support/KitTestSupport.h"

inline CGeneralHist* OpenGeneralHistWith(CShell& shell, const QString& text)
{
    QAction* item = FindMenuItem(shell.MainFrame(), {"Analyse (external data)", "Histogram"});
    EXPECT_NE(item, nullptr);
    if (!item) return nullptr;
    item->trigger();
    QApplication::processEvents();
    auto* window = qobject_cast<CGeneralHist*>(shell.Commands().Host().OwnedWindow(kGeneralHist));
    if (!window) return nullptr;
    QApplication::clipboard()->setText(text);
    window->OnBnClickedPaste();
    return window;
}
