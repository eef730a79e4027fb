// The document and view classes built into the program. Each joins here with one line; the
// templates of the classes registered (CDocManager::StandardTemplates) are then added in order.
//     manager.RegisterDocClass<CFloatDoc>("CFloatDoc");
//     manager.RegisterViewClass("CSkelmora", [](CDocument& doc, QWidget* parent) { ... });
#include "acquisition/arduino/ArdAcqView.h"
#include "acquisition/dt/DTAcqView.h"
#include "acquisition/dt/DTRefrAcqView.h"
#include "acquisition/sound/MicAcqView.h"
#include "app/DocManager.h"
#include "doc/FloatDoc.h"
#include "view/Skelmora.h"

void RegisterDocClasses(CDocManager& manager)
{
    manager.RegisterDocClass<CFloatDoc>("CFloatDoc");
    // The main trace view, for every template that shows a data document in it.
    manager.RegisterViewClass("CSkelmora", [](CDocument& doc, QWidget* parent) -> QWidget* {
        CDataDoc* data = doc.AsDataDoc();
        if (!data) return nullptr;
        auto* view = new CSkelmora(*data, parent);
        view->OnInitialUpdate();
        return view;
    });
    // The general board recording window (its board chosen as it is made).
    manager.RegisterViewClass("CDTGenAcqView", CDTGenAcqView::CreateWindow);
    manager.RegisterViewClass("CDTRefrAcqView", CDTRefrAcqView::CreateWindow);
    manager.RegisterViewClass("CArdAcqView", CArdAcqView::CreateWindow);
    manager.RegisterViewClass("CMicAcqView", CMicAcqView::CreateWindow);
}
